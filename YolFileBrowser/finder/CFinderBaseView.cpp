/*
 * Builds the finder's items behind their headers, stacks them in a scrolled column and passes each
 * request to them in creation order. SetContext has to come before CreateItems, because the gates
 * read the product and the columns there and the items take their context when they are made. A
 * search needs ApplyControls before FilterClips, since the filters work on stored conditions and
 * not on what the controls show. Layout is skipped while the view is hidden and made up for when
 * it is shown.
 */
#include "YolFileBrowser/finder/CFinderBaseView.h"

#include <QPainter>

#include "YolFileBrowser/finder/CFinderAge.h"
#include "YolFileBrowser/finder/CFinderCmbSex.h"
#include "YolFileBrowser/finder/CFinderLabel.h"
#include "YolFileBrowser/finder/CFinderRecdate.h"
#include "YolFileBrowser/finder/CFinderRectime.h"
#include "YolFileBrowser/finder/CFinderSpecialLabel.h"
#include "YolFileBrowser/finder/CFinderText.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "YolFileBrowser/finder/FinderStrings.h"

namespace {

constexpr int kTopMargin = 10;
constexpr INT kFeatureMedical = 6;
constexpr INT kFeatureRecordDate = 7;
constexpr INT kFeatureRecordTime = 8;
constexpr INT kFeaturePath = 9;
constexpr INT kFeatureDepartment = 10;

}  // namespace

QPixmap FinderBoxPixmap(bool plus) {
  QPixmap box(9, 9);
  box.fill(QColor(67, 67, 67));
  QPainter painter(&box);
  painter.setPen(Qt::white);
  // A one-pixel outline of width 8 covers pixels 0 to 8, the whole 9 x 9 box. The strokes run from
  // 2 to 6 through the centre at 4, which leaves one free pixel to the outline on either side.
  painter.drawRect(0, 0, 8, 8);
  painter.drawLine(2, 4, 6, 4);
  if (plus) painter.drawLine(4, 2, 4, 6);
  return box;
}

CFinderBaseView::CFinderBaseView(QWidget* parent) : QScrollArea(parent), column_(new QWidget()) {
  setObjectName(QStringLiteral("FinderBaseView"));
  setFrameShape(QFrame::NoFrame);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(67, 67, 67));
  setPalette(colours);
  setAutoFillBackground(true);
  column_->setPalette(colours);
  column_->setAutoFillBackground(true);
  column_->resize(100, 100);
  // The column was made without a parent; from here the scroll area owns it. The area is not set
  // to resize its widget, so the column keeps the size LayoutItems gives it.
  setWidget(column_);
  // The viewport is a widget of its own and shows wherever the column does not reach, so it needs
  // the same colours.
  viewport()->setPalette(colours);
  viewport()->setBackgroundRole(QPalette::Window);
  viewport()->setAutoFillBackground(true);
}

void CFinderBaseView::SetContext(IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                                 IYolColumnTable* columns, FinderItemContext itemContext) {
  product_ = platform::ComPtr<IYolProductBrowserSetting>(product);
  settings_ = std::move(settings);
  columns_ = platform::ComPtr<IYolColumnTable>(columns);
  itemContext_ = std::move(itemContext);
  // Replaces whatever settings the given context carried, so that headers and items share one
  // settings object.
  itemContext_.settings = settings_;
}

void CFinderBaseView::CreateItems() {
  plus_ = std::make_shared<QPixmap>(FinderBoxPixmap(true));
  minus_ = std::make_shared<QPixmap>(FinderBoxPixmap(false));
  // Without a product no feature is enabled, and without a column table no column is valid, so a
  // missing one closes its gates instead of failing.
  auto feature = [this](INT id) { return product_ && product_->IsFeatureEnabled(id); };
  auto column = [this](INT id) { return columns_ && columns_->IsColumnValid(id); };
  auto caption = [this](INT id) {
    std::wstring text;
    // A caption that cannot be made stays empty.
    if (columns_) (void)columns_->GetCaption(id, &text);
    return text;
  };
  const FinderItemContext& context = itemContext_;
  // The order of these calls is the order of headers_, and so the order of filtering, saving,
  // condition texts and layout.
  if (column(kColumnFavoriteLabel))
    AddItem(new CFinderSpecialLabel(column_, caption(kColumnFavoriteLabel), 16384, context), false);
  if (column(kColumnColorLabel)) AddItem(new CFinderLabel(column_, caption(kColumnColorLabel), 16385, context), true);
  if (column(kColumnTitle)) AddItem(new CFinderTitle(column_, caption(kColumnTitle), 16386, context), true);
  if (feature(kFeatureRecordDate) && column(kColumnRecDate))
    AddItem(new CFinderRecdate(column_, caption(kColumnRecDate), 16387, context), true);
  // Depends on the feature alone: no column is asked, and the caption comes from the finder's own
  // strings.
  if (feature(kFeatureRecordTime))
    AddItem(new CFinderRectime(column_, FinderString(kStringRecordingTime), 16392, context), true);
  if (feature(kFeaturePath) && column(kColumnPath))
    AddItem(new CFinderPath(column_, caption(kColumnPath), 16388, context), true);
  if (column(kColumnComment)) AddItem(new CFinderComment(column_, caption(kColumnComment), 16389, context), true);
  // The items below are made only with the medical feature, so an item meant for every product has
  // to go above this line.
  if (!feature(kFeatureMedical)) return;
  if (column(kColumnPatientName))
    AddItem(new CFinderPatientName(column_, caption(kColumnPatientName), 16390, context), true);
  if (column(kColumnPatientID)) AddItem(new CFinderPatientID(column_, caption(kColumnPatientID), 16391, context), true);
  if (feature(kFeatureDepartment) && column(kColumnDepartment))
    AddItem(new CFinderDepartment(column_, caption(kColumnDepartment), 16393, context), true);
  if (column(kColumnSex)) AddItem(new CFinderCmbSex(column_, caption(kColumnSex), 16398, context), true);
  if (column(kColumnAge)) AddItem(new CFinderAge(column_, caption(kColumnAge), 16399, context), true);
}

