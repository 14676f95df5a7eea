#pragma once
// What the user has drawn over the video: the objects in drawing order, the
// stroke being drawn, the eraser and the selection rectangle while the
// button is down, the selection, and the undo and redo history. Mouse input
// becomes objects by the palette's tool; the palette's commands change the
// selection. One lock serialises the UI thread, the overlay's
// mouse-capture thread and its render thread.
//
// A snapshot shares the objects it was taken of; an object is copied only
// when it is about to change while a snapshot still holds it, so a long
// history costs what was changed, not a copy of everything per step.

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "JovFilePlayer/preview/annotation/CAnnoEraser.h"
#include "JovFilePlayer/preview/annotation/CAnnoRubberBand.h"
#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"
#include "JovFilePlayer/preview/annotation/IAnnoObject.h"
#include "common/threads/CritSec.h"

class CAnnoManager {
 public:
  using Objects = std::vector<std::shared_ptr<IAnnoObject>>;
  static constexpr std::size_t kMaxUndo = 10000;

  explicit CAnnoManager(std::shared_ptr<CAnnoToolWnd> palette);

  // Points are pixels from the preview's top-left corner; drawRect is
  // {0, 0, width, height} of the preview. mouseFlags are the button's key
  // flags (MK_SHIFT adds to the selection).
  void BeginStroke(WPARAM mouseFlags, POINT point, const RECT& drawRect);
  void ContinueStroke(POINT point, const RECT& drawRect);
  void EndStroke(POINT point, const RECT& drawRect);
  // Draws every object, drops the expired ones (one undo step), then the
  // stroke being drawn, and outside the veil the eraser and rubber band.
  void Render(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode);
  // E_FAIL with nothing to take.
  [[nodiscard]] HRESULT Undo();
  [[nodiscard]] HRESULT Redo();
  // Removes the selected objects, or all when none is selected.
  void DeleteObjects();
  void ApplyColor();
  void ApplySemiTransparent();
  void ApplyPenThickness();
  // Mask rectangles in video pixels of a videoSize picture shown in
  // videoArea (inside drawRect), in and out. Replacing leaves the history.
  void SetMaskRects(const std::vector<RECT>& rects, const RECT& drawRect, const RECT& videoArea, SIZE videoSize);
  // Those kept whole; none for an empty video area or picture.
  void GetMaskRects(std::vector<RECT>& rects, const RECT& drawRect, const RECT& videoArea, SIZE videoSize);

  // For tests and the overlay: a copy of the list and the history's depth.
  Objects GetObjects();
  std::size_t UndoDepth();
  std::size_t RedoDepth();

 private:
  void PushUndoSnapshot(const IAnnoObject* changing = nullptr);
  void PushRedoSnapshot();
  void ClearRedo() { redo_.clear(); }
  // The list's object i, copied first when a snapshot still holds it.
  IAnnoObject& Writable(std::size_t i);
  // Applies change to each selected object as one undo step (the caller holds
  // the lock), taken before the first; nothing selected takes no step.
  template <typename Change>
  void ChangeSelected(Change change);
  void DeselectAll();
  bool AnySelected() const;
  void TakeSnapshotObjects(std::deque<Objects>& from);
  static void OnErase(void* context, IAnnoObject* object);

  std::shared_ptr<CAnnoToolWnd> palette_;
  CCritSec lock_;
  int dragMode_ = 0;
  std::shared_ptr<IAnnoObject> current_;
  Objects objects_;
  std::unique_ptr<CAnnoEraser> eraser_;
  std::unique_ptr<CAnnoRubberBand> rubberBand_;
  const IAnnoObject* lastSnapshotObject_ = nullptr;
  std::optional<POINT> lastDragPoint_;
  bool dragSnapshotTaken_ = false;
  std::deque<Objects> undo_;
  std::deque<Objects> redo_;
};
