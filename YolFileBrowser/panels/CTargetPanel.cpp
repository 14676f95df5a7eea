/*
 * Builds the clip operation panel, routes its clicks and places its widgets. OnInitDialogBar makes
 * the buttons; clicks then go to OnCommand, which posts to the content window or starts the live
 * player, or to OnCustomButton. Moves are not made on the spot: a resize or visibility change
 * posts WM_LAYOUT_TARGET_BUTTONS, and LayOutButtons measures the widgets, has LayOutTargetPanel
 * compute places and applies them by index. hidden_ and livePlayer_, refreshed by
 * UpdateButtonVisibility, feed both the layout and the enabled states.
 */
#include "YolFileBrowser/panels/CTargetPanel.h"

#include <QApplication>
#include <QPainter>
#include <QResizeEvent>

#include "YolFileBrowser/panels/CCustomButtonFiles.h"
#include "YolFileBrowser/panels/CCustomButtonLaunch.h"
#include "YolFileBrowser/panels/CCustomButtonParser.h"
#include "YolFileBrowser/panels/CTargetPanelLayout.h"
#include "YolFileBrowser/panels/CTargetPanelLivePlayer.h"
#include "YolFileBrowser/presetpanel/CDropTargetButton.h"
#include "YolFileBrowser/presetpanel/CLogoButton.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "common/ui/DialogUnits.h"
#include "platform/text/Utf.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kPanelBackground(67, 67, 67);

struct OperationRow {
  UINT id;
  UINT captionId;
  const char* caption;
  UINT normal;
  UINT hover;
  UINT pushed;
  UINT disabled;
  // Posted to the content window on a click; 0 for the live button.
  UINT message;
  const char* tooltip;
};

// Row order becomes the order of operations_ and so the stacking order of standard_. The four
// picture numbers stand as normal, hover, pushed, disabled: the player's 420, 421, 422, 419 gives
// 419 as its disabled picture.
constexpr OperationRow kOperations[] = {
    {kTargetButtonPlayer, 1156, "Player", 420, 421, 422, 419, 41000, "Open the clip in the player"},
    {kTargetButtonCopy, 1195, "Copy", 412, 413, 414, 411, 40975, "Copy the clips to the specified folder"},
    {kTargetButtonConvert, 1198, "Convert", 646, 647, 648, 645, 40976, "Converts the clip to a different file format"},
    {kTargetButtonDelete, 1196, "Delete", 416, 417, 418, 415, 40984, "Remove the clips from the disc"},
    {kTargetButtonDvdVideo, 1216, "DVD-Video", 652, 653, 654, 651, 40995, "Create a DVD video"},
    {kTargetButtonLive, 1218, "Live", 725, 734, 735, 724, 0, "Starts the live player"},
};

// Null for an id without a row; OnCommand drops such a command.
const OperationRow* RowOf(UINT id) {
  for (const OperationRow& row : kOperations) {
    if (row.id == id) return &row;
  }
  return nullptr;
}

// A null widget counts as 0 x 0, which is how the layout is told that a button has no caption.
TargetLayoutItem ItemOf(const QWidget* button, const QLabel* caption, bool hidden) {
  TargetLayoutItem item;
  item.button = button ? button->size() : QSize(0, 0);
  item.caption = caption ? caption->size() : QSize(0, 0);
  item.hidden = hidden;
  return item;
}

// Accepts null, so a button without caption and an absent logo need no special case. A widget
// being hidden keeps its old position, as its computed place means nothing.
void Place(QWidget* widget, bool visible, QPoint where) {
  if (!widget) return;
  if (visible) widget->move(where);
  widget->setVisible(visible);
  widget->update();
}

}  // namespace

