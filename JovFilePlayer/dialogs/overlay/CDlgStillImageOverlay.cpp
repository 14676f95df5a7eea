/*
 * Edits the still image overlay of one range and shows each change in the player at once. The
 * controls hold the working state: Parameters builds a record from them, and ApplyPreview hands it
 * to overlays_ with the range's in and out points and redraws. Accepting writes the record into
 * range_, while rejecting has overlays_ restore itself and redraws. Both then go through Closing,
 * which returns the preview and saves the window rectangle. OnInitDialog must run first, since
 * previewing and accepting do nothing until it sets started_.
 */
#include "JovFilePlayer/dialogs/overlay/CDlgStillImageOverlay.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <cwchar>

#include "JovFilePlayer/dialogs/mask/MaskDialogFrame.h"
#include "JovFilePlayer/dialogs/overlay/CUpDown.h"
#include "JovFilePlayer/dialogs/overlay/OverlayFields.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Services.h"

namespace {

constexpr UINT kStringClearQuestion = 122;
constexpr UINT kStringError = 137;
constexpr UINT kStringConfirm = 175;
// The player's string table gives 317 to a tool tip already; the message
// keeps its own text here.
constexpr wchar_t kUnsupportedImage[] = L"Unsupported still image file";
constexpr wchar_t kPathTooLong[] = L"The path of the still image file is too long.";
constexpr wchar_t kImageFilter[] = L"Still File (*.png *.jpg *.tif *.bmp);;All Files (*)";
// Bounds the spin buttons to -1000 to 1000 on both axes; typed text is read by PositionFromTexts
// instead.
constexpr int kSpinLimit = 1000;

// Starting values when the range has no overlay yet: no file, automatic scaling, enabled.
RovaImageOverlayParam DefaultParameters() {
  RovaImageOverlayParam param{};
  param.fit = 1;
  param.enable = 1;
  return param;
}

}  // namespace

