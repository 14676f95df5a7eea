#pragma once
// The preview pane, the left pane of the player frame: the render window
// the timeline player draws in, the audio level meter strip at the right
// and two overlay buttons at the top centre that show or hide the frame's
// recording-information pane (one shows while the pane is open, the other
// while it is closed). It runs the layout commands and opens the
// full-screen menu on a right click; the timeline's layout buttons reach it
// as posted WM_COMMAND messages. UI thread only.

#include <QWidget>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Message.h"

class CAudioLevelMeterWnd;
class CBmpButton;
class CPreviewDstWnd;
class QMenu;

class CPreviewWnd final : public QWidget, public platform::ui::CommandTarget, public platform::ui::MessageTarget {
 public:
  static constexpr int kLevelMeterId = 349;
  static constexpr UINT kInformationPaneCommand = 22881;
  static constexpr UINT kOpenPaneImage = 477;
  static constexpr UINT kClosedPaneImage = 476;
  static constexpr UINT kContextMenuId = 427;
  static constexpr UINT kFullScreenCommand = 22856;
  static constexpr UINT kEqualSplitCommand = 343;
  static constexpr UINT kSelectedOnlyCommand = 346;
  // Posted to the main window after a size change.
  static constexpr UINT kPreviewMovedMessage = WM_PLACE_ANNOTATION;

  CPreviewWnd(IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, QWidget* parent);
  ~CPreviewWnd() override;

  // Binds the render window and the level meter to the player; null unbinds both.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  IRovaTimeLineFilePlayer* Player() const;
  // The window the player's preview draws in (SetParentWindow's argument),
  // over which the on-screen windows sit.
  HWND MainVideoWindow() const;
  CPreviewDstWnd& RenderWindow() const { return *render_; }
  CAudioLevelMeterWnd& LevelMeter() const { return *meter_; }
  CBmpButton& OpenPaneButton() const { return *openPane_; }
  CBmpButton& ClosedPaneButton() const { return *closedPane_; }

  void LayoutChildren();
  // Opens the full-screen menu at the screen point.
  QMenu* OpenContextMenu(QPoint global);

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  // A posted WM_COMMAND runs its command.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  CPreviewDstWnd* render_;
  CAudioLevelMeterWnd* meter_;
  CBmpButton* openPane_;
  CBmpButton* closedPane_;
  platform::ui::CommandActions commands_;
  QMenu* menu_ = nullptr;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};