CTargetPanel::CTargetPanel(std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                           std::filesystem::path programFolder)
    : settings_(std::move(settings)), log_(log), programFolder_(std::move(programFolder)) {
  // Qt then does not clear the background before painting, so paintEvent has to fill the whole
  // rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CTargetPanel::~CTargetPanel() = default;

// The order counts. CreateCustomButtons copies the caption size of the first operation, so the
// operation buttons come first; CreateLogoButton appends to bottom_ after the live button, which
// puts the logo lowest.
BOOL CTargetPanel::OnInitDialogBar() {
  setFixedWidth(DialogUnitsToPixels(*this, 64, 338).width());
  // Not meant to be seen: LayOutButtons reads its height as the unit of the gaps.
  spacing_ = MakeCaption(QStringLiteral("Dummy"), QStringLiteral("1219"));
  spacing_->setFixedSize(DialogUnitsToPixels(*this, 50, 8));
  spacing_->hide();
  CreateOperationButtons();
  UpdateButtonVisibility();
  CreateCustomButtons();
  CreateLogoButton();
  return TRUE;
}

// The panel is the label's parent and deletes it; the lists that hold captions keep plain
// pointers.
QLabel* CTargetPanel::MakeCaption(const QString& text, const QString& name) {
  auto* caption = new QLabel(text, this);
  caption->setObjectName(name);
  caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  caption->setStyleSheet(QStringLiteral("color: white"));
  caption->setFixedSize(DialogUnitsToPixels(*this, 50, 8));
  return caption;
}

void CTargetPanel::CreateOperationButtons() {
  for (const OperationRow& row : kOperations) {
    auto* button = new CDropTargetButton(row.id, this);
    button->setObjectName(QString::number(row.id));
    button->setToolTip(QString::fromUtf8(row.tooltip));
    // The live player takes no clips: drops on its button are refused.
    if (row.id == kTargetButtonLive) button->setAcceptDrops(false);
    // Missing pictures are only logged; the button is still connected and listed.
    if (!button->LoadBitmaps(row.normal, row.hover, row.pushed, 0, row.disabled))
      log_.Warn(L"operation button %d has no pictures", static_cast<int>(row.id));
    QObject::connect(button, &QAbstractButton::clicked, this, [this, id = row.id] { OnCommand(id); });
    QLabel* caption = MakeCaption(QString::fromUtf8(row.caption), QString::number(row.captionId));
    operations_.push_back({row.id, button, caption});
  }
  // standard_ and bottom_ hold copies of the entries, pointing at the same widgets as operations_.
  for (const Operation& operation : operations_) {
    if (operation.id == kTargetButtonLive) {
      bottom_.push_back(operation);
    } else {
      standard_.push_back(operation);
    }
  }
}

// definitions gathers the buttons of all files, and entry n of custom_ belongs to definitions[n].
// Starting at custom_.size() handles just the new ones: if the first file gives three buttons and
// the second two, the second pass runs n = 3 and 4 with ids 5635 and 5636.
void CTargetPanel::CreateCustomButtons() {
  const CCustomButtonParser parser(programFolder_, log_.Get());
  CustomButtonList definitions;
  for (const std::filesystem::path& file : FindCustomButtonFiles(programFolder_)) {
    // A refused or unreadable file is skipped and the remaining files are still read.
    if (!IsTrustedCustomButtonFile(file, programFolder_)) {
      log_.Error(L"custom button file refused : %s", platform::Utf8ToWide(file.string()).c_str());
      continue;
    }
    if (FAILED(parser.ParseFile(platform::Utf8ToWide(file.string()).c_str(), definitions))) continue;
    for (std::size_t n = custom_.size(); n < definitions.size(); ++n) {
      ICustomButtonInfo& info = *definitions[n];
      const UINT id = kFirstCustomButtonId + static_cast<UINT>(n);
      auto* button = new CBmpButton(this);
      button->setObjectName(QString::number(id));
      button->setFocusPolicy(Qt::TabFocus);
      // Each picture is checked on its own, since an accepted button file may name a path
      // anywhere. A refused one is passed on as null; an accepted one is the same pointer that
      // info returned.
      const auto trusted = [this](LPCWSTR path) -> LPCWSTR {
        return path && IsTrustedCustomButtonFile(platform::WideToUtf8(path), programFolder_) ? path : nullptr;
      };
      // On failure the button shrinks to nothing but is still added, so that custom_ and
      // definitions keep the same indices.
      if (!button->LoadBitmapsFromFiles(trusted(info.GetNormalImage()), trusted(info.GetSelectImage()),
                                        trusted(info.GetOverImage()), trusted(info.GetDisableImage())))
        button->setFixedSize(0, 0);
      if (const LPCWSTR comment = info.GetComment()) button->setToolTip(QString::fromStdWString(comment));
      QLabel* caption = nullptr;
      if (const LPCWSTR title = info.GetTitle()) {
        caption = MakeCaption(QString::fromStdWString(title), QString::number(id) + QStringLiteral(" caption"));
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (!operations_.empty()) caption->setFixedSize(operations_.front().caption->size());
      }
      custom_.push_back({definitions[n], button, caption});
      // Captures the index, not a reference: custom_ may move its elements as it grows, while n
      // stays right because entries are only appended.
      QObject::connect(button, &QAbstractButton::clicked, this, [this, n] { OnCustomButton(custom_[n]); });
    }
  }
}

void CTargetPanel::CreateLogoButton() {
  auto* logo = new CLogoButton(this);
  logo->setObjectName(QString::number(kTargetLogoButtonId));
  // Without a loaded logo, logo_ stays null and bottom_ gets no entry, so the layout reserves no
  // place for it.
  if (FAILED(logo->LoadLogoFrom(programFolder_))) {
    delete logo;
    return;
  }
  logo_ = logo;
  // The entry only marks the logo's place in the stack. Its button is null, so code that walks
  // bottom_ must test the id and use logo_ instead.
  bottom_.push_back({kTargetLogoButtonId, nullptr, nullptr});
}

void CTargetPanel::UpdateButtonVisibility() {
  // An empty result leaves a path found earlier in place, so the player then still counts as
  // found.
  if (std::wstring found = FindLivePlayer(); !found.empty()) livePlayer_ = std::move(found);
  hidden_ = HiddenTargetButtons(*settings_, !livePlayer_.empty());
  PostLayout();
}

// Without a selection callback the default state is used. The two fields set next belong to the
// panel and overwrite whatever the callback gave. Only operations_ is walked, where each button is
// non-null; user-defined buttons are not touched.
void CTargetPanel::UpdateControlStates() {
  TargetButtonState state = content_.selection ? content_.selection() : TargetButtonState{};
  state.hasContentWnd = content_.window != nullptr;
  state.livePlayerFound = !livePlayer_.empty();
  for (const Operation& operation : operations_)
    operation.button->setEnabled(IsTargetButtonEnabled(operation.id, state, hidden_));
}

CDropTargetButton* CTargetPanel::OperationButton(UINT id) const {
  for (const Operation& operation : operations_) {
    if (operation.id == id) return operation.button;
  }
  return nullptr;
}

void CTargetPanel::OnCommand(UINT id) {
  // Handled before the table lookup because the live row has message 0 and nothing to post.
  if (id == kTargetButtonLive) {
    OnBnClickedButtonLive();
    return;
  }
  const OperationRow* row = RowOf(id);
  if (row && content_.window) platform::ui::PostMessage(content_.window, row->message, 0, 0);
}

// A start that fails is logged there.
void CTargetPanel::OnBnClickedButtonLive() { (void)StartLivePlayer(livePlayer_, log_.Get()); }

// Override cursors stack in Qt, so each set needs its restore; a return added between the two
// would leave the wait cursor on. A button without target gives S_FALSE and is not logged as an
// error.
void CTargetPanel::OnCustomButton(const CustomButton& button) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (const HRESULT ran = RunCustomButtonTarget(*button.info, programFolder_, log_.Get()); FAILED(ran))
    log_.Error(L"custom button target not run : 0x%08x", static_cast<unsigned>(ran));
  QApplication::restoreOverrideCursor();
}

