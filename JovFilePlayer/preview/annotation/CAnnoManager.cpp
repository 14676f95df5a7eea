/*
 * Turns mouse strokes into annotation objects, draws them and keeps their history. BeginStroke
 * picks one gesture from the palette's tool, ContinueStroke advances it and EndStroke commits it
 * and clears the gesture state. Changes to listed objects go through Writable, which copies an
 * object that is still shared, so a snapshot has to be pushed before Writable is called for the
 * change it should undo. The public methods take the lock; the private helpers expect it to be
 * held.
 */
#include "JovFilePlayer/preview/annotation/CAnnoManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "JovFilePlayer/preview/annotation/CDotStroke.h"
#include "JovFilePlayer/preview/annotation/CFillStroke.h"
#include "JovFilePlayer/preview/annotation/CFreeStroke.h"
#include "JovFilePlayer/preview/annotation/CLineStroke.h"
#include "JovFilePlayer/preview/annotation/CRectStroke.h"
#include "platform/ui/InputMessage.h"

namespace {

// A copy that fades when the original would.
std::shared_ptr<IAnnoObject> CopyOf(const IAnnoObject& object) {
  // The deadline is set explicitly, so a copy made for the history or for a change does not start
  // a new fading period. Objects not derived from CBaseAnnoObject are cloned as they are.
  std::shared_ptr<IAnnoObject> copy;
  object.Clone(copy);
  const auto* original = dynamic_cast<const CBaseAnnoObject*>(&object);
  if (auto* made = dynamic_cast<CBaseAnnoObject*>(copy.get()); made && original)
    made->SetDeadline(original->Deadline());
  return copy;
}

// Returns null for a tool that draws nothing, which leaves BeginStroke without a current stroke. A
// mask takes no thickness.
std::shared_ptr<IAnnoObject> MakeStroke(int tool, AnnoScale scale, int colour, int thickness, int semi, int autoErase) {
  switch (tool) {
    case kAnnoToolFree:
      return std::make_shared<CFreeStroke>(scale, colour, thickness, semi, autoErase);
    case kAnnoToolLine:
    case kAnnoToolArrow:
      return std::make_shared<CLineStroke>(scale, colour, thickness, semi, autoErase, tool == kAnnoToolArrow);
    case kAnnoToolMask:
      return std::make_shared<CFillStroke>(scale, colour, semi, autoErase);
    case kAnnoToolRect:
    case kAnnoToolEllipse:
      return std::make_shared<CRectStroke>(scale, colour, thickness, semi, autoErase, tool == kAnnoToolEllipse);
    case kAnnoToolPoint:
      return std::make_shared<CDotStroke>(scale, colour, thickness, semi, autoErase);
    default:
      return nullptr;
  }
}

// Restarting the timer of an object that never fades changes nothing it
// shows, so such an object is left shared with the history.
bool Fades(const IAnnoObject& object) {
  // An object of unknown base counts as fading, so that its timer is restarted rather than
  // forgotten.
  const auto* base = dynamic_cast<const CBaseAnnoObject*>(&object);
  return !base || base->AutoErase() != 0;
}

// Whether the eraser's square around point can change the object: it cuts
// only what its square meets, and an object lies within the box of its
// points. A pixel of margin covers the rounding of both.
bool EraserMayReach(const IAnnoObject& object, const RECT& drawRect, POINT point, LONG reach) {
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  // With a reach of 30 and the mouse at (100, 100), the square tested runs from 69 to 131 on both
  // axes.
  const LONG margin = reach + 1;
  const RECT square{point.x - margin, point.y - margin, point.x + margin, point.y + margin};
  // The box starts inside out, so an object with no points besides separators fails the overlap
  // test below and is not reached.
  RECT box{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min(),
           std::numeric_limits<LONG>::min()};
  for (const AnnoPoint& p : object.GetPoints()) {
    if (IsAnnoSeparator(p)) continue;
    // Both coordinates are scaled by the height, since points are stored in units of the picture's
    // height. In a preview 400 pixels high, x = 0.5 lies 200 pixels from the left.
    const auto x = static_cast<LONG>(static_cast<float>(drawRect.left) + p.x * height);
    const auto y = static_cast<LONG>(static_cast<float>(drawRect.top) + p.y * height);
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
  }
  return box.left <= square.right && box.right >= square.left && box.top <= square.bottom && box.bottom >= square.top;
}

// The corners may come in any order, as the band can be dragged in any direction; points on the
// edge count as inside.
bool InsideBand(const AnnoPoint& p, AnnoPoint a, AnnoPoint b) {
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

}  // namespace

CAnnoManager::CAnnoManager(std::shared_ptr<CAnnoToolWnd> palette) : palette_(std::move(palette)) {}

// A use count above one means that a snapshot, or a list handed out by GetObjects, also holds the
// object. The copy takes its place in the list, so pointers and references to the old object must
// not be used for changes afterwards.
IAnnoObject& CAnnoManager::Writable(std::size_t i) {
  std::shared_ptr<IAnnoObject>& object = objects_[i];
  if (object.use_count() > 1) object = CopyOf(*object);
  return *object;
}

// Pass changing when the caller is already working on that object through a reference: the
// snapshot then gets the copy, and the object in the list keeps its address and stays unshared.
// The oldest step goes when the history is full. The redo history is left to the caller, because
// Redo pushes here too.
void CAnnoManager::PushUndoSnapshot(const IAnnoObject* changing) {
  Objects snapshot = objects_;
  for (auto& object : snapshot)
    if (object.get() == changing) object = CopyOf(*object);
  while (undo_.size() >= kMaxUndo) undo_.pop_front();
  undo_.push_back(std::move(snapshot));
}

void CAnnoManager::PushRedoSnapshot() { redo_.push_back(objects_); }

void CAnnoManager::DeselectAll() {
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]->IsSelected()) Writable(i).SetSelected(0);
}

