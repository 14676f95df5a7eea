#pragma once
// Table-driven checks of option pages: what a control shows, and the exact
// keys and values a page writes on OK, compared as settings files; and the
// pages' screenshots.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OptionPagesFixture.h"
#include "common/ui/CPropPage.h"

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// A combo box's current text, "checked"/"unchecked" of a check box or radio
// button, or a line edit's text.
QString Shown(QWidget& page, unsigned id);
std::vector<QString> ItemTexts(QWidget& page, unsigned id);

class PageTableFixture : public OptionPagesFixture {
 protected:
  using Store = std::function<void(IJovPlayerSetting&)>;
  using MakePage = std::function<std::unique_ptr<CPropPage>()>;

  struct WriteCase {
    const char* name;
    std::set<INT> features;
    Store store;
    MakePage make;
    std::vector<std::pair<unsigned, QString>> shown;
    // What the page must have written: the same keys set by hand on the
    // stored values (with any getter the page reads to store a default).
    Store expected;
  };

  // For each case: stores, shows the page, checks what it shows, applies and
  // saves; then sets the expected keys by hand on a fresh file and asks the
  // two files to be byte-identical.
  void CheckWrites(const std::vector<WriteCase>& cases);
  // Each page made afresh at 480x360, shown and saved as the screenshot
  // "<name>.100" and "<name>.150" at those display scales.
  void SaveScreenshots(const std::vector<std::pair<MakePage, const char*>>& pages);
  std::string SavedBytes(const Store& store);
};
