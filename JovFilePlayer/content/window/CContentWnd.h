#pragma once
// The recording information pane beside the preview: the "Still image",
// "Video" and "Information" tabs of the open content. It hands each opened
// content to the three tabs and clears them when it closes, refreshes them
// after the settings changed, brings the in/out or still tab to the front
// when ranges or markers were added, and keeps the preset choice of the
// in/out and still tabs in step.
//
// Threads: the UI thread; its messages arrive posted.

#include <QTabWidget>
#include <memory>
#include <string>

#include "JovFilePlayer/content/inouttab/AnnotationExport.h"
#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovFilePlayer/services/access/ChannelAccess.h"
#include "JovFilePlayer/services/access/UserRoles.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CStillFrame;
class CTabStill;
class CTabInOut;
class CTabClipInfo;

class CContentWnd final : public QTabWidget, public platform::ui::MessageTarget {
 public:
  static constexpr int kStillTabId = 333;
  static constexpr int kInOutTabId = 331;
  static constexpr int kClipInfoTabId = 332;

  // The exporters and the still viewer frame stay the frame's; the server
  // and the still frame may be null.
  CContentWnd(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
              std::shared_ptr<_JOV_USER_ROLE> roles, IServerApi* server, IJovKBAccelerator* accelerator,
              const JovExporterList& exporters, std::shared_ptr<CMaskPresetManager> maskPresets,
              std::shared_ptr<IAnnotationExport> annotation, CStillFrame* stillFrame, QWidget* parent);

  void SetContent(const std::wstring& contentPath, IPaxContentParser* parser, SOURCE_INFO_PTR source,
                  IRovaTimeLineFilePlayer* player, INOUT_MANAGER_PTR inOut, IJovMarkerManager* markers,
                  std::shared_ptr<CTimeLineFileManager> files, INT rateNumerator, INT rateDenominator,
                  INT timeCodeOrigin, const CHANNEL_ACCESS_LIST& access, BOOL showVideoTab);
  void ClearContent();
  // After the settings changed.
  void RefreshTabs();

  CTabStill* StillTab() const { return still_; }
  CTabInOut* InOutTab() const { return inOut_; }
  CTabClipInfo* ClipInfoTab() const { return clipInfo_; }
  int StillIndex() const { return stillIndex_; }
  int InOutIndex() const { return inOutIndex_; }
  int ClipInfoIndex() const { return clipInfoIndex_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int AddPage(QWidget* tab, const QString& caption);
  void OnInOutChanged(WPARAM wParam);
  void OnMarkerListChanged(WPARAM wParam);
  void OnPresetChosen(WPARAM wParam, LPARAM lParam);
  void ActivateAndReturnFocus(int index);
  bool ResetsPreset(QWidget* presetCombo) const;

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  CTabStill* still_;
  CTabInOut* inOut_;
  CTabClipInfo* clipInfo_;
  int stillIndex_ = -1;
  int inOutIndex_ = -1;
  int clipInfoIndex_ = -1;
};