bool CAnnoManager::AnySelected() const {
  return std::any_of(objects_.begin(), objects_.end(), [](const auto& object) { return object->IsSelected() != 0; });
}

void CAnnoManager::BeginStroke(WPARAM mouseFlags, POINT point, const RECT& drawRect) {
  CAutoLock lock(&lock_);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  palette_->GetScale(scaleX, scaleY);
  const AnnoScale scale{scaleX, scaleY};
  const int tool = palette_->GetStrokeMode();
  const bool shift = (mouseFlags & MK_SHIFT) != 0;
  // 0 is no selection drag, 1 a rubber band, 2 a move of the selected objects.
  dragMode_ = 0;
  if (tool == kAnnoToolSelect) {
    std::size_t hit = objects_.size();
    for (std::size_t i = 0; i < objects_.size() && hit == objects_.size(); ++i)
      if (objects_[i]->HitTest(drawRect, point)) hit = i;
    if (hit == objects_.size()) {
      if (!shift) {
        // Selection is part of each object's state and so of the history; clearing it is a step
        // only if something was selected.
        if (AnySelected()) {
          ClearRedo();
          PushUndoSnapshot();
        }
        DeselectAll();
      }
      rubberBand_ = std::make_unique<CAnnoRubberBand>(drawRect, point);
      rubberBand_->UpdateAt(drawRect, point);
      dragMode_ = 1;
    } else {
      // Pressing on an object that is already selected keeps the whole selection, so that several
      // objects can be dragged together.
      if (!objects_[hit]->IsSelected()) {
        ClearRedo();
        PushUndoSnapshot();
        if (!shift) DeselectAll();
        Writable(hit).SetSelected(1);
      }
      dragMode_ = 2;
      lastDragPoint_ = point;
      // The snapshot for a move waits until the mouse has really moved, so a plain click on a
      // selected object adds no step.
      dragSnapshotTaken_ = false;
    }
  } else if (tool == kAnnoToolEraser) {
    eraser_ = std::make_unique<CAnnoEraser>(scale);
    eraser_->UpdateAt(drawRect, point);
  } else {
    current_ = MakeStroke(tool, scale, palette_->GetInkColor(), palette_->GetPenThickness(),
                          palette_->IsStrokeTransparent(), palette_->IsStrokeAutoClear());
  }
  if (current_) {
    // Deselecting comes before the snapshot here, so undoing the stroke brings back the objects
    // unselected.
    DeselectAll();
    ClearRedo();
    PushUndoSnapshot();
    current_->BeginAt(drawRect, point);
  }
}

