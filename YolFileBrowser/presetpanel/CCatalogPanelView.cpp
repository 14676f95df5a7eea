/*
 * Keeps the panel's accordion in two flags, pluginActive_ and searchExpanded_: the header buttons
 * change them and LayoutSections places the sections from them. Work that can wait is posted back
 * to the panel and comes in through OnMessage, such as the refill of the condition list after the
 * finder closes. Presets go to the content window as raw pointers in posted messages, so inFlight_
 * holds a reference until a marker message returns. Queries and drops from dropTarget_ also arrive
 * through OnMessage.
 */
#include "YolFileBrowser/presetpanel/CCatalogPanelView.h"

#include <QHeaderView>

#include <QEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolTip>
#include <QTreeWidget>

#include "YolFileBrowser/finder/CFinderFrameView.h"
#include "YolFileBrowser/finder/FinderFilters.h"
#include "YolFileBrowser/presetpanel/PresetPanelMessages.h"
#include "YolFileBrowser/presetpanel/PresetPanelStrings.h"
#include "YolFileBrowser/presetpanel/PresetTreeIcons.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kPanelColour(67, 67, 67);
const QColor kTreeColour(110, 110, 110);
constexpr int kHeaderHeight = 24;
constexpr int kMargin = 4;
// The panel's own marker that a selection message has been handed on.
constexpr UINT kSelectionDeliveredMessage = WM_APP + 0x2013;

// Runs in the initializer list, before drivePresets_ dereferences volumeBindings, so a caller may
// leave that pointer null.
CatalogPanelParts WithBindings(CatalogPanelParts parts) {
  if (!parts.volumeBindings) parts.volumeBindings = std::make_shared<RegistryVolumeBindings>();
  return parts;
}

QPushButton* MakeHeader(QWidget* parent, UINT id, const QString& text) {
  auto* header = new QPushButton(text, parent);
  header->setObjectName(QString::number(id));
  header->setStyleSheet(QStringLiteral("text-align: left; color: white; background-color: rgb(67, 67, 67);"));
  return header;
}

}  // namespace

// The callback given to drivePresets_ looks up foreignQuestion_ at each call instead of copying
// it, so a question set later through SetForeignVolumeQuestion takes effect. While the function is
// empty, the answer is no.
CCatalogPanelView::CCatalogPanelView(CatalogPanelParts parts, QWidget* parent)
    : QWidget(parent),
      parts_(WithBindings(std::move(parts))),
      log_(parts_.log.Get()),
      builder_(parts_.log.Get()),
      drivePresets_(
          *parts_.volumeBindings,
          [this](const std::wstring& presetName) { return foreignQuestion_ && foreignQuestion_(presetName); },
          LocalTimeNow, parts_.log.Get()) {
  // MB_DEFBUTTON2 puts the default on No, so pressing Enter refuses; only an explicit Yes returns
  // true.
  foreignQuestion_ = [this](const std::wstring& presetName) {
    return ShowCenteredMessageBox(platform::ui::HandleOf(this), ForeignVolumeQuestionText(presetName),
                                  kForeignVolumeCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  };
  setAttribute(Qt::WA_StyledBackground);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kPanelColour);
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
  CreateControls();
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_CONDITION_LIST, 0, 0);
  dropTarget_.Register(this);
}

// Left to the QWidget base destructor, the trees would outlive itemSet_, because members are
// destroyed before the base class deletes its child widgets.
CCatalogPanelView::~CCatalogPanelView() {
  // The trees go before the item set that keeps their presets alive.
  delete presetTree_;
  delete pluginTree_;
}

void CCatalogPanelView::SetContentWindow(HWND content) {
  contentWindow_ = content;
  finder_->SetMessageWindows(mainWindow_, contentWindow_);
}

void CCatalogPanelView::SetMainWindow(HWND mainWindow) {
  mainWindow_ = mainWindow;
  finder_->SetMessageWindows(mainWindow_, contentWindow_);
}

// Also hooks the tree up: a tree that skips this call, as the plug-in tree does when the plug-in
// provides no stores, reports no selection and gives no tips or context menu.
void CCatalogPanelView::StyleTree(QTreeWidget* tree) {
  tree->setHeaderHidden(true);
  // A name wider than the panel scrolls, as in a tree control, rather than
  // being cut.
  tree->setTextElideMode(Qt::ElideNone);
  // The header sizes the column even while hidden. Fitted to the contents, the column can outgrow
  // the viewport, which brings up the horizontal scroll bar.
  tree->header()->setStretchLastSection(false);
  tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree->setIconSize(QSize(static_cast<int>(16.0f * scale_.x), static_cast<int>(16.0f * scale_.y)));
  QPalette colours = tree->palette();
  colours.setColor(QPalette::Base, kTreeColour);
  colours.setColor(QPalette::Text, Qt::white);
  // The selection stays as visible while the tree does not have the focus.
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  tree->setPalette(colours);
  // In whole numbers, a font height of 18 gives 18 * 5 / 4 = 22 pixels, while 13 gives 16 and is
  // raised to the minimum of 20.
  const int itemHeight = std::max(20, tree->fontMetrics().height() * 5 / 4);
  tree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(itemHeight));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Tool tip events go to the viewport, not to the tree itself, so eventFilter has to watch and
  // compare the viewport.
  tree->viewport()->installEventFilter(this);
  connect(tree, &QTreeWidget::currentItemChanged, this,
          [this, tree](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            OnSelectionChanged(tree, current, previous);
          });
  connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& position) {
    OpenContextMenu(tree, tree->itemAt(position), tree->viewport()->mapToGlobal(position));
  });
}

