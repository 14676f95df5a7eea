#pragma once
// The clip information pane below the content window: the page of the
// selected clips' fields in a text browser that loads nothing from outside
// and follows no link. The page is rebuilt when the shown clips or the
// selected count change, and whenever the caller forces it; the user can
// select and copy its text.
//
// Threads: UI thread only.

#include <QTextBrowser>
#include <functional>
#include <memory>
#include <string>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"

// To the notify window once a page has loaded.
inline constexpr UINT WM_CLIP_INFO_PAGE_LOADED = 46161;

class CClipPropView final : public QTextBrowser {
 public:
  CClipPropView();

  void Initialize(INT maxClipsPerPage, IYolColumnTable* columnTable, IYolProductBrowserSetting* product,
                  std::shared_ptr<CBrowserSetting> settings, QWidget* frame);
  INT MaxClipsPerPage() const { return maxClipsPerPage_; }

  // TRUE when the page stayed as it was, FALSE when it was rebuilt.
  BOOL ShowClipInformation(const ClipList& selected, BOOL force);
  // The body block alone for the clips.
  [[nodiscard]] HRESULT CreateInformationStream(std::string* body, const ClipList& clips) const;
  // The next ShowClipInformation rebuilds: the content window replaced the list.
  void InvalidatePage() { lastCount_ = -1; }
  // The bytes of the page last built.
  const std::string& Page() const { return page_; }

  // The context menu's commands: Copy only while text is selected.
  std::vector<UINT> ContextMenuCommands() const;
  void OnEditCopy() { copy(); }
  void OnEditSelectAll() { selectAll(); }

  // The page is built here from clip data; nothing it names is fetched.
  QVariant loadResource(int type, const QUrl& name) override;

  // Today's local date for ages; tests set their own.
  std::function<SYSTEMTIME()> today;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  INT maxClipsPerPage_ = 1;
  int labelWidth_ = 200;
  platform::ComPtr<IYolColumnTable> columns_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  QWidget* frame_ = nullptr;
  INT lastCount_ = -1;
  std::uint32_t lastSum_ = 0;
  std::string page_;
};