CDlgStillImageOverlay::CDlgStillImageOverlay(IJovLogWriter* log, IJovPlayerSetting* settings, QWidget* preview,
                                             IRovaTimeLineFilePlayer* player, std::vector<OverlayFileRecord> files,
                                             IN_OUT_W_IMAGE_INFO_PTR range, QWidget* parent)
    : QDialog(parent),
      log_(log),
      settings_(settings),
      player_(player),
      range_(std::move(range)),
      previous_(range_ ? range_->overlay : nullptr),
      overlays_(std::move(files)),
      preview_(preview),
      previewArea_(NewPreviewArea(*this, kPreviewAreaId)),
      path_(new QLineEdit(this)),
      x_(new QLineEdit(this)),
      y_(new QLineEdit(this)),
      xSpin_(new CUpDown(*this, *x_, -kSpinLimit, kSpinLimit)),
      ySpin_(new CUpDown(*this, *y_, -kSpinLimit, kSpinLimit)),
      automatic_(new QRadioButton(QStringLiteral("Automatic adjustment (automatic scaling)"), this)),
      arbitrary_(new QRadioButton(QStringLiteral("Free placement (no resizing, at the given position)"), this)),
      enable_(new QCheckBox(QStringLiteral("Enable this setting"), this)) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Still image overlay settings"));
  setAcceptDrops(true);

  auto* group = new QGroupBox(QStringLiteral("Display position"), this);
  auto* pathLabel = new QLabel(QStringLiteral("Still image file"), this);
  auto* xLabel = new QLabel(QStringLiteral("X"), this);
  auto* yLabel = new QLabel(QStringLiteral("Y"), this);
  auto* browse = new QPushButton(QStringLiteral("Browse"), this);
  auto* clear = new QPushButton(QStringLiteral("Clear"), this);
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  // The group box is a sibling of the controls it frames and was created after some of them, so it
  // would lie over them and take their clicks.
  group->lower();
  // Positions and sizes are in dialog units. The anchors say which edges a control follows when
  // the dialog is resized.
  const struct {
    QWidget* control;
    int id;
    int x, y, width, height;
    unsigned anchors;
  } controls[] = {
      {previewArea_, kPreviewAreaId, 7, 7, 386, 190, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom},
      {pathLabel, kPathLabelId, 7, 203, 120, 8, kAnchorLeft | kAnchorBottom},
      {path_, kPathId, 7, 213, 290, 14, kAnchorLeft | kAnchorRight | kAnchorBottom},
      {browse, kBrowseId, 301, 213, 44, 14, kAnchorRight | kAnchorBottom},
      {clear, kClearId, 349, 213, 44, 14, kAnchorRight | kAnchorBottom},
      {group, kPositionGroupId, 7, 232, 280, 62, kAnchorLeft | kAnchorBottom},
      {automatic_, kAutomaticId, 13, 243, 268, 10, kAnchorLeft | kAnchorBottom},
      {arbitrary_, kArbitraryId, 13, 255, 268, 10, kAnchorLeft | kAnchorBottom},
      {xLabel, kXLabelId, 25, 272, 8, 8, kAnchorLeft | kAnchorBottom},
      {x_, kXId, 35, 270, 40, 14, kAnchorLeft | kAnchorBottom},
      {xSpin_, kXSpinId, 75, 270, 10, 14, kAnchorLeft | kAnchorBottom},
      {yLabel, kYLabelId, 99, 272, 8, 8, kAnchorLeft | kAnchorBottom},
      {y_, kYId, 109, 270, 40, 14, kAnchorLeft | kAnchorBottom},
      {ySpin_, kYSpinId, 149, 270, 10, 14, kAnchorLeft | kAnchorBottom},
      {enable_, kEnableId, 7, 300, 200, 10, kAnchorLeft | kAnchorBottom},
      {ok, IDOK, 295, 298, 46, 14, kAnchorRight | kAnchorBottom},
      {cancel, IDCANCEL, 347, 298, 46, 14, kAnchorRight | kAnchorBottom},
  };
  for (const auto& [control, id, x, y, width, height, anchors] : controls) {
    // Button and UpdatePositionControls find controls by these names.
    control->setObjectName(QString::number(id));
    control->setGeometry(DialogUnitRect(*this, x, y, width, height));
  }
  resize(DialogUnitRect(*this, 0, 0, 400, 318).size());
  for (const auto& entry : controls) layout_.Add(*entry.control, entry.anchors);
  for (QPushButton* button : {browse, clear, ok, cancel}) button->setAutoDefault(false);

  connect(ok, &QPushButton::clicked, this, &CDlgStillImageOverlay::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgStillImageOverlay::reject);
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(clear, &QPushButton::clicked, this, [this] { OnClear(); });
  for (QRadioButton* radio : {automatic_, arbitrary_}) {
    // clicked comes from the user, not from setChecked, so Fill can set the buttons without
    // starting a preview.
    connect(radio, &QRadioButton::clicked, this, [this] {
      UpdatePositionControls();
      ApplyPreview();
    });
  }
  connect(enable_, &QCheckBox::clicked, this, [this] { ApplyPreview(); });
  xSpin_->OnClicked([this] { ApplyPreview(); });
  ySpin_->OnClicked([this] { ApplyPreview(); });
}

CDlgStillImageOverlay::~CDlgStillImageOverlay() = default;