// Called back from EraseAt with the manager as context. Successive calls for the same object share
// one undo step; a call for another object starts the next. The pointer is only compared, never
// followed. Passing the object to PushUndoSnapshot keeps its address, which is what lets the next
// call recognise it.
void CAnnoManager::OnErase(void* context, IAnnoObject* object) {
  auto* self = static_cast<CAnnoManager*>(context);
  if (object == self->lastSnapshotObject_) return;
  self->ClearRedo();
  self->PushUndoSnapshot(object);
  self->lastSnapshotObject_ = object;
}

void CAnnoManager::ContinueStroke(POINT point, const RECT& drawRect) {
  CAutoLock lock(&lock_);
  const auto height = static_cast<float>(drawRect.bottom - drawRect.top);
  if (current_) current_->MoveTo(drawRect, point);
  // The height check guards the division below. A 30-pixel radius in a preview 600 pixels high
  // becomes 0.05.
  if (eraser_ && height > 0) {
    eraser_->UpdateAt(drawRect, point);
    const float radius = eraser_->Radius() / height;
    const auto reach = static_cast<LONG>(radius * height);
    // Testing the reach first matters for memory: Writable would otherwise copy every shared
    // object on each move of the eraser.
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (EraserMayReach(*objects_[i], drawRect, point, reach))
        Writable(i).EraseAt(drawRect, point, radius, &CAnnoManager::OnErase, this);
  }
  if (dragMode_ == 1 && rubberBand_) {
    rubberBand_->UpdateAt(drawRect, point);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      // The band only adds to the selection: an object once touched stays selected even if the
      // band shrinks away from it.
      if (objects_[i]->IsSelected()) continue;
      const AnnoPoints& points = objects_[i]->GetPoints();
      // One point within the band is enough. A line that crosses the band with both end points
      // outside is not touched.
      const bool touched = std::any_of(points.begin(), points.end(), [&](const AnnoPoint& p) {
        return !IsAnnoSeparator(p) && InsideBand(p, rubberBand_->Start(), rubberBand_->Current());
      });
      if (!touched) continue;
      if (objects_[i].get() != lastSnapshotObject_) {
        ClearRedo();
        PushUndoSnapshot();
      }
      IAnnoObject& selected = Writable(i);
      selected.SetSelected(1);
      lastSnapshotObject_ = &selected;
    }
  }
  if (dragMode_ == 2 && lastDragPoint_ && !(point == *lastDragPoint_)) {
    if (!dragSnapshotTaken_) {
      ClearRedo();
      PushUndoSnapshot();
      dragSnapshotTaken_ = true;
    }
    // Each move covers only the distance since the last one: from 100 to 103 and then 107 moves
    // the objects by 3 and then by 4. The single snapshot above makes the whole drag one undo
    // step.
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]->IsSelected()) Writable(i).MoveBy(drawRect, *lastDragPoint_, point);
    lastDragPoint_ = point;
  }
}

