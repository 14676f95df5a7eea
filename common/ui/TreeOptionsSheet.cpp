/*
 * Builds a tree from the page titles and keeps tree, caption and page stack in step. Selection by
 * the user or by SetActivePage goes through the tree's current item, whose change switches the
 * stack and records the page as shown. OK then sends an apply event to the recorded pages. Pages
 * are held by QPointer, so one its maker has deleted is passed over, and those left are detached
 * before the sheet's own children are destroyed.
 */
#include "common/ui/TreeOptionsSheet.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStackedWidget>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "YolPropPageApply.h"
#include "platform/ui/Services.h"
#include "platform/win/Types.h"

namespace {

constexpr int kPageRole = Qt::UserRole;
const QString kBranchSeparator = QStringLiteral("::");

// Null for a null item and for a branch, whose data is not set. The cast relies on AddPage storing
// nothing but widgets under this role.
QWidget* PageOf(const QTreeWidgetItem* item) {
  return item ? static_cast<QWidget*>(item->data(0, kPageRole).value<QObject*>()) : nullptr;
}

}  // namespace

QIcon DefaultTreeImage(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  // The drawing below uses a 16 by 16 grid, so size 32 doubles every coordinate and the pen width
  // with it.
  const double unit = size / 16.0;
  painter.scale(unit, unit);
  painter.setPen(QPen(QColor(80, 80, 80), 1.0));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(3.5, 1.5, 9, 13));
  painter.setPen(QPen(QColor(40, 90, 170), 1.0));
  // Four lines, at y = 4.5, 7, 9.5 and 12.
  for (double y = 4.5; y < 13; y += 2.5) painter.drawLine(QPointF(5.5, y), QPointF(10.5, y));
  return QIcon(picture);
}

CTreeOptionsSheet::CTreeOptionsSheet(const QString& caption, QWidget* parent)
    : QDialog(parent),
      tree_(new QTreeWidget(this)),
      caption_(new QLabel(this)),
      stack_(new QStackedWidget(this)),
      branchText_(new QLabel(this)) {
  setWindowTitle(caption);
  setSizeGripEnabled(true);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  QFont captionFont = caption_->font();
  captionFont.setBold(true);
  caption_->setFont(captionFont);
  branchText_->setAlignment(Qt::AlignCenter);
  // As the first widget in the stack it is the current one until a page is selected.
  stack_->addWidget(branchText_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* pageSide = new QVBoxLayout;
  pageSide->addWidget(caption_);
  pageSide->addWidget(stack_, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(tree_);
  body->addLayout(pageSide, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &CTreeOptionsSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CTreeOptionsSheet::reject);
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnCurrentItemChanged(item); });
}

// Taking a page out of the stack does not change its parent; only setParent(nullptr) keeps it from
// being deleted together with the stack.
CTreeOptionsSheet::~CTreeOptionsSheet() {
  for (const QPointer<QWidget>& page : pages_) {
    if (!page) continue;
    stack_->removeWidget(page);
    page->hide();
    page->setParent(nullptr);
  }
}

void CTreeOptionsSheet::SetTreeWidth(int width) { tree_->setFixedWidth(width); }

// A node takes the default image when NodeItem makes it, so the image has to be set before
// AddPage; the icon size applies to existing nodes too.
void CTreeOptionsSheet::SetDefaultImage(int size, const QIcon& image) {
  tree_->setIconSize(QSize(size, size));
  defaultImage_ = image;
}

void CTreeOptionsSheet::SetBranchText(const QString& text) { branchText_->setText(text); }

void CTreeOptionsSheet::AddPage(QWidget* page, const QString& title) {
  const QStringList parts = title.split(kBranchSeparator);
  QTreeWidgetItem* parent = nullptr;
  // All parts but the last are branches: "A::B::Page" finds or makes A, then B below it, and the
  // page's item goes under B. A plain "Page" skips the loop and lands at the top level.
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) parent = NodeItem(parent, parts[i], false);
  QTreeWidgetItem* item = NodeItem(parent, parts.back(), true);
  // Must come before SetActivePage below, which finds the item by this data.
  item->setData(0, kPageRole, QVariant::fromValue<QObject*>(page));
  stack_->addWidget(page);
  pages_.emplace_back(page);
  tree_->expandAll();
  // The first page is selected at once, so it counts as shown and is applied on OK even if the
  // user only visits others.
  if (pages_.size() == 1) SetActivePage(page);
}

void CTreeOptionsSheet::SetPageIcon(QWidget* page, const QIcon& icon) {
  if (QTreeWidgetItem* item = ItemOf(page)) item->setIcon(0, icon);
}

void CTreeOptionsSheet::SetActivePage(QWidget* page) {
  if (QTreeWidgetItem* item = ItemOf(page)) tree_->setCurrentItem(item);
}

int CTreeOptionsSheet::DoModal() {
  // Any result other than Accepted, such as closing the window, counts as Cancel.
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CTreeOptionsSheet::accept() {
  for (const QPointer<QWidget>& page : pages_) {
    if (page && shownPages_.contains(page.data())) ApplyPage(*page);
  }
  QDialog::accept();
}

QWidget* CTreeOptionsSheet::ActivePage() const {
  QWidget* current = stack_->currentWidget();
  return current == branchText_ ? nullptr : current;
}

QTreeWidgetItem* CTreeOptionsSheet::NodeItem(QTreeWidgetItem* parent, const QString& name, bool forPage) {
  // A page takes over the branch its earlier sub-pages made; a branch reuses
  // the node of that name, a page's or a branch's.
  const int count = parent ? parent->childCount() : tree_->topLevelItemCount();
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* item = parent ? parent->child(i) : tree_->topLevelItem(i);
    // A page "A" added after "A::X" takes over the branch A, but a second page titled "A" gets a
    // node of its own, as the first already holds a page.
    if (item->text(0) == name && !(forPage && PageOf(item))) return item;
  }
  auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
  node->setText(0, name);
  node->setIcon(0, defaultImage_);
  return node;
}

// Searches the whole tree; for a page that was not added the result is null, and SetPageIcon and
// SetActivePage then do nothing.
QTreeWidgetItem* CTreeOptionsSheet::ItemOf(QWidget* page) const {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (PageOf(*it) == page) return *it;
  }
  return nullptr;
}

void CTreeOptionsSheet::OnCurrentItemChanged(QTreeWidgetItem* item) {
  QWidget* page = PageOf(item);
  // Covers a branch and also a null item, when the tree has no current item; the caption is then
  // emptied.
  if (!page) {
    caption_->setText(item ? item->text(0) : QString());
    stack_->setCurrentWidget(branchText_);
    return;
  }
  caption_->setText(item->text(0));
  // Stays recorded after the user moves on, so accept applies each page visited and not just the
  // last.
  shownPages_.insert(page);
  stack_->setCurrentWidget(page);
}

void CTreeOptionsSheet::ApplyPage(QWidget& page) {
  QEvent apply(static_cast<QEvent::Type>(YOL_PROP_PAGE_APPLY_EVENT));
  // sendEvent returns after the page has handled the event, so the event can live on the stack and
  // the values are written before accept closes the sheet.
  QCoreApplication::sendEvent(&page, &apply);
}
