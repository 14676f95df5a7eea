/*
 * Holds the still, in/out and information tabs and keeps them in step. SetContent and ClearContent
 * pass one content, or its absence, to the three of them, so they do not show different clips.
 * Messages about changed marks, markers or presets arrive in OnMessage, which refreshes the tab
 * concerned or forwards the preset to the other tab. The page indices stored by the constructor
 * are used later to show, hide or activate a page.
 */
#include "JovFilePlayer/content/window/CContentWnd.h"

#include <QComboBox>

#include "JovFilePlayer/content/infotab/CTabClipInfo.h"
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "JovFilePlayer/content/inouttab/InOutTabTitle.h"
#include "JovFilePlayer/content/stilltab/CTabStill.h"
#include "JovFilePlayer/content/window/ContentTabPage.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

// The frame rate handed to the tabs while no content is open, about 29.97 frames per second; the
// denominator stays nonzero.
constexpr INT kEmptyRateNumerator = 30000;
constexpr INT kEmptyRateDenominator = 1001;

}  // namespace

CContentWnd::CContentWnd(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                         std::shared_ptr<_JOV_USER_ROLE> roles, IServerApi* server, IJovKBAccelerator* accelerator,
                         const JovExporterList& exporters, std::shared_ptr<CMaskPresetManager> maskPresets,
                         std::shared_ptr<IAnnotationExport> annotation, CStillFrame* stillFrame, QWidget* parent)
    : QTabWidget(parent),
      settings_(settings),
      still_(new CTabStill),
      inOut_(new CTabInOut),
      clipInfo_(new CTabClipInfo) {
  setObjectName(QStringLiteral("CContentWnd"));
  setTabPosition(QTabWidget::North);
  setTabsClosable(false);
  still_->setObjectName(QString::number(kStillTabId));
  inOut_->setObjectName(QString::number(kInOutTabId));
  clipInfo_->setObjectName(QString::number(kClipInfoTabId));
  // The order is the same for each tab: Initialize stores the references, AddPage puts the tab
  // into a page, and OnInitialUpdate then builds the controls from those references. roles is
  // copied because two tabs share it, while maskPresets and annotation have a single taker and are
  // moved.
  still_->Initialize(log, product, settings, roles, accelerator, exporters, stillFrame);
  stillIndex_ = AddPage(still_, QStringLiteral("Still image"));
  still_->OnInitialUpdate();
  inOut_->Initialize(log, product, settings, roles, accelerator, exporters, std::move(maskPresets),
                     std::move(annotation));
  inOutIndex_ = AddPage(inOut_, QString::fromWCharArray(kInOutTabCaption));
  inOut_->OnInitialUpdate();
  clipInfo_->Initialize(log, product, settings, server, accelerator);
  clipInfoIndex_ = AddPage(clipInfo_, QStringLiteral("Information"));
  clipInfo_->OnInitialUpdate();
}

int CContentWnd::AddPage(QWidget* tab, const QString& caption) {
  return addTab(new ContentTabPage(tab, *this), caption);
}

void CContentWnd::SetContent(const std::wstring& contentPath, IPaxContentParser* parser, SOURCE_INFO_PTR source,
                             IRovaTimeLineFilePlayer* player, INOUT_MANAGER_PTR inOut, IJovMarkerManager* markers,
                             std::shared_ptr<CTimeLineFileManager> files, INT rateNumerator, INT rateDenominator,
                             INT timeCodeOrigin, const CHANNEL_ACCESS_LIST& access, BOOL showVideoTab) {
  // Kept here as well, because OnInOutChanged asks the player for the selected track.
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  still_->SetContent(markers, player, rateNumerator, rateDenominator, timeCodeOrigin, access);
  inOut_->SetContent(contentPath, parser, markers, std::move(inOut), player, rateNumerator, rateDenominator,
                     timeCodeOrigin, std::move(files), access);
  clipInfo_->SetClipInfo(std::move(source), player);
  // Hiding a page leaves the indices of the others unchanged, so the stored ones stay valid.
  if (inOutIndex_ >= 0) setTabVisible(inOutIndex_, showVideoTab != FALSE);
}

