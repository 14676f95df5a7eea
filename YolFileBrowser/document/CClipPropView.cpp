/*
 * Turns the selected clips into an HTML page, shows it in the text browser and tells the frame
 * window that it has loaded. Initialize supplies the column table, product, settings and page
 * limit, which each build passes on in a context, so it belongs before the first page.
 * ShowClipInformation remembers the count and identity sum of the last page to spare needless
 * rebuilds. The context menu takes its entries from ContextMenuCommands and routes them to the
 * edit handlers.
 */
#include "YolFileBrowser/document/CClipPropView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTextFrame>
#include <ctime>

#include "YolFileBrowser/document/ClipInfoPage.h"
#include "common/text/TextTableRules.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdSelectAll = 57642;

// The page's background; its body element names the same colour.
const QColor kPageBackground(0x43, 0x43, 0x43);

SYSTEMTIME LocalToday() {
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  return platform::ToSystemTime(local, 0);
}

}  // namespace

CClipPropView::CClipPropView() : today(&LocalToday) {
  setObjectName(QStringLiteral("ClipPropView"));
  // The first setting keeps a click from navigating the pane itself, the second from handing the
  // link to the desktop's browser.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // The page's body names white text, which a text browser does not read:
  // the palette gives the same colours.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kPageBackground);
  colours.setColor(QPalette::Text, Qt::white);
  setPalette(colours);
}

void CClipPropView::Initialize(INT maxClipsPerPage, IYolColumnTable* columnTable, IYolProductBrowserSetting* product,
                               std::shared_ptr<CBrowserSetting> settings, QWidget* frame) {
  // The label column is 200 units at normal scale, so a horizontal scale of 1.5 gives 300. It is
  // worked out once here and reused for each page.
  labelWidth_ = static_cast<int>(200.0f * platform::ui::GetDpiScale(platform::ui::HandleOf(this)).x);
  maxClipsPerPage_ = maxClipsPerPage;
  columns_ = platform::ComPtr<IYolColumnTable>(columnTable);
  product_ = platform::ComPtr<IYolProductBrowserSetting>(product);
  settings_ = std::move(settings);
  frame_ = frame;
}

BOOL CClipPropView::ShowClipInformation(const ClipList& selected, BOOL force) {
  const INT count = static_cast<INT>(selected.size());
  // A negative limit is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number and let every clip through.
  const size_t shownCount = std::min<size_t>(selected.size(), static_cast<size_t>(std::max(maxClipsPerPage_, 0)));
  const ClipList shown(selected.begin(), selected.begin() + static_cast<std::ptrdiff_t>(shownCount));
  // Covers only the clips that fit the page, plus the full count. With a limit of 3, going from 5
  // to 6 selected clips still rebuilds, although the first three are the same.
  const std::uint32_t sum = ClipIdentitySum(shown, count);
  // InvalidatePage sets lastCount_ to -1, which no selection size equals, so this test then fails
  // and the page is built.
  if (!force && count == lastCount_ && sum == lastSum_) return TRUE;
  ClipInfoPageContext context{
      columns_.Get(), product_.Get(), settings_.get(), labelWidth_, static_cast<UINT>(std::max(maxClipsPerPage_, 0)),
      today};
  // The builder gets the whole selection, not the shortened list; the limit travels in the
  // context.
  page_ = BuildClipInformationPage(context, selected);
  setHtml(QString::fromUtf8(page_.data(), static_cast<qsizetype>(page_.size())));
  // Has to follow setHtml, which replaces the document's content and with it the tables this works
  // on.
  DropTableRules(*document()->rootFrame());
  // Recorded only after the page is in place, so the next call compares against what is really
  // shown.
  lastCount_ = count;
  lastSum_ = sum;
  if (frame_) platform::ui::PostMessage(platform::ui::HandleOf(frame_), WM_CLIP_INFO_PAGE_LOADED, 0, 0);
  return FALSE;
}

HRESULT CClipPropView::CreateInformationStream(std::string* body, const ClipList& clips) const {
  if (!body) return E_POINTER;
  ClipInfoPageContext context{
      columns_.Get(), product_.Get(), settings_.get(), labelWidth_, static_cast<UINT>(std::max(maxClipsPerPage_, 0)),
      today};
  *body = WriteClipInformation(context, clips);
  return S_OK;
}

QVariant CClipPropView::loadResource(int, const QUrl&) { return {}; }

std::vector<UINT> CClipPropView::ContextMenuCommands() const {
  if (textCursor().hasSelection()) return {kCmdCopy, kCmdSelectAll};
  return {kCmdSelectAll};
}

void CClipPropView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  for (const UINT command : ContextMenuCommands()) {
    if (command == kCmdCopy)
      QObject::connect(menu.addAction(QStringLiteral("&Copy")), &QAction::triggered, this, [this] { OnEditCopy(); });
    else
      QObject::connect(menu.addAction(QStringLiteral("Select &all")), &QAction::triggered, this,
                       [this] { OnEditSelectAll(); });
  }
  menu.exec(event->globalPos());
}