LRESULT CTargetPanel::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_LAYOUT_TARGET_BUTTONS) {
    LayOutButtons();
  } else if (message == WM_COMMAND) {
    // The low word of WM_COMMAND's wParam is the control id; the high word carries the
    // notification code and is cut off.
    OnCommand(static_cast<UINT>(wParam & 0xFFFF));
  }
  return 0;
}

void CTargetPanel::resizeEvent(QResizeEvent* event) {
  CInitDialogBar::resizeEvent(event);
  PostLayout();
}

void CTargetPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kPanelBackground);
}

void CTargetPanel::PostLayout() {
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_LAYOUT_TARGET_BUTTONS, 0, 0);
}

// Fills one item per button in the order of standard_, custom_ and bottom_. The loops at the end
// use the same indices, so the lists must not change in between and the layout must hold one place
// per item.
void CTargetPanel::LayOutButtons() {
  TargetLayoutInput input;
  input.client = size();
  input.scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this)).y;
  // spacing_ is null until OnInitDialogBar has run, and a layout message may come before that.
  input.spacing = spacing_ ? spacing_->height() : 0;
  for (const Operation& operation : standard_)
    input.standard.push_back(ItemOf(operation.button, operation.caption, hidden_.contains(operation.id)));
  for (const CustomButton& button : custom_) {
    TargetLayoutItem item = ItemOf(button.button, button.caption, false);
    item.layout = button.info->GetLayout();
    item.topOffset = button.info->GetTopOffset();
    input.custom.push_back(item);
  }
  for (const Operation& operation : bottom_) {
    const bool isLogo = operation.id == kTargetLogoButtonId;
    input.bottom.push_back(isLogo ? ItemOf(logo_, nullptr, false)
                                  : ItemOf(operation.button, operation.caption, hidden_.contains(operation.id)));
  }
  const TargetLayout layout = LayOutTargetPanel(input);
  // A caption is shown only along with its button, even if the layout marks the caption alone as
  // visible.
  const auto apply = [](QWidget* button, QLabel* caption, const TargetLayoutPlace& place) {
    Place(button, place.visible, place.button);
    Place(caption, place.visible && place.captionVisible, place.caption);
  };
  for (std::size_t i = 0; i < standard_.size(); ++i)
    apply(standard_[i].button, standard_[i].caption, layout.standard[i]);
  for (std::size_t i = 0; i < custom_.size(); ++i) apply(custom_[i].button, custom_[i].caption, layout.custom[i]);
  for (std::size_t i = 0; i < bottom_.size(); ++i) {
    if (bottom_[i].id == kTargetLogoButtonId) {
      apply(logo_, nullptr, layout.bottom[i]);
    } else {
      apply(bottom_[i].button, bottom_[i].caption, layout.bottom[i]);
    }
  }
}