// id must belong to a push button of this dialog, since the result is dereferenced unchecked.
QPushButton& CDlgStillImageOverlay::Button(int id) const {
  return *findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

int CDlgStillImageOverlay::DoModal() {
  OnInitDialog();
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CDlgStillImageOverlay::OnInitDialog() {
  log_.Info(L"overlay image dialog open");
  // Taken while the dialog still has the size its controls were placed for; the minimum size set
  // next may enlarge it.
  layout_.Start(size());
  SetUpMaskDialog(*this);
  SwallowEnterKeys(*this);
  // Installed after the swallowing filter, so these fields see Return first.
  for (QLineEdit* edit : {path_, x_, y_}) edit->installEventFilter(this);
  preview_.MoveInto(*previewArea_);
  if (settings_) {
    const RECT rect = settings_->GetOverlaySettingWindowRect();
    // An empty or inverted rectangle is ignored, and the dialog keeps the size it has.
    if (rect.right > rect.left && rect.bottom > rect.top) PlaceWindow(*this, rect);
  }
  layout_.Apply(size());
  preview_.FillArea();

  // Fills every control first, as there may be no range or no current overlay to replace the
  // defaults.
  Fill(DefaultParameters());
  if (range_) {
    if (const std::optional<RovaImageOverlayParam> current = overlays_.TakeCurrent(range_->in, range_->out)) {
      Fill(*current);
    }
  }
  // Fill causes no clicked signal, so the position fields are enabled or disabled here.
  UpdatePositionControls();
  // Has to precede ApplyPreview, which returns at once while this is false.
  started_ = true;
  ApplyPreview();
}

void CDlgStillImageOverlay::Fill(const RovaImageOverlayParam& param) {
  // The length is bounded by the array, so a path without a terminator is not read past its end.
  path_->setText(QString::fromWCharArray(
      param.filePath, static_cast<qsizetype>(wcsnlen(param.filePath, ROVA_IMAGE_OVERLAY_PATH_LENGTH))));
  (param.fit == 0 ? arbitrary_ : automatic_)->setChecked(true);
  // A position means something only in free placement, where fit is 0. With fit 1 and x 30 the
  // field shows 0.
  x_->setText(QString::number(param.fit == 0 ? param.x : 0));
  y_->setText(QString::number(param.fit == 0 ? param.y : 0));
  enable_->setChecked(param.enable != 0);
}

void CDlgStillImageOverlay::UpdatePositionControls() {
  const bool arbitrary = arbitrary_->isChecked();
  // The labels and spin buttons follow the fields, so the whole position row is greyed out under
  // automatic scaling.
  for (int id : {kXLabelId, kXId, kXSpinId, kYLabelId, kYId, kYSpinId}) {
    findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly)->setEnabled(arbitrary);
  }
}

RovaImageOverlayParam CDlgStillImageOverlay::Parameters() {
  RovaImageOverlayParam param{};
  const std::wstring path = path_->text().toStdWString();
  // A path that does not decode leaves filePath empty, so a half-typed name previews as no image.
  if (Decodes(path)) {
    std::wmemcpy(param.filePath, path.c_str(), path.size() + 1);
  }
  param.fit = automatic_->isChecked() ? 1 : 0;
  // Under automatic scaling x and y stay 0, whatever the disabled fields say.
  if (param.fit == 0) {
    const OverlayPosition position = PositionFromTexts(x_->text().toStdWString(), y_->text().toStdWString());
    param.x = position.x;
    param.y = position.y;
  }
  param.enable = enable_->isChecked() ? 1 : 0;
  return param;
}

void CDlgStillImageOverlay::ApplyPreview() {
  if (!started_ || !range_) return;
  overlays_.Apply(Parameters(), range_->in, range_->out);
  Redraw();
}

void CDlgStillImageOverlay::Redraw() {
  // Setting the player's mode again makes it draw the current frame anew.
  INT mode = 0;
  if (player_ && SUCCEEDED(player_->GetMode(&mode))) player_->SetMode(mode);
}

bool CDlgStillImageOverlay::Decodes(const std::wstring& path) {
  // Every preview step builds the parameters; decode each file only once.
  if (path != decodedPath_) {
    decodedPath_ = path;
    decodes_ = LoadsAsOverlayImage(path);
  }
  return decodes_;
}

// Tells the user what is wrong with the typed path. The callers here use it for the message and
// ignore the result.
bool CDlgStillImageOverlay::CheckPathText() {
  const std::wstring path = path_->text().toStdWString();
  // No path is a valid choice and means no overlay.
  if (path.empty()) return true;
  // Tested before decoding, so a path that is too long gets its own message.
  if (CheckOverlayPath(path) == OverlayPathCheck::TooLong) {
    log_.Error(L"overlay image path too long (%d characters)", static_cast<int>(path.size()));
    ShowError(kPathTooLong);
    return false;
  }
  if (!Decodes(path)) {
    log_.Error(L"failed to load overlay image %s", path.c_str());
    ShowError(kUnsupportedImage);
    return false;
  }
  return true;
}

void CDlgStillImageOverlay::ShowError(const std::wstring& text) {
  ShowCenteredMessageBox(platform::ui::HandleOf(this), text, LoadPlayerString(kStringError), MB_OK | MB_ICONERROR);
}

void CDlgStillImageOverlay::OnBrowse() {
  const std::optional<std::wstring> chosen =
      platform::ui::CurrentServices().files->OpenFile(platform::ui::HandleOf(this), L"", L"", kImageFilter);
  if (chosen) {
    log_.Info(L"select file");
    path_->setText(QString::fromStdWString(*chosen));
    // A file that fails the check stays in the field after the message; accept refuses it later.
    CheckPathText();
  }
  // Also runs when the file dialog was cancelled, with the path unchanged.
  ApplyPreview();
}

void CDlgStillImageOverlay::OnClear() {
  if (ShowCenteredMessageBox(platform::ui::HandleOf(this), LoadPlayerString(kStringClearQuestion),
                             LoadPlayerString(kStringConfirm), MB_YESNO | MB_ICONQUESTION) == IDYES) {
    log_.Info(L"clear overlay image");
    // Only the path is emptied; placement and the enable box keep their state. Without an image,
    // accept stores no overlay.
    path_->clear();
  }
  ApplyPreview();
}

bool CDlgStillImageOverlay::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  // The line edits alone get the handling below; other watched objects go to the base class.
  if (edit == nullptr) return QDialog::eventFilter(watched, event);
  const bool enter = event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
  if (event->type() == QEvent::FocusOut || enter) {
    // Return counts as leaving the field and coming back.
    if (edit == path_) CheckPathText();
    ApplyPreview();
    // Return is swallowed here, while FocusOut must go on to the line edit, which needs it to end
    // its own focus state.
    return enter;
  }
  return QDialog::eventFilter(watched, event);
}

