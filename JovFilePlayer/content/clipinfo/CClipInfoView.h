#pragma once
// The clip information view of the information tab: the page of the opened
// clip in a text browser that loads nothing from outside and follows no
// link. The page is rebuilt whole on every refresh (binding a content, F5,
// a comment edit, a settings change) and lives only in memory. The user can
// select and copy its text.
//
// Threads: UI thread only.

#include <QTextBrowser>
#include <functional>
#include <string>

#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "platform/com/ComPtr.h"

class QMenu;

class CClipInfoView final : public QTextBrowser {
 public:
  static constexpr UINT kCopyCommand = 57634;
  static constexpr UINT kSelectAllCommand = 57642;

  CClipInfoView();

  // Before the first page; the two services may be null.
  void Initialize(IJovProductPlayerSetting* product, IJovPlayerSetting* settings, IServerApiClipComment* clipComment,
                  IServerApiMedicalInfoMask* medicalMask, IJovKBAccelerator* accelerator);
  // Replaces the shown clip (null for none) and rebuilds the page.
  void SetClipInfo(SOURCE_INFO_PTR source, IRovaTimeLineFilePlayer* player);
  void RefreshPage();
  // The bytes of the page last built.
  const std::string& Page() const { return page_; }

  // The context menu with the shortcut texts; Copy only while text is selected.
  QMenu* CreateContextMenu();

  // The page is built here from clip data; nothing it names is fetched.
  QVariant loadResource(int type, const QUrl& name) override;

  // Today's local date for ages; tests set their own.
  std::function<SYSTEMTIME()> today;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IServerApiClipComment> clipComment_;
  platform::ComPtr<IServerApiMedicalInfoMask> medicalMask_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  SOURCE_INFO_PTR source_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::string page_;
};
