/*
 * Declares a tab widget that takes its services once, at construction, and the clip's source and
 * player anew with each SetContent. Between Clear and the next SetContent the widget holds no
 * clip.
 */
#pragma once
// The recording information pane beside the preview: tabs about the open
// clip; for now one page with the clip's title.
//
// Threads: the UI thread.

#include <QTabWidget>
#include <memory>
#include <string>

#include "JovFilePlayer/contentwnd/UserRoles.h"
#include "JovFilePlayer/openflow/MovieTrackInfo.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "common/JovLog.h"
#include "platform/com/ComPtr.h"

class QLabel;

class CContentWnd final : public QTabWidget {
 public:
  CContentWnd(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
              std::shared_ptr<_JOV_USER_ROLE> roles, IServerApi* server, IJovKBAccelerator* accelerator,
              QWidget* parent);

  // The parser is accepted but not kept; source and player replace those of the clip before, so no
  // Clear is needed in between.
  void SetContent(const std::wstring& clipTitle, IPaxContentParser* parser, SOURCE_INFO_PTR source,
                  IRovaTimeLineFilePlayer* player);
  void Clear();

 private:
  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::shared_ptr<_JOV_USER_ROLE> roles_;
  platform::ComPtr<IServerApi> server_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  SOURCE_INFO_PTR source_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  // Not owned through this pointer: the label belongs to its page and goes with it.
  QLabel* title_;
};
