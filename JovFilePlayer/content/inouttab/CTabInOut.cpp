/*
 * Runs the in/out tab: fills its widgets, binds them to an opened content, and keeps the list,
 * total, exporter row and caption in step with it. Initialize stores the services, OnInitialUpdate
 * fills the controls from them, and SetContent later swaps the player, the in/out manager and the
 * other content references. The update methods read that shared state afresh, so they are called
 * again after it changes. A preset chosen here goes to the in/out manager and is posted to the
 * parent window, while a choice made elsewhere arrives through OnMessage, which posts nothing
 * back.
 */
#include "JovFilePlayer/content/inouttab/CTabInOut.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

#include "JovFilePlayer/content/inouttab/InOutTabTitle.h"
#include "JovFilePlayer/content/inouttab/TabInOutLayout.h"
#include "JovFilePlayer/content/presets/MultiEditingPresets.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/exporterhost/ExporterCombo.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kTotalString = 298;
constexpr UINT kConfirmString = 175;
const QColor kDark(0x2E, 0x2E, 0x2E);
const QColor kText(0xF0, 0xF0, 0xF0);

}  // namespace

CTabInOut::CTabInOut(QWidget* parent)
    : QWidget(parent),
      presets_(new QComboBox(this)),
      list_(new CInOutListCtrl(this)),
      total_(new QLabel(this)),
      exporterCombo_(new QComboBox(this)),
      exportButton_(new QPushButton(QStringLiteral("Export"), this)) {
  setObjectName(QStringLiteral("403"));
  presets_->setObjectName(QStringLiteral("1083"));
  list_->setObjectName(QStringLiteral("1001"));
  total_->setObjectName(QStringLiteral("1064"));
  total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  total_->setText(QStringLiteral("Total HH:MM:SS"));
  exporterCombo_->setObjectName(QStringLiteral("1015"));
  exportButton_->setObjectName(QStringLiteral("1010"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDark);
  colours.setColor(QPalette::WindowText, kText);
  colours.setColor(QPalette::ButtonText, kText);
  colours.setColor(QPalette::Button, kDark);
  setPalette(colours);
  total_->setPalette(colours);
  // activated fires for the user's choice only, not for setCurrentIndex. Code that moves the combo
  // box itself therefore has to call OnPresetChanged when the manager and the other tab must hear
  // of it.
  connect(presets_, &QComboBox::activated, this, [this](int index) { OnPresetChanged(index); });
  connect(exportButton_, &QPushButton::clicked, this, [this] { OnBnClickedButtonExport(); });
}

CTabInOut::~CTabInOut() = default;

void CTabInOut::Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           std::shared_ptr<_JOV_USER_ROLE> role, IJovKBAccelerator* accelerator,
                           const JovExporterList& exporters, std::shared_ptr<CMaskPresetManager> maskPresets,
                           std::shared_ptr<IAnnotationExport> annotation) {
  log_ = CJovLog(log);
  product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  role_ = std::move(role);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
  maskPresets_ = std::move(maskPresets);
  annotation_ = std::move(annotation);
  movieExporters_ = ExportersOfKind(exporters, JOV_EXPORTER_KIND_MOVIE);
}

void CTabInOut::OnInitialUpdate() {
  // The scale is read first because both the exporter icons and the layout use it: at a scale of
  // 1.5 the 16 pixel icons become 24 pixels.
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  FillMultiEditingPresets(*presets_, MultiEditingPresetsShown(settings_.Get(), product_.Get()));
  list_->Initialize(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get());
  FillExporterCombo(settings_ ? settings_->GetLastMovieExporter() : GUID{});
  UpdateControls();
  UpdateTotalLine();
  LayoutControls();
}

void CTabInOut::SetContent(const std::wstring& contentPath, IPaxContentParser* parser, IJovMarkerManager* markers,
                           INOUT_MANAGER_PTR inOut, IRovaTimeLineFilePlayer* player, INT rateNumerator,
                           INT rateDenominator, INT timeCodeOrigin, std::shared_ptr<CTimeLineFileManager> files,
                           CHANNEL_ACCESS_LIST access) {
  const INT track = player ? player->GetFirstSelectedTrack() : 0;
  // The list gets inOut before the std::move further down hands it to inOut_; the parameter must
  // not be used after that move.
  list_->SetInOutManager(inOut);
  list_->SetTrack(track);
  list_->SetFrameRate(rateNumerator, rateDenominator);
  list_->SetTimeCodeOrigin(timeCodeOrigin);
  list_->SetTimelinePlayer(player);
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  // Only the rate and the origin are known here. The four display fields stay 0 until an export
  // fills them from the settings.
  timeCode_ = {rateNumerator, rateDenominator, timeCodeOrigin, 0, 0, 0, 0};
  contentPath_ = contentPath;
  parser_ = platform::ComPtr<IPaxContentParser>(parser);
  markers_ = platform::ComPtr<IJovMarkerManager>(markers);
  inOut_ = std::move(inOut);
  files_ = std::move(files);
  access_ = std::move(access);

  // Refilling the combo box loses its current row, so the chosen exporter is remembered by
  // identifier and selected again. With no exporter chosen, or no description to be had, the
  // identifier stays zeroed.
  GUID selected{};
  if (IJovExporter* exporter = SelectedExporter()) {
    _JOV_EXPORTER_DESC desc{};
    if (SUCCEEDED(exporter->GetExporterDesc(&desc))) selected = desc.id;
  }
  presets_->setCurrentIndex(0);
  FillExporterCombo(selected);
  UpdateControls();
  UpdateTotalLine();
  UpdateTitle();
}

