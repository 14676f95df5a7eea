#pragma once
// The finder: the preset panel's child that holds the scrolled column of
// items and, at its bottom, the button bar. A search applies every item's
// controls and a clearing clears every item, each followed by a request to
// the content window to rebuild and filter its clip list.

#include <QWidget>
#include <memory>

#include "YolFileBrowser/finder/CFinderBaseView.h"
#include "YolFileBrowser/finder/CFinderButton.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CFinderFrameView final : public QWidget, public platform::ui::MessageTarget {
 public:
  explicit CFinderFrameView(QWidget* parent);

  // Replaces what was there; called before CreateFinder. log may be null.
  void SetContext(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                  IYolColumnTable* columns, IJovLogWriter* log);
  // The clock the items reckon dates and ages by; the local time otherwise.
  void SetClock(FinderClock clock) { clock_ = std::move(clock); }
  // Where the finder's requests go: the main window (keyword box) and the
  // content window (clip list, smart presets).
  void SetMessageWindows(HWND mainWindow, HWND contentWindow);
  // Makes the base view with its items and the button bar.
  void CreateFinder();

  CFinderBaseView* BaseView() const { return baseView_; }
  CFinderButton* ButtonBar() const { return buttons_; }

  // 40961 applies and 40962 clears every item in order, each then posting
  // 40960 to the content window.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columns_;
  CJovLog log_;
  FinderClock clock_ = LocalTimeNow;
  HWND mainWindow_ = nullptr;
  HWND contentWindow_ = nullptr;
  CFinderBaseView* baseView_ = nullptr;
  CFinderButton* buttons_ = nullptr;
};