void CAnnoManager::EndStroke(POINT point, const RECT& drawRect) {
  CAutoLock lock(&lock_);
  if (current_) {
    current_->EndAt(drawRect, point);
    // Dropping current_ after the push leaves the list as the stroke's owner, so Writable need not
    // copy it until a snapshot shares it.
    if (!current_->IsEmpty()) objects_.push_back(current_);
    current_.reset();
  }
  if (eraser_) {
    eraser_->UpdateAt(drawRect, point);
    eraser_.reset();
    // Only objects with separators or a single point are compacted; the rest are left shared with
    // the history. Objects left empty are then taken off the list, while snapshots keep their
    // earlier state for Undo.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      const AnnoPoints& points = objects_[i]->GetPoints();
      if (points.size() == 1 || std::any_of(points.begin(), points.end(), IsAnnoSeparator)) Writable(i).Compact();
    }
    std::erase_if(objects_, [](const auto& object) { return object->IsEmpty(); });
  }
  if (dragMode_ == 1 && rubberBand_) {
    rubberBand_->UpdateAt(drawRect, point);
    rubberBand_.reset();
  }
  if (dragMode_ == 2 && lastDragPoint_) {
    // A move first seen at the release is one undo step all the same.
    if (!dragSnapshotTaken_ && !(point == *lastDragPoint_)) {
      ClearRedo();
      PushUndoSnapshot();
    }
    for (std::size_t i = 0; i < objects_.size(); ++i)
      if (objects_[i]->IsSelected()) Writable(i).MoveBy(drawRect, *lastDragPoint_, point);
  }
  dragMode_ = 0;
  lastDragPoint_.reset();
  // Forgetting the object makes the next gesture on it start its own undo step.
  lastSnapshotObject_ = nullptr;
  dragSnapshotTaken_ = false;
}

void CAnnoManager::Render(ID3dLineTool* tool, const RECT& drawRect, const RECT& layerOffset, BOOL veilMode) {
  CAutoLock lock(&lock_);
  // Objects are drawn before the expired ones are dropped, so an expired object is still handed to
  // Draw in this pass. The snapshot taken before the removal lets Undo bring it back.
  for (const auto& object : objects_) object->Draw(tool, drawRect, layerOffset, veilMode, 1.0);
  if (std::any_of(objects_.begin(), objects_.end(), [](const auto& object) { return object->IsExpired() != 0; })) {
    PushUndoSnapshot();
    std::erase_if(objects_, [](const auto& object) { return object->IsExpired() != 0; });
  }
  if (current_) current_->Draw(tool, drawRect, layerOffset, veilMode, 1.0);
  if (!veilMode) {
    if (eraser_) eraser_->Draw(tool, drawRect, layerOffset);
    if (rubberBand_) rubberBand_->Draw(tool, drawRect, layerOffset);
  }
}

// The caller has checked that from is not empty. Timers are restarted because an object that had
// expired would otherwise be dropped again by the next Render.
void CAnnoManager::TakeSnapshotObjects(std::deque<Objects>& from) {
  objects_ = std::move(from.back());
  from.pop_back();
  for (std::size_t i = 0; i < objects_.size(); ++i)
    if (Fades(*objects_[i])) Writable(i).RestartTimer();
}

HRESULT CAnnoManager::Undo() {
  CAutoLock lock(&lock_);
  if (undo_.empty()) return E_FAIL;
  // The present list has to be saved before it is replaced. With undo steps A, B and the list at
  // C, Undo leaves A to undo, B on show and C to redo.
  PushRedoSnapshot();
  TakeSnapshotObjects(undo_);
  return S_OK;
}

HRESULT CAnnoManager::Redo() {
  CAutoLock lock(&lock_);
  if (redo_.empty()) return E_FAIL;
  // The redo history must survive this push, as the step to take is its last entry.
  PushUndoSnapshot();
  TakeSnapshotObjects(redo_);
  return S_OK;
}

void CAnnoManager::DeleteObjects() {
  CAutoLock lock(&lock_);
  ClearRedo();
  PushUndoSnapshot();
  if (AnySelected())
    std::erase_if(objects_, [](const auto& object) { return object->IsSelected() != 0; });
  else
    objects_.clear();
}

template <typename Change>
void CAnnoManager::ChangeSelected(Change change) {
  // The flag delays the snapshot to the first selected object. The snapshot then shares that
  // object, so Writable hands change a copy and the old look stays in the history.
  bool first = true;
  for (std::size_t i = 0; i < objects_.size(); ++i) {
    if (!objects_[i]->IsSelected()) continue;
    if (std::exchange(first, false)) {
      ClearRedo();
      PushUndoSnapshot();
    }
    change(Writable(i));
  }
}

