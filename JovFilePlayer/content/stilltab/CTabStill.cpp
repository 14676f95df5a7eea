/*
 * Runs the still tab: it fills the controls, enables them according to the bound content, and
 * passes work on to the still list, the marker manager and RunStillExport. Initialize only stores
 * references, OnInitialUpdate reads them to build the controls, and SetContent later swaps
 * markers, player and channel access. A preset chosen by the user is applied here and also posted
 * to the parent widget, while one arriving as a message is applied only. The exporter combo and
 * comboExporters_ are a pair, refilled together so that a row leads to its exporter.
 */
#include "JovFilePlayer/content/stilltab/CTabStill.h"

#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "JovFilePlayer/content/presets/MultiEditingPresets.h"
#include "JovFilePlayer/content/stilltab/StillExport.h"
#include "JovFilePlayer/frame/controls/CClipDropTarget.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/services/exporterhost/ExporterCombo.h"
#include "JovStillFrame.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Guid.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr INT kFeatureStillDrop = 14;
constexpr INT kFeatureHiddenStillExporter = 53;
const GUID kProxyStillExporterId = platform::MakeGuid("189F4810-0BA8-4CA2-BE04-3B1C82A16A94");
const GUID kHiddenStillExporterId = platform::MakeGuid("5CC04B9D-5A23-4063-8A39-4974FD4B76A1");
const QColor kDark(0x2E, 0x2E, 0x2E);
const QColor kText(0xF0, 0xF0, 0xF0);

}  // namespace