void CCatalogPanelView::CreateControls() {
  scale_ = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  icons_ = MakePresetTreeIcons(scale_);

  // The plug-in header and tree are created even without a plug-in and merely hidden, so layout,
  // event filter and destructor can use them without a null check.
  pluginHeader_ = MakeHeader(this, kPluginHeaderId, QStringLiteral("  Plugin preset"));
  pluginTree_ = new QTreeWidget(this);
  pluginTree_->setObjectName(QString::number(kPluginTreeId));
  presetHeader_ = MakeHeader(this, kPresetHeaderId, QStringLiteral("  Preset"));
  presetTree_ = new QTreeWidget(this);
  presetTree_->setObjectName(QString::number(kPresetTreeId));
  searchHeader_ = MakeHeader(this, kSearchHeaderId, QStringLiteral("  Search condition"));
  conditions_ = new QListWidget(this);
  conditions_->setObjectName(QString::number(kConditionListId));
  conditions_->setSortingEnabled(true);
  conditions_->setSelectionMode(QAbstractItemView::NoSelection);
  QPalette listColours = conditions_->palette();
  listColours.setColor(QPalette::Base, kTreeColour);
  listColours.setColor(QPalette::Text, Qt::white);
  conditions_->setPalette(listColours);

  StyleTree(presetTree_);
  if (parts_.withPlugin) {
    if (parts_.pluginName) pluginHeader_->setText(QString::fromStdWString(L"  " + *parts_.pluginName));
    if (parts_.pluginProvidesStores) StyleTree(pluginTree_);
  } else {
    pluginHeader_->hide();
  }
  pluginTree_->hide();
  pluginHeader_->setEnabled(parts_.pluginStores && !parts_.pluginStores->empty());

  connect(presetHeader_, &QPushButton::clicked, this, [this] { OnPresetHeader(); });
  connect(pluginHeader_, &QPushButton::clicked, this, [this] { OnPluginHeader(); });
  connect(searchHeader_, &QPushButton::clicked, this, [this] { OnSearchHeader(); });

  finder_ = new CFinderFrameView(this);
  finder_->setObjectName(QStringLiteral("FinderView"));
  finder_->SetContext(parts_.product.Get(), parts_.settings, parts_.columnTable.Get(), parts_.log.Get());
  finder_->CreateFinder();
  finder_->hide();
}

void CCatalogPanelView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutSections();
}

// Reads the flags, size and scale afresh at each call. A change of pluginActive_ or
// searchExpanded_ must be followed by one, or the old sections stay on screen.
void CCatalogPanelView::LayoutSections() {
  // The plug-in header works only while the frame lists a plug-in store.
  pluginHeader_->setEnabled(parts_.pluginStores && !parts_.pluginStores->empty());
  CatalogPanelLayoutInput input;
  input.withPlugins = parts_.withPlugin;
  input.pluginTreeActive = pluginActive_;
  input.searchExpanded = searchExpanded_;
  input.clientHeight = height();
  input.scale = scale_.y;
  input.headerHeight = static_cast<int>(static_cast<float>(kHeaderHeight) * scale_.y);
  const CatalogPanelPlaces places = LayoutCatalogPanel(input);

  // The margin applies on both sides: at scale 1.5 it is 6, so a panel 300 pixels wide leaves 288
  // for the sections.
  const int left = static_cast<int>(static_cast<float>(kMargin) * scale_.x);
  const int width = std::max(0, this->width() - 2 * left);
  const int h = input.headerHeight;
  if (places.pluginHeaderTop >= 0) pluginHeader_->setGeometry(left, places.pluginHeaderTop, width, h);
  presetHeader_->setGeometry(left, places.presetHeaderTop, width, h);
  QTreeWidget* shown = places.pluginTreeShown ? pluginTree_ : presetTree_;
  QTreeWidget* hidden = places.pluginTreeShown ? presetTree_ : pluginTree_;
  shown->setGeometry(left, places.treeTop, width, std::max(0, places.treeHeight));
  shown->show();
  hidden->hide();
  searchHeader_->setGeometry(left, places.searchHeaderTop, width, h);
  const QRect searchArea(left, places.searchAreaTop, width, std::max(0, places.searchAreaHeight));
  if (places.finderShown) {
    finder_->setGeometry(searchArea);
    finder_->raise();
    finder_->show();
    conditions_->hide();
  } else {
    conditions_->setGeometry(searchArea);
    conditions_->show();
    finder_->hide();
  }
  update();
}

