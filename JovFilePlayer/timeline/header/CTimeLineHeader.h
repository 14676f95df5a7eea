#pragma once
// The timeline header at the left of the seek bar: one label per track
// ("CH n" or the channel's name) beside the seek bar's track rows, track
// selection by clicking them (Ctrl adds or removes a track), the row
// heights in its context menu and the zoom slider that sets how many frames
// the seek bar shows. It also performs the near-end step of an opening.
// UI thread only.

#include <QWidget>
#include <memory>
#include <vector>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/timeline/header/IHeaderSeekBar.h"
#include "JovFilePlayer/timeline/header/TimeLineHeaderLayout.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class CDarkSliderCtrl;
class CTimeLineFileManager;
class QMenu;

class CTimeLineHeader final : public QWidget, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  static constexpr int kZoomSliderId = 326;
  static constexpr UINT kBackgroundImage = 429;
  static constexpr UINT kLabelImage = 430;
  static constexpr UINT kContextMenuId = 428;
  static constexpr UINT kFirstTimelineHeightCommand = 22872;
  static constexpr UINT kFirstWaveformHeightCommand = 33005;
  static constexpr INT kHeightTypes = 5;
  static constexpr INT kWaveformFeature = 17;
  // Posted to the main window: re-lay out the panes; the track selection changed.
  static constexpr UINT kRecalcLayoutMessage = WM_RECALC_LAYOUT;
  static constexpr UINT kTrackSelectionMessage = WM_TIMELINE_TRACK_SELECTED;
  // Posted to the seek bar at the end of the near-end step: scroll to the end.
  static constexpr UINT kScrollMessage = 0x0114;
  static constexpr WPARAM kScrollToEnd = 7;

  CTimeLineHeader(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                  IJovKBAccelerator* accelerator, std::shared_ptr<IHeaderSeekBar> seekBar, QWidget* parent);
  ~CTimeLineHeader() override;

  // Binds or re-binds the player and rebuilds the zoom divisors; the
  // slider keeps its position.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  // The tracks and channel names the labels show.
  void SetFileManager(std::shared_ptr<CTimeLineFileManager> files);
  // Unbinds the content: no player, no divisors, the slider at 0 of 0..0, disabled.
  void ClearContent();
  // Zooms in as far as the last seconds of the recording stay in view and
  // moves the cursor there. E_FAIL without a player.
  [[nodiscard]] HRESULT MoveCursorNearEnd();

  // Opens the context menu at the screen point; null without a player.
  QMenu* OpenContextMenu(QPoint global);

  CDarkSliderCtrl& ZoomSlider() const { return *slider_; }
  const std::vector<INT>& ZoomDivisors() const { return divisors_; }
  HeaderRows Rows() const;
  // The tip of the label under the point; none outside the labels.
  std::optional<std::wstring> ToolTipAt(QPoint point) const;
  // The width the header wants: its background image's, scaled.
  QSize sizeHint() const override;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ApplyZoom(INT position);
  void SelectTrack(INT track, bool toggle);
  std::vector<INT> SelectedTracks() const;
  std::wstring LabelText(INT track) const;
  void EnsureFonts();

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  std::shared_ptr<IHeaderSeekBar> seekBar_;
  std::shared_ptr<CTimeLineFileManager> files_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<QImage> background_;
  std::shared_ptr<QImage> labels_;
  CDarkSliderCtrl* slider_;
  std::vector<INT> divisors_;
  std::unique_ptr<QFont> normalFont_;
  std::unique_ptr<QFont> boldFont_;
  platform::ui::CommandActions commands_;
  QMenu* menu_ = nullptr;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};
