#pragma once
// The timeline pane below the preview: it plays the open clip on its play
// command and shows the frame the player shows.
//
// Threads: the UI thread.

#include <QWidget>
#include <memory>

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"

class CInOutManager;
class CTimeLineFileManager;
class QLabel;
class QTimer;
struct IJovMarkerManager;

// The timeline's play command.
inline constexpr UINT ID_TIMELINE_PLAY = 313;
// Play or pause, by the state the player is in.
inline constexpr UINT ID_TIMELINE_PLAY_PAUSE = 22838;

class CTimeLineWnd final : public QWidget, public platform::ui::CommandTarget, public platform::ui::MessageTarget {
 public:
  CTimeLineWnd(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IJovKBAccelerator* accelerator,
               IJovLogWriter* log, QWidget* parent);
  ~CTimeLineWnd() override;

  void SetContent(IRovaTimeLineFilePlayer* player, std::shared_ptr<CInOutManager> inOut, IJovMarkerManager* markers,
                  std::shared_ptr<CTimeLineFileManager> files, INT startFrameOfDay, IPaxContentParser* parser,
                  BOOL hasVideo, INT recording);
  void Clear();
  int GetPreferredHeight() const;

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  // A posted WM_COMMAND runs its command.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  QLabel* PositionLabel() const { return position_; }

 private:
  void ShowPosition();

  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  CJovLog log_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<CInOutManager> inOut_;
  std::shared_ptr<CTimeLineFileManager> files_;
  QLabel* position_;
  QTimer* refresh_;
};