void CAnnoManager::ApplyColor() {
  CAutoLock lock(&lock_);
  const int colour = palette_->GetInkColor();
  ChangeSelected([colour](IAnnoObject& object) { object.SetColor(colour); });
}

void CAnnoManager::ApplySemiTransparent() {
  CAutoLock lock(&lock_);
  const int semi = palette_->IsStrokeTransparent();
  ChangeSelected([semi](IAnnoObject& object) { object.SetSemiTransparent(semi); });
}

void CAnnoManager::ApplyPenThickness() {
  CAutoLock lock(&lock_);
  const int thickness = palette_->GetPenThickness();
  ChangeSelected([thickness](IAnnoObject& object) { object.SetPenThickness(thickness); });
}

void CAnnoManager::SetMaskRects(const std::vector<RECT>& rects, const RECT& drawRect, const RECT& videoArea,
                                SIZE videoSize) {
  CAutoLock lock(&lock_);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  palette_->GetScale(scaleX, scaleY);
  const int colour = palette_->GetInkColor();
  const int autoErase = palette_->IsStrokeAutoClear();
  const int semi = palette_->IsStrokeTransparent();
  objects_.clear();
  for (const RECT& rect : rects) {
    auto mask = std::make_shared<CFillStroke>(AnnoScale{scaleX, scaleY}, colour, semi, autoErase);
    mask->SetFromVideoRect(drawRect, videoArea, rect, videoSize);
    objects_.push_back(std::move(mask));
  }
}

void CAnnoManager::GetMaskRects(std::vector<RECT>& rects, const RECT& drawRect, const RECT& videoArea, SIZE videoSize) {
  CAutoLock lock(&lock_);
  rects.clear();
  const double height = drawRect.bottom - drawRect.top;
  const double areaWidth = videoArea.right - videoArea.left;
  const double areaHeight = videoArea.bottom - videoArea.top;
  // Guards the divisions in toVideo; rects has already been cleared, so the caller gets an empty
  // list.
  if (height <= 0 || areaWidth <= 0 || areaHeight <= 0) return;
  // Goes from height units to whole preview pixels, then to video pixels. With a 960 by 540
  // preview filled by a 1920 by 1080 picture, (0.5, 0.25) becomes (270, 135) and then (540, 270).
  auto toVideo = [&](const AnnoPoint& p) {
    const auto x = static_cast<LONG>(
        std::round((drawRect.left + static_cast<int>(height * p.x) - videoArea.left) * videoSize.cx / areaWidth));
    const auto y = static_cast<LONG>(
        std::round((drawRect.top + static_cast<int>(height * p.y) - videoArea.top) * videoSize.cy / areaHeight));
    return POINT{x, y};
  };
  for (const auto& object : objects_) {
    const AnnoPoints& points = object->GetPoints();
    // An uncut mask has five points, with opposite corners at 0 and 2; a mask with any other count
    // is passed over.
    if (object->GetKind() != kAnnoToolMask || points.size() != 5) continue;
    const POINT first = toVideo(points[0]);
    const POINT second = toVideo(points[2]);
    // Rectangles that round to no width or height are left out, which also covers an empty picture
    // size.
    if (first.x != second.x && first.y != second.y) rects.push_back({first.x, first.y, second.x, second.y});
  }
}

CAnnoManager::Objects CAnnoManager::GetObjects() {
  CAutoLock lock(&lock_);
  // The list is a copy but its objects are shared. While the caller holds them, Writable copies
  // before a change, so they keep their state.
  return objects_;
}

std::size_t CAnnoManager::UndoDepth() {
  CAutoLock lock(&lock_);
  return undo_.size();
}

std::size_t CAnnoManager::RedoDepth() {
  CAutoLock lock(&lock_);
  return redo_.size();
}
