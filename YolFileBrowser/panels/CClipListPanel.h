#pragma once
// The list bar docked above the clip views. From left to right: the show
// and hide buttons of the presets panel, the sort choice, the thumbnail-size
// button, six view buttons, the clip-type choice and the keyword filter. It
// owns no clip data: its controls post commands to the main window, post
// messages to the content window or its current view, or call the content
// window's keyword filter; the sort mode and clip-type filter it sets are
// kept in the browser settings. UI thread only.

#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "YolFileBrowser/panels/CClipListPanelSortBox.h"
#include "YolFileBrowser/panels/CInitDialogBar.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CBmpButton;
class CContentWnd;
class QComboBox;
class QTimer;

inline constexpr UINT WM_UPDATE_PRESET_BUTTONS = 0xB000;
// The filter runs this long after the last change of the filter text.
inline constexpr int kKeywordFilterDelayMs = 500;

// What the bar reads of the content window and asks of it.
struct ClipListBarContent {
  HWND window = nullptr;
  // The window of the current clip view, or null.
  std::function<HWND()> currentView;
  // A calendar view (month, day or calendar report) is current.
  std::function<bool()> calendarViewCurrent;
  std::function<LRESULT(const std::wstring& text, platform::Event* handBack)> filter;
};

class CClipListPanel final : public CInitDialogBar, public platform::ui::MessageTarget {
 public:
  // Control ids of the bar's template.
  enum ControlId : UINT {
    kShowPresets = 1149,
    kHidePresets = 1150,
    kSortChoice = 1027,
    kThumbnailSize = 1172,
    kIconView = 1151,
    kThumbListView = 1152,
    kReportView = 1153,
    kCalendarMonthView = 1154,
    kCalendarDayView = 1155,
    kCalendarReportView = 1157,
    kTypeLabel = 1200,
    kTypeChoice = 1199,
    kFilterLabel = 1171,
    kFilterBox = 1165,
    kClearFilter = 1173,
  };

  CClipListPanel(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                 IYolColumnTable* columnTable);
  ~CClipListPanel() override;

  // Links the bar and the content window both ways.
  void SetContentWnd(CContentWnd* content);
  void SetContent(ClipListBarContent content) { content_ = std::move(content); }

  // Fills the sort choice and selects the stored mode.
  void FillSortChoice();
  // Applies the selected sort mode: posts it to the current view and keeps
  // it as the settings' sort type.
  void OnCbnSelchangeSort();
  // Selects the entry of the mode (else "Other" with it) and applies it.
  void SelectSortMode(INT mode);
  // Filters the shown clips by the filter text; handBack is set when done.
  void ApplyFilterText(platform::Event* handBack);
  // Shows the button that fits the presets panel's state.
  void UpdatePresetsPanelButtons();
  void ClearKeywordFilter();
  // Selects "All clips".
  void SelectFirstType();
  // The enabled state of the controls, run on idle.
  void UpdateControlStates();

  CClipListPanelSortBox* SortBox() const { return sortBox_; }
  QLineEdit* FilterBox() const { return filterBox_; }
  QComboBox* TypeBox() const { return typeBox_; }
  QWidget* Control(UINT id) const;
  bool FilterTimerRunning() const;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  BOOL OnInitDialogBar() override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  template <typename Widget>
  Widget* Place(Widget* widget, UINT id, int x, int y, int width, int height);
  QLabel* MakeLabel(const QString& text, UINT id, int x, int y, int width, int height);
  CBmpButton* MakeButton(UINT id, int x, int y, int width, int height, UINT normal, UINT pushed, UINT hover,
                         UINT disabled, const char* tooltip);
  void CreateControls();
  void FillTypeChoice();
  void OnTypeChanged();
  void OnFilterTextChanged();
  void OnFilterTimer();
  void OpenThumbnailSizePopup();
  void PostToMainWindow(UINT command);
  void LayOutFilterGroup();
  bool TypeOffered() const;

  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  ClipListBarContent content_;
  std::map<UINT, QWidget*> controls_;
  CClipListPanelSortBox* sortBox_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QLineEdit* filterBox_ = nullptr;
  QTimer* filterTimer_ = nullptr;
  float scaleX_ = 1.0f;
};