// Unbinds the tabs with empty values. The in/out page keeps its visibility until the next
// SetContent decides it again.
void CContentWnd::ClearContent() {
  player_.Reset();
  still_->SetContent(nullptr, nullptr, kEmptyRateNumerator, kEmptyRateDenominator, 0, {});
  inOut_->SetContent(L"", nullptr, nullptr, nullptr, nullptr, kEmptyRateNumerator, kEmptyRateDenominator, 0, nullptr,
                     {});
  clipInfo_->SetClipInfo(nullptr, nullptr);
}

// True when the setting has been turned off but the combo is still on display. isHidden() tells
// only of an explicit hide, so a combo on a page that is not in front still counts, which
// isVisible() would miss.
bool CContentWnd::ResetsPreset(QWidget* presetCombo) const {
  return presetCombo && !presetCombo->isHidden() && settings_ && !settings_->GetUseMultiEditingPreset();
}

void CContentWnd::RefreshTabs() {
  // As if the user chose the first preset, which the still tab tells the in/out tab.
  if (ResetsPreset(still_->PresetCombo())) {
    // This has to come before LayoutControls, which hides the combo and would make ResetsPreset
    // false. setCurrentIndex alone does not emit activated, so the signal is raised by hand to run
    // the tab's own handler.
    still_->PresetCombo()->setCurrentIndex(0);
    emit still_->PresetCombo()->activated(0);
  }
  still_->FillExporterCombo(GUID{});
  still_->RereadList();
  // Follows the refill, since the exporter controls are shown or hidden by the number of rows in
  // the combo.
  still_->LayoutControls();
  still_->update();
  inOut_->Refresh();
  inOut_->update();
  clipInfo_->RefreshPage();
}

LRESULT CContentWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INOUT_CHANGED:
      OnInOutChanged(wParam);
      break;
    case WM_MARKER_LIST_CHANGED:
      OnMarkerListChanged(wParam);
      break;
    case WM_TRACK_PRESET_CHANGED:
      OnPresetChosen(wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

// An index of -1 means the page was not added. Switching pages can move the keyboard focus, so it
// is given back to the main window.
void CContentWnd::ActivateAndReturnFocus(int index) {
  if (index < 0) return;
  setCurrentIndex(index);
  if (QWidget* main = platform::ui::WidgetOf(platform::ui::MainWindow())) main->setFocus();
}

// A nonzero wParam asks for the in/out tab to come forward, which the setting must also allow;
// with 0 the tab is only refreshed. The track is set before the total line is updated.
void CContentWnd::OnInOutChanged(WPARAM wParam) {
  if (wParam != 0 && settings_ && settings_->GetChangeTabPageInOut()) ActivateAndReturnFocus(inOutIndex_);
  if (player_) inOut_->List()->SetTrack(player_->GetFirstSelectedTrack());
  inOut_->UpdateTotalLine();
}

void CContentWnd::OnMarkerListChanged(WPARAM wParam) {
  if (wParam != 0 && settings_ && settings_->GetChangeTabPageStill()) ActivateAndReturnFocus(stillIndex_);
  // The number of markers may have changed, and the Export button depends on it.
  still_->UpdateControls();
  still_->RereadList();
}

// Passes a preset from the tab where it was chosen to the other one, told apart by the handle in
// wParam; other senders are ignored. The still tab applies a forwarded preset without posting it
// again, so it does not bounce back.
void CContentWnd::OnPresetChosen(WPARAM wParam, LPARAM lParam) {
  const auto sender = reinterpret_cast<HWND>(wParam);
  if (sender == platform::ui::HandleOf(inOut_))
    platform::ui::PostMessage(platform::ui::HandleOf(still_), WM_TRACK_PRESET_CHANGED, wParam, lParam);
  else if (sender == platform::ui::HandleOf(still_))
    platform::ui::PostMessage(platform::ui::HandleOf(inOut_), WM_TRACK_PRESET_CHANGED, wParam, lParam);
}