void CFinderBaseView::AddItem(CFinderItemView* item, bool visible) {
  auto* header =
      new CCollapseFinderItem(column_, item, settings_, plus_, minus_, nextHeaderId_++, platform::ui::HandleOf(this));
  // The favourites header stays hidden: its item searches, clears, saves
  // and loads like the others but takes no room.
  header->setVisible(visible);
  headers_.push_back(header);
}

void CFinderBaseView::LayoutItems() {
  // Nothing is lost by leaving early, because showEvent lays the items out again.
  if (!isVisible()) return;
  int y = kTopMargin;
  int widest = 0;
  for (CCollapseFinderItem* header : headers_) {
    // Asks for the header's own hidden state, so a hidden favourites item adds nothing to y.
    if (header->isHidden()) continue;
    // Every item spans the visible column, never narrower than its controls need.
    CFinderItemView& item = header->ItemView();
    // With a viewport of 200 and a need of 260 the item gets 260 and the column scrolls sideways;
    // with a viewport of 300 it gets 300.
    const int width = std::max(viewport()->width(), item.minimumSizeHint().width());
    item.resize(width, item.height());
    // A strip of 20 over an item of 60 takes 80 expanded and 20 collapsed, so a first header at 10
    // puts the next one at 90 or at 30.
    const int height = header->HeaderHeight() + (header->IsCollapsed() ? 0 : item.height());
    header->setGeometry(0, y, width, height);
    header->update();
    y += height;
    widest = std::max(widest, width);
  }
  // The column's size sets the scroll range. With no visible header it is 0 wide and as high as
  // the top margin.
  column_->resize(widest, y);
  viewport()->update();
}

void CFinderBaseView::ApplyControls() {
  for (CCollapseFinderItem* header : headers_) header->Finder().ApplyControls();
}

void CFinderBaseView::ClearConditions() {
  for (CCollapseFinderItem* header : headers_) header->Finder().ClearCondition();
}

void CFinderBaseView::FilterClips(FinderClipList& clips) {
  // Each item sees only the clips the items before it kept. The results are dropped, so a failing
  // item does not stop the walk.
  for (CCollapseFinderItem* header : headers_) header->Finder().FilterClips(clips);
}

// The items fail only without a list, and then every one alike: nothing is
// saved or loaded.
void CFinderBaseView::SaveConditions(IYolCatalogInfoCondition* list) {
  for (CCollapseFinderItem* header : headers_) (void)header->Finder().SaveCondition(list);
}

void CFinderBaseView::LoadConditions(IYolCatalogInfoCondition* list) {
  for (CCollapseFinderItem* header : headers_) (void)header->Finder().LoadCondition(list);
}

std::vector<std::wstring> CFinderBaseView::ConditionTexts() {
  std::vector<std::wstring> texts;
  for (CCollapseFinderItem* header : headers_) {
    // Hidden items are asked as well. The age item renews its text when it filters, not when it
    // applies, so read the texts after FilterClips.
    std::wstring text = header->Finder().GetConditionText();
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

LRESULT CFinderBaseView::OnMessage(UINT message, WPARAM, LPARAM) {
  if (message == kFinderLayoutMessage) LayoutItems();
  return 0;
}

void CFinderBaseView::resizeEvent(QResizeEvent* event) {
  // A scroll area gets this event for its viewport, so a scroll bar that appears after a layout
  // leads back here and the items take the narrower width.
  QScrollArea::resizeEvent(event);
  LayoutItems();
}

void CFinderBaseView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // The items have their sizes by now, whatever the order of creation.
  LayoutItems();
}
