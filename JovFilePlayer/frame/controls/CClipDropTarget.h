#pragma once
// The drop target for files dragged from other programs onto a player
// window (the still tab, the player frame). The owner's veto callback may
// refuse a drag; otherwise a drag is taken as a copy when at least one of
// the paths it carries exists, and a drop reaches the window as WM_DROPFILES
// with the paths. UI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/win/Types.h"

class QMimeData;
class QWidget;

inline constexpr UINT WM_DROPFILES = 0x0233;

// What WM_DROPFILES carries: wParam points to it for the length of the call.
struct DropFileList {
  std::vector<std::wstring> paths;
};

// The local paths a drag carries as file URLs, in their order.
DropFileList DroppedPaths(const QMimeData* data);

class CClipDropTarget final : public QObject {
 public:
  // Key state as MK_ flags (MK_ALT for Alt), point in the window's
  // coordinates; non-zero allows the drag.
  using VetoCallback = BOOL (*)(void* userData, const QMimeData* data, DWORD keyState, QPoint point);

  explicit CClipDropTarget(QObject* parent = nullptr) : QObject(parent) {}

  void SetVetoCallback(VetoCallback callback, void* userData);
  // Takes drags for window from now on; once per window.
  void Register(QWidget* window);
  // Whether the drag in progress would be taken.
  BOOL IsAccepting() const { return accept_; }
  // Refuses every drag while set (the player run by the browser).
  void SetRefuseAll(BOOL refuse) { refuse_ = refuse; }
  BOOL RefusesAll() const { return refuse_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  BOOL DecideOnEnter(const QMimeData* data, DWORD keyState, QPoint point);

  BOOL accept_ = FALSE;
  BOOL refuse_ = FALSE;
  VetoCallback veto_ = nullptr;
  void* userData_ = nullptr;
  QPointer<QWidget> window_;
};
