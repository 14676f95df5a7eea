#pragma once
// The dark band under the preview: a row of tool buttons (play, pause,
// speed, jumps, IN/OUT, stills, volume and others, in the order and with
// the shown flags the user stored) with the time-code panel at its right
// end, and under the row the timeline header beside the marked seek bar.
// It turns commands and the seek bar's cursor moves into calls of the
// timeline player: drag seeks go through "SeekControlThread", at most one
// every 16 ms and always the newest. Movie content shows the header, the
// seek bar and the panel; still-only content only the still table's
// buttons.
//
// Threads: the UI thread; the seek worker calls the player on its own.

#include <QWidget>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"
#include "JovFilePlayer/timeline/window/CSeekControlWorker.h"
#include "JovFilePlayer/timeline/window/TimelineClock.h"
#include "JovFilePlayer/timeline/window/TimelineCommands.h"
#include "JovFilePlayer/timeline/window/TimelineToolRow.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class CBmpButton;
class CBmpMenuButton;
class CDarkSliderCtrl;
class CMarkedSeekBar;
class CTimeLineFileManager;
class CTimeLineHeader;
class QComboBox;
class QMenu;

class CTimeLineWnd final : public QWidget, public platform::ui::CommandTarget, public platform::ui::MessageTarget {
 public:
  static constexpr int kHeaderId = 339;
  static constexpr UINT_PTR kCursorTimer = 100;
  static constexpr UINT kCursorTimerMs = 30;
  static constexpr ULONGLONG kPositionWaitMs = 3000;
  static constexpr DWORD kPositionPollMs = 50;
  // Messages the frame posts here; the in/out and marker list changes it
  // passes on, the seek bar's and the volume pop-up's messages keep the
  // names their senders give them.
  static constexpr UINT kJumpMessage = WM_JUMP_TO_FRAME;
  static constexpr UINT kJumpAndPlayMessage = WM_JUMP_TO_SECTION;
  static constexpr UINT kPausedMessage = WM_PLAYER_PAUSED;
  static constexpr UINT kSeekDoneMessage = WM_PLAYER_SEEK_DONE;
  static constexpr UINT kPlayStateMessage = WM_PLAYER_NOTIFIED;
  // Messages this window posts to the main window.
  static constexpr UINT kSpeedIndicatorMessage = WM_PLACE_SPEED_OSD;
  static constexpr UINT kCloseKeyMessage = WM_POPUP_ALT_F4_PUSHED;
  static constexpr UINT kAnnotationMessage = WM_TOGGLE_ANNOTATION;
  static constexpr UINT kStillOverlayMessage = WM_SET_IMAGE_OVERLAY;
  // Product features the window reads.
  static constexpr INT kFeatureLayoutButtons = 6;
  static constexpr INT kFeatureJumpDialog = 9;
  static constexpr INT kFeatureSegmentPlay = 12;
  static constexpr INT kFeatureImageOverlays = 16;
  static constexpr INT kFeatureAudioChannels = 18;
  static constexpr INT kFeatureCompositeStill = 19;
  static constexpr INT kFeatureAnnotation = 20;
  static constexpr INT kFeatureChangeInOut = 33;

  CTimeLineWnd(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovKBAccelerator* accelerator,
               IJovLogWriter* log, QWidget* parent, std::shared_ptr<TimelineClock> clock = SystemTimelineClock());
  ~CTimeLineWnd() override;

  // Binds a content: movieMode 1 for movies, 0 for still-only content;
  // recording 1 while a file of it is still written. offset is the record
  // start's time of day in frames.
  void SetContent(IRovaTimeLineFilePlayer* player, std::shared_ptr<CInOutManager> inOut, IJovMarkerManager* markers,
                  std::shared_ptr<CTimeLineFileManager> files, INT offset, IPaxContentParser* contentParser,
                  BOOL movieMode, INT recording);
  void ClearContent();
  // 1 while a file of the bound content is still being written.
  INT Recording() const { return recording_; }
  int GetPreferredHeight() const;
  // Moves the player to the frame, dropping pending drag seeks; with wait,
  // until it shows the frame or 3 s have passed.
  void SetPlayerPosition(INT frame, bool wait);
  void UpdateIndicatorRect();
  void RebuildToolButtons(bool hideFirst);
  // After the settings changed.
  void OnRefreshContent();
  // The pane the layout commands go to.
  void SetPreviewWindow(HWND preview) { previewWindow_ = preview; }
  bool OnUpdatePreviewLayout(UINT id, platform::ui::CommandState& state);
  // The idle pass: the tool controls' and the commands' enabled states.
  void UpdateCommandUI();

  // What the seek bar tells the window (SeekBarNotifyCode) with its frame.
  void OnSeekBarNotify(INT code, INT frame);
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The seek bar's context menu at the screen point; null without a player.
  QMenu* OpenSeekBarContextMenu(QPoint screen);
  // The tip of a tool control: its name and its key.
  std::wstring ToolTipText(UINT id) const;