void CDlgStillImageOverlay::keyPressEvent(QKeyEvent* event) {
  // QDialog would call reject on Escape. Accepting the key here keeps the dialog open, so a stray
  // press does not discard the settings.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CDlgStillImageOverlay::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends no drop event unless the drag is accepted here.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDlgStillImageOverlay::dropEvent(QDropEvent* event) {
  log_.Info(L"drop files");
  event->acceptProposedAction();
  // The first local file that decodes is taken and the rest are ignored. Dropping a text file and
  // then two images takes the first image, and the error appears only when none fits.
  for (const QUrl& url : event->mimeData()->urls()) {
    const std::wstring path = url.toLocalFile().toStdWString();
    if (url.isLocalFile() && Decodes(path)) {
      path_->setText(QString::fromStdWString(path));
      ApplyPreview();
      return;
    }
  }
  ShowError(kUnsupportedImage);
}

void CDlgStillImageOverlay::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Resize events can come before OnInitDialog has started the layout, when there is nothing to
  // arrange yet.
  if (!layout_.Started()) return;
  layout_.Apply(size());
  preview_.FillArea();
}

void CDlgStillImageOverlay::accept() {
  // Before the start and after closing, this neither stores anything nor closes the dialog.
  if (!started_) return;
  // A path the overlay cannot use is refused rather than stored cut or empty.
  const std::wstring path = path_->text().toStdWString();
  const OverlayPathCheck check = CheckOverlayPath(path);
  if (check == OverlayPathCheck::TooLong || (check == OverlayPathCheck::Usable && !Decodes(path))) {
    // Runs the same tests again to show the matching message; the dialog then stays open for a
    // correction.
    CheckPathText();
    return;
  }
  log_.Info(L"overlay image dialog ok");
  const RovaImageOverlayParam param = Parameters();
  if (range_) {
    // Without an image the range gets a null overlay, so position and enable flag are not kept
    // either.
    range_->overlay = param.filePath[0] != L'\0' ? std::make_shared<RovaImageOverlayParam>(param) : nullptr;
    // The thumbnail was made for the overlay just replaced, so it is dropped on every OK, even
    // when nothing changed.
    range_->overlayThumbnail.reset();
  }
  // Comes before the base class ends the dialog, so the preview has left it by then. The overlay
  // applied last is not restored on this path.
  Closing();
  QDialog::accept();
}

void CDlgStillImageOverlay::reject() {
  if (started_) {
    log_.Info(L"overlay image dialog cancelled");
    // The overlays must be back before Redraw, or the player would draw the frame with the
    // cancelled one.
    overlays_.Restore();
    Redraw();
    Closing();
  }
  QDialog::reject();
}

void CDlgStillImageOverlay::Closing() {
  // Cleared first, so a field losing focus while the dialog closes cannot apply a preview again,
  // and a second reject skips this work.
  started_ = false;
  preview_.GiveBack();
  if (settings_) {
    const RECT rect = WindowRectOf(*this);
    // A setting the document cannot take keeps its value before.
    (void)settings_->SetOverlaySettingWindowRect(&rect);
  }
}