CTabStill::CTabStill(QWidget* parent)
    : QWidget(parent),
      presets_(new QComboBox(this)),
      list_(new CStillListCtrl(this)),
      exporterCombo_(new QComboBox(this)),
      exportButton_(new QPushButton(QStringLiteral("Export"), this)) {
  setObjectName(QStringLiteral("407"));
  presets_->setObjectName(QStringLiteral("1083"));
  list_->setObjectName(QStringLiteral("1008"));
  exporterCombo_->setObjectName(QStringLiteral("1015"));
  exportButton_->setObjectName(QStringLiteral("1010"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDark);
  colours.setColor(QPalette::WindowText, kText);
  colours.setColor(QPalette::ButtonText, kText);
  colours.setColor(QPalette::Button, kDark);
  setPalette(colours);
  // activated fires for a user's choice and not for setCurrentIndex, so presets set by the code
  // post nothing. The message carries this tab's handle in wParam, by which CContentWnd tells the
  // sender, and the row in lParam.
  connect(presets_, &QComboBox::activated, this, [this](int index) {
    SelectPreset(index);
    if (QWidget* owner = parentWidget())
      platform::ui::PostMessage(platform::ui::HandleOf(owner), WM_TRACK_PRESET_CHANGED,
                                reinterpret_cast<WPARAM>(platform::ui::HandleOf(this)), index);
  });
  connect(exportButton_, &QPushButton::clicked, this, [this] { OnBnClickedButtonExport(); });
}

CTabStill::~CTabStill() = default;

void CTabStill::Initialize(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           std::shared_ptr<_JOV_USER_ROLE> role, IJovKBAccelerator* accelerator,
                           const JovExporterList& exporters, CStillFrame* stillFrame) {
  log_ = CJovLog(log);
  product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  role_ = std::move(role);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
  stillFrame_ = stillFrame;
  stillExporters_ = ExportersOfKind(exporters, JOV_EXPORTER_KIND_STILL);
}

void CTabStill::OnInitialUpdate() {
  // The scale is read first because both the exporter icons and the layout below are sized from
  // it.
  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  scaleX_ = scale.x;
  scaleY_ = scale.y;
  FillMultiEditingPresets(*presets_, MultiEditingPresetsShown(settings_.Get(), product_.Get()));
  // The check keeps a repeated call from registering a second drop target.
  if (!dropTarget_) {
    dropTarget_ = new CClipDropTarget(this);
    dropTarget_->SetVetoCallback(&CTabStill::AcceptDrop, this);
    dropTarget_->Register(this);
  }
  list_->Initialize(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get(), stillFrame_);
  FillExporterCombo(settings_ ? settings_->GetLastStillExporter() : GUID{});
  LayoutControls();
}

void CTabStill::SetContent(IJovMarkerManager* markers, IRovaTimeLineFilePlayer* player, INT rateNumerator,
                           INT rateDenominator, INT timeCodeOrigin, CHANNEL_ACCESS_LIST access) {
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  markers_ = platform::ComPtr<IJovMarkerManager>(markers);
  access_ = std::move(access);
  // The frame is held by a QPointer, which turns null when the frame is destroyed, so this also
  // covers a frame that closed before the tab.
  if (stillFrame_) stillFrame_->SetMarkerManager(markers, 1);
  list_->SetContent(markers, rateNumerator, rateDenominator, timeCodeOrigin);
  presets_->setCurrentIndex(0);
  // Refilled last: a zero identifier keeps the exporter now selected, and the refill ends in
  // UpdateControls, which reads the player_ and markers_ set above.
  FillExporterCombo(GUID{});
}

// Filters the loaded still exporters for the combo. Two identifiers are conditional, one on the
// proxy mode setting and one on a product feature, and both are left out when the object to ask is
// null; other exporters are offered unconditionally.
bool CTabStill::Offered(const GUID& id) const {
  if (id == kProxyStillExporterId) return settings_ && settings_->GetUseProxyMode() != 0;
  if (id == kHiddenStillExporterId) return product_ && product_->IsPlayerFeatureEnabled(kFeatureHiddenStillExporter);
  return true;
}

void CTabStill::FillExporterCombo(const GUID& id) {
  GUID wanted = id;
  // The current exporter has to be looked up before the refill, since the refill replaces both the
  // rows and comboExporters_. If nothing is selected or its description fails, wanted stays zero.
  if (wanted == GUID{}) {
    _JOV_EXPORTER_DESC desc{};
    if (IJovExporter* selected = SelectedExporter(); selected && SUCCEEDED(selected->GetExporterDesc(&desc)))
      wanted = desc.id;
  }
  comboExporters_ = ::FillExporterCombo(*exporterCombo_, stillExporters_, wanted,
                                        QSize(static_cast<int>(16.0F * scaleX_), static_cast<int>(16.0F * scaleY_)),
                                        [this](const GUID& offered) { return Offered(offered); });
  UpdateControls();
}

IJovExporter* CTabStill::SelectedExporter() const { return ::SelectedExporter(*exporterCombo_, comboExporters_); }

// Derives the enabled states from the bound content, the role and the combo's rows, so it has to
// run again after a change to one of these or to the number of markers. The list needs only a
// marker manager, the exporter combo also the role's flag and at least one exporter, and the
// button at least one marker as well.
void CTabStill::UpdateControls() {
  const bool bound = markers_ != nullptr;
  presets_->setEnabled(player_ != nullptr);
  list_->setEnabled(bound);
  const bool exportable = role_ && role_->second != 0 && exporterCombo_->count() > 0 && bound;
  exporterCombo_->setEnabled(exportable);
  // exportable already includes bound, so the marker manager is not touched when it is null.
  exportButton_->setEnabled(exportable && markers_->GetMarkerCount() != 0);
}

// Places the controls from both ends and gives the list the rest. Whether the presets and
// exporters show is decided here from the settings and the combo's row count, so a change in
// either takes effect with the next call.
void CTabStill::LayoutControls() {
  const int mx = static_cast<int>(4.0F * scaleX_);
  const int my = static_cast<int>(8.0F * scaleY_);
  const int left = mx;
  const int width = std::max(this->width() - 2 * mx, 0);
  const bool presetShown = MultiEditingPresetsShown(settings_.Get(), product_.Get());
  const bool exportersShown = exporterCombo_->count() > 0;
  int listTop = my;
  presets_->setVisible(presetShown);
  if (presetShown) {
    const int height = presets_->sizeHint().height();
    presets_->setGeometry(left, listTop, width, height);
    listTop += height + my;
  }
  int listBottom = this->height() - my;
  exporterCombo_->setVisible(exportersShown);
  exportButton_->setVisible(exportersShown);
  // listBottom moves up as controls are placed. At scale 1.5 the vertical margin is 12, so in a
  // tab 600 high a button of 36 spans 552 to 588, a combo of 30 starts at 510, and the list ends
  // at 498.
  if (exportersShown) {
    const QSize button = exportButton_->sizeHint();
    exportButton_->setGeometry(left + width - button.width(), listBottom - button.height(), button.width(),
                               button.height());
    const int comboHeight = exporterCombo_->sizeHint().height();
    const int comboBottom = exportButton_->geometry().top() - my;
    exporterCombo_->setGeometry(left, comboBottom - comboHeight, width, comboHeight);
    listBottom = exporterCombo_->geometry().top() - my;
  }
  // A tab too low for its controls gives the list height 0 instead of a negative one.
  list_->setGeometry(left, listTop, width, std::max(listBottom - listTop, 0));
}

// Pauses playback, then gathers what the export needs. The request borrows raw pointers from this
// tab's members, which have to stay bound until the modal export returns. No selected exporter is
// passed on as null, which RunStillExport answers with NoExporter.
void CTabStill::OnBnClickedButtonExport() {
  log_.Info(L"CTabStill::OnBnClickedButtonExport()");
  // A player that does not pause is exported from all the same.
  if (player_) (void)player_->PlayPause(FALSE);
  StillExportRequest request;
  request.log = log_.Get();
  request.settings = settings_.Get();
  request.markers = markers_.Get();
  request.exporter = SelectedExporter();
  request.selectedRows = list_->SelectedRows();
  request.owner = platform::ui::HandleOf(this);
  request.timelinePlayer = player_.Get();
  request.access = &access_;
  if (RunStillExport(request) == StillExportOutcome::ExportedWithChanges) update();
}

void CTabStill::OnDropFiles(const std::vector<std::wstring>& paths) {
  const std::vector<std::wstring> files = StillDropPaths(log_.Get(), paths);
  if (!files.empty()) list_->AddDropFiles(files);
}

// Stills are taken only with the product feature, with a player bound, and while the list is not
// dragging its own files, which could otherwise be dropped back on the tab.
bool CTabStill::CanAcceptDrop() const {
  return product_ && product_->IsPlayerFeatureEnabled(kFeatureStillDrop) && player_ != nullptr && !BlocksDrops();
}

bool CTabStill::BlocksDrops() const { return list_->IsDraggingFiles(); }

// A static callback has no object of its own, so the tab comes back as the pointer given to
// SetVetoCallback in OnInitialUpdate.
BOOL CTabStill::AcceptDrop(void* tab, const QMimeData*, DWORD, QPoint) {
  return static_cast<const CTabStill*>(tab)->CanAcceptDrop() ? TRUE : FALSE;
}

// Switches the marker manager to the preset at this row, then reads everything anew, because the
// Export button depends on the marker count. A manager without IJovMarkerManager3 keeps its
// preset, but the controls and list are still refreshed.
void CTabStill::SelectPreset(int index) {
  // The index comes from the preset combo, which lists the presets there are.
  if (const auto presets = platform::QueryAs<IJovMarkerManager3>(markers_.Get())) (void)presets->SelectPreset(index);
  UpdateControls();
  RereadList();
}

void CTabStill::RereadList() {
  // Setting the view mode to the value it already has is what makes the list read its items again;
  // without a model there is nothing to reread.
  if (const CStillListModel* model = list_->Model()) list_->SetViewMode(model->ViewMode());
}

LRESULT CTabStill::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // wParam is the address of a DropFileList, not a system drop handle, and has to stay valid for
  // the length of this call.
  if (message == WM_DROPFILES && wParam) {
    OnDropFiles(reinterpret_cast<const DropFileList*>(wParam)->paths);
  } else if (message == WM_TRACK_PRESET_CHANGED) {
    // The other tab chose it; selecting here tells nobody again.
    if (lParam >= 0 && lParam < presets_->count()) presets_->setCurrentIndex(static_cast<int>(lParam));
    // Reads the row back from the combo, so an index out of range (6 with rows 0 to 5) selects the
    // current preset again.
    SelectPreset(presets_->currentIndex());
  }
  return 0;
}

void CTabStill::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

void CTabStill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
}