  CMarkedSeekBar& SeekBar() const { return *seekBar_; }
  CTimeLineHeader& Header() const { return *header_; }
  CSeekControlWorker& SeekWorker() { return seekWorker_; }
  const APP_CONDITION_TLBUTTON_LIST& ButtonList() const { return buttonList_; }
  // The controls with the command id, in creation order (two faces share 22838 and 350).
  std::vector<QWidget*> ToolControls(UINT id) const;
  const std::vector<CBmpButton*>& SeparatorButtons() const { return separators_; }
  QComboBox& JumpPeriodCombo() const { return *jumpPeriod_; }
  CDarkSliderCtrl& SpeedSlider() const { return *speedSlider_; }
  // Items 0 to 6 of the buttons' drop-down menus.
  QMenu* ButtonMenu(int item) const { return buttonMenus_[static_cast<std::size_t>(item)]; }
  std::optional<QRect> PanelRect() const;
  // What the panel shows: the current position and the total.
  std::pair<std::wstring, std::wstring> PanelTexts() const;
  INT MovieMode() const { return movieMode_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static void OnSeekBarNotify(INT code, INT value, INT reserved, void* context);

  // Creation.
  void CreateToolControls();
  CBmpButton* AddBitmapButton(UINT id, UINT image);
  CBmpMenuButton* AddMenuButton(UINT id, UINT image, QMenu* menu);
  void AddControl(UINT id, QWidget* control);
  void CreateCommands();
  void CreateButtonMenus();
  void CreateJumpPeriodCombo();
  void CreateSpeedSlider();

  // Layout and faces.
  void LayOutRow();
  void LayOutBands();
  int ReferenceHeight() const;
  void UpdateVolumeFaces();
  void UpdatePlayPauseFaces();
  void RebuildStillMenu();
  void InvalidatePanel();
  void PaintPanel(QPainter& painter);
  INT TotalFrames() const;
  INT PlayState() const;
  // Paused: the cursor to the frame on the screen, unless the player is
  // still on its way to the frame this window sent it to.
  void CursorToPausedPlayer();
  // Paused, on the cursor timer: the cursor follows the screen when its
  // frame changed without this window sending the player anywhere, as the
  // picture a pause stops on may come after the pause is told.
  void FollowPausedScreen();

  // Commands.
  void MoveTo(INT frame);
  void SetRepeat(bool on);
  void PlayAtSpeed(INT code, WPARAM notify);
  void PlayPauseToggle(BOOL toggle);
  void PlayInOutSections();
  void PlaySectionAt(INT frame);
  void StepSpeed(std::span<const INT> list, INT start, bool forward);
  void SetSegmentMode();
  void SaveStills(UINT command);
  void ShowStillFailure();
  void OpenVolumePopUp();
  void SetChannelPair(UINT command);
  void OpenChannelMapping();
  void OnSpeedSlider(int action);
  std::vector<INT> SelectedTracks() const;
  std::vector<std::pair<INT, INT>> RangesOf(INT track) const;
  void PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const;

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  CJovLog log_;
  std::shared_ptr<TimelineClock> clock_;
  platform::ui::CommandActions commands_;

  // Controls, in creation order, with their command ids.
  std::vector<std::pair<UINT, QWidget*>> controls_;
  std::vector<CBmpButton*> separators_;
  CBmpButton* pauseFace_ = nullptr;
  CBmpMenuButton* playFace_ = nullptr;
  CBmpButton* pause_ = nullptr;
  CBmpButton* volumeFace_ = nullptr;
  CBmpButton* mutedFace_ = nullptr;
  QComboBox* jumpPeriod_ = nullptr;
  CDarkSliderCtrl* speedSlider_ = nullptr;
  std::vector<QMenu*> buttonMenus_;
  QMenu* contextMenu_ = nullptr;
  APP_CONDITION_TLBUTTON_LIST buttonList_;
  bool playPausePlaced_ = false;
  bool volumePlaced_ = false;

  std::shared_ptr<CMarkedSeekBar> seekBar_;
  CTimeLineHeader* header_ = nullptr;
  CSeekControlWorker seekWorker_;

  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<CTimeLineFileManager> files_;
  std::shared_ptr<CInOutManager> inOut_;
  platform::ComPtr<IJovMarkerManager> markers_;
  INT timeCodeOffset_ = 0;
  INT movieMode_ = 1;
  INT recording_ = 0;
  INT savedCursor_ = -1;
  // The frame this window last sent the player to, until the screen shows
  // it; -1 when none is on its way.
  INT sentTo_ = -1;
  // The frame on the screen at the last paused tick of the cursor timer, -1
  // before the first.
  INT pausedScreen_ = -1;
  double frameRate_ = 30000.0 / 1001.0;
  HWND previewWindow_ = nullptr;
  std::optional<std::pair<INT, INT>> overlayTarget_;
  platform::ComPtr<IRovaFileReader> channelMapReader_;

  std::shared_ptr<QImage> panelImages_[4];
  std::optional<TimeCodePanel> panel_;
  std::unique_ptr<QFont> labelFont_;
  std::unique_ptr<QFont> valueFont_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
};
