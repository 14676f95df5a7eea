#pragma once
// The tree-style property sheet of the options dialogs: a tree of pages on
// the left, built from the pages' titles, the current page with its caption
// on the right, OK and Cancel below. A title "Branch::Page" puts the page
// under that branch, at any depth ("A::B::Page"); a branch is the page of
// that title when there is one, else an item of its own that shows a text
// in place of a page. Branches appear in the order of their first page and
// are all expanded.
//
// The sheet never owns its pages: whoever made a page keeps it, and the
// sheet gives every page back (unparented) when it goes.

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <set>
#include <vector>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The tree's image for a node without one of its own, size pixels square:
// a sheet of paper with a few lines of text.
QIcon DefaultTreeImage(int size);

class CTreeOptionsSheet final : public QDialog {
 public:
  explicit CTreeOptionsSheet(const QString& caption, QWidget* parent = nullptr);
  ~CTreeOptionsSheet() override;

  void SetTreeWidth(int width);
  // The square size of the tree's images and the image items without an
  // icon of their own show.
  void SetDefaultImage(int size, const QIcon& image);
  void SetBranchText(const QString& text);
  // Appends a page titled "Branch::Page", "Branch::Sub::Page" or just "Page".
  void AddPage(QWidget* page, const QString& title);
  void SetPageIcon(QWidget* page, const QIcon& icon);
  void SetActivePage(QWidget* page);
  // Runs modally through the window layer's modal runner: IDOK or IDCANCEL.
  int DoModal();

  // OK: every page that was shown writes its values, then the sheet closes.
  void accept() override;

  QTreeWidget* Tree() const { return tree_; }
  // The page shown now; null while a branch item is selected.
  QWidget* ActivePage() const;
  const std::vector<QPointer<QWidget>>& Pages() const { return pages_; }

 private:
  QTreeWidgetItem* NodeItem(QTreeWidgetItem* parent, const QString& name, bool forPage);
  QTreeWidgetItem* ItemOf(QWidget* page) const;
  void OnCurrentItemChanged(QTreeWidgetItem* item);
  static void ApplyPage(QWidget& page);

  QTreeWidget* tree_;
  QLabel* caption_;
  QStackedWidget* stack_;
  QLabel* branchText_;
  QIcon defaultImage_;
  std::vector<QPointer<QWidget>> pages_;
  std::set<QWidget*> shownPages_;
};