// While the plug-in tree is up, a click only switches to the preset tree and closes the search;
// once the preset tree is up, each further click opens or closes the search.
void CCatalogPanelView::OnPresetHeader() {
  const bool wasExpanded = searchExpanded_;
  if (pluginActive_) {
    pluginActive_ = false;
    searchExpanded_ = false;
  } else {
    searchExpanded_ = !searchExpanded_;
  }
  // Both branches close a search that was open, so wasExpanded alone tells that the finder goes
  // away and the list has to show its conditions again.
  if (wasExpanded) platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_CONDITION_LIST, 0, 0);
  LayoutSections();
}

void CCatalogPanelView::OnPluginHeader() {
  const bool wasExpanded = searchExpanded_;
  if (pluginActive_) {
    searchExpanded_ = !searchExpanded_;
  } else {
    pluginActive_ = true;
    searchExpanded_ = false;
  }
  if (wasExpanded) platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_CONDITION_LIST, 0, 0);
  LayoutSections();
}

void CCatalogPanelView::OnSearchHeader() {
  const bool wasExpanded = searchExpanded_;
  searchExpanded_ = !searchExpanded_;
  if (wasExpanded) platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_CONDITION_LIST, 0, 0);
  LayoutSections();
}

// Blank texts are dropped before the count is taken, so a finder that gives only blanks still ends
// with the placeholder line and the list is never left empty.
void CCatalogPanelView::RebuildConditionList() {
  conditions_->clear();
  std::vector<std::wstring> texts;
  if (finder_ && finder_->BaseView()) texts = finder_->BaseView()->ConditionTexts();
  for (const std::wstring& text : texts)
    if (!text.empty()) conditions_->addItem(QString::fromStdWString(text));
  if (conditions_->count() == 0) conditions_->addItem(QString::fromStdWString(PresetPanelString(kStringNoCondition)));
}

void CCatalogPanelView::ApplyFinderCondition(IYolCatalogInfoCondition* conditions) {
  if (finder_ && finder_->BaseView()) finder_->BaseView()->LoadConditions(conditions);
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_UPDATE_CONDITION_LIST, 0, 0);
}

LRESULT CCatalogPanelView::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_UPDATE_CONDITION_LIST:
      RebuildConditionList();
      return 0;
    case kSelectionDeliveredMessage:
      // Markers come back in the order they were posted, so the front entry is the one whose
      // selection message went ahead of this marker.
      if (!inFlight_.empty()) inFlight_.pop_front();
      return 0;
    case WM_QUERY_CLIP_DRAGGING:
    case WM_QUERY_FOLDER_DROP:
      // Without a content window the answer is 0, which DecideOnEnter takes as a refusal of folder
      // drops.
      return contentWindow_ ? platform::ui::SendMessage(contentWindow_, message, 0, 0) : 0;
    case WM_DROPFILES:
      // The list belongs to the sender and lives only while this sent message is handled; a
      // handler that needs the paths later must copy them.
      if (dropHandler_ && wParam) dropHandler_(*reinterpret_cast<const DropFileList*>(wParam));
      return 0;
    default:
      return 0;
  }
}

// The posted message carries a bare pointer and no reference, so the preset goes into inFlight_
// before posting. Each entry needs exactly one marker behind its message: for quick selections A
// and B the queue holds A, marker, B, marker, and the first marker gives up A while B is still
// held.
void CCatalogPanelView::TellContentWindow(IYolCatalogInfo* preset) {
  if (!contentWindow_) return;
  log_.Info(L"PostMessage(WM_CATALOG_SELECT_CHANGED");
  inFlight_.emplace_back(preset);
  platform::ui::PostMessage(contentWindow_, WM_CATALOG_SELECT_CHANGED, reinterpret_cast<WPARAM>(preset), 0);
  platform::ui::PostMessage(platform::ui::HandleOf(this), kSelectionDeliveredMessage, 0, 0);
}

bool CCatalogPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::eventFilter(watched, event);
  for (QTreeWidget* tree : {presetTree_, pluginTree_}) {
    if (watched != tree->viewport()) continue;
    auto* help = static_cast<QHelpEvent*>(event);
    const std::optional<std::wstring> tip = TipFor(tree, tree->itemAt(help->pos()));
    // An absent or empty tip hides the one still showing from the item before; the event counts as
    // handled either way.
    if (tip && !tip->empty())
      QToolTip::showText(help->globalPos(), QString::fromStdWString(*tip), tree->viewport());
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