void CTabInOut::Refresh() {
  // Missing settings are treated like the single-preset mode. setCurrentIndex does not emit
  // activated, so OnPresetChanged is called by hand to tell the manager and the parent window.
  if (!settings_ || settings_->GetUseMultiEditingPreset() == 0) {
    presets_->setCurrentIndex(0);
    OnPresetChanged(0);
  }
  // The track is set before the total line is updated, because the total is taken from the list's
  // summary text.
  list_->SetTrack(player_ ? player_->GetFirstSelectedTrack() : 0);
  UpdateTotalLine();
  LayoutControls();
  UpdateControls();
}

void CTabInOut::FillExporterCombo(const GUID& id) {
  // The returned vector matches the combo box row by row, and SelectedExporter looks the current
  // row up in it. Both must therefore be refilled together.
  comboExporters_ = ::FillExporterCombo(*exporterCombo_, movieExporters_, id,
                                        QSize(static_cast<int>(16.0F * scaleX_), static_cast<int>(16.0F * scaleY_)));
}

IJovExporter* CTabInOut::SelectedExporter() const { return ::SelectedExporter(*exporterCombo_, comboExporters_); }

// Presets and list need only a bound player. Export also needs a role whose first member is not 0,
// at least one exporter row and a frame count other than 0, so without a player the export
// controls are disabled too.
void CTabInOut::UpdateControls() {
  const bool bound = player_ != nullptr;
  presets_->setEnabled(bound);
  list_->setEnabled(bound);
  INT frames = 0;
  // A count that cannot be read stays 0: nothing to export.
  if (player_) (void)player_->GetTotalFrameCount(&frames);
  const bool exportable = role_ && role_->first != 0 && exporterCombo_->count() > 0 && frames != 0;
  exporterCombo_->setEnabled(exportable);
  exportButton_->setEnabled(exportable);
}

void CTabInOut::UpdateTitle() {
  const std::wstring title = player_ ? InOutTabTitle(files_ ? files_->GetChannelNames() : std::vector<std::wstring>{},
                                                     player_->GetFirstSelectedTrack())
                                     : std::wstring(kInOutTabCaption);
  // A tab widget's pages are children of its page stack.
  for (QWidget* page = this; page->parentWidget(); page = page->parentWidget()) {
    // The loop climbs from this widget until an ancestor turns out to be a page of a tab widget,
    // so the tab may sit deeper than directly in the page. Near the top the grandparent is null;
    // qobject_cast then gives null, the index becomes -1 and the climb goes on.
    auto* tabs = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
    if (const int index = tabs ? tabs->indexOf(page) : -1; index >= 0) {
      tabs->setTabText(index, QString::fromStdWString(title));
      return;
    }
  }
}

void CTabInOut::UpdateTotalLine() {
  total_->setText(QString::fromStdWString(FormatPlayerString(kTotalString, list_->GetSummaryText().c_str())));
}

// Measures the controls, lets LayoutTabInOut compute the rectangles and applies them. Whether the
// export row shows depends on the combo box's row count, so the combo box must be filled before
// this runs. Hidden controls keep their old geometry, as their rectangles are not applied.
void CTabInOut::LayoutControls() {
  TabInOutLayoutInput input;
  input.client = rect();
  input.scaleX = scaleX_;
  input.scaleY = scaleY_;
  input.presetShown = MultiEditingPresetsShown(settings_.Get(), product_.Get());
  input.presetHeight = presets_->sizeHint().height();
  input.exportersShown = exporterCombo_->count() > 0;
  input.exporterComboHeight = exporterCombo_->sizeHint().height();
  input.exportButton = exportButton_->sizeHint();
  input.totalHeight = total_->sizeHint().height();
  const TabInOutLayout layout = LayoutTabInOut(input);
  presets_->setVisible(input.presetShown);
  if (input.presetShown) presets_->setGeometry(layout.preset);
  exporterCombo_->setVisible(input.exportersShown);
  exportButton_->setVisible(input.exportersShown);
  if (input.exportersShown) {
    exporterCombo_->setGeometry(layout.exporterCombo);
    exportButton_->setGeometry(layout.exportButton);
  }
  total_->setGeometry(layout.total);
  list_->setGeometry(layout.list);
}

void CTabInOut::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void CTabInOut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A plain child widget does not paint its palette's window colour by itself, so the background
  // is filled here.
  painter.fillRect(rect(), kDark);
}

void CTabInOut::OnPresetChanged(int index) {
  // The manager switches first; the message is only posted, so its receiver handles it after this
  // method has returned. wParam carries this tab's window as the sender, and lParam the zero-based
  // preset index.
  if (inOut_) inOut_->SelectPreset(index);
  if (QWidget* parent = parentWidget())
    platform::ui::PostMessage(platform::ui::HandleOf(parent), WM_TRACK_PRESET_CHANGED,
                              reinterpret_cast<WPARAM>(platform::ui::HandleOf(this)), index);
}

LRESULT CTabInOut::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_TRACK_PRESET_CHANGED) return 0;
  // The other tab chose it; selecting here tells nobody again.
  if (lParam >= 0 && lParam < presets_->count()) presets_->setCurrentIndex(static_cast<int>(lParam));
  // Takes the index from the combo box rather than from lParam, so an index out of range selects
  // the preset already shown again. With six rows, -1 or 6 changes nothing.
  if (inOut_) inOut_->SelectPreset(presets_->currentIndex());
  return 0;
}

// No is the default button, and every result other than IDYES counts as a refusal.
bool CTabInOut::AskYesNo(UINT text) {
  return ShowCenteredMessageBox(platform::ui::HandleOf(this), LoadPlayerString(text), LoadPlayerString(kConfirmString),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}
