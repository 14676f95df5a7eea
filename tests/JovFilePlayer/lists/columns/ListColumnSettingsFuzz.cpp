// Feeds the lists' column-file reader a bounded number of mutated files made
// from a valid one (every other one kept well-formed with other numbers,
// entries repeated or dropped; the rest cut, flipped and spliced), under the
// sanitizers: any crash or undefined behaviour fails the run, and so does a
// table whose ids or order changed, a visible flag other than 0 or 1, a
// visible-column list that is not the visible ids in table order, an order
// that is not a permutation of the visible columns, or a result that does
// not survive a save and a load. The same seed gives the same run.
//
//   ListColumnSettingsFuzz [iterations [seed]]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"
#include "support/XmlValueMutation.h"

namespace {

std::vector<LIST_COLUMN_INFO> Table() {
  return {{0, 1, 150, 148, 0}, {1, 1, 150, 149, 0}, {2, 1, 120, 150, 0}, {3, 1, 80, 120, 0}, {4, 1, 80, 121, 0}};
}

const std::string kTokens[] = {"<columnInfo>",
                               "</columnInfo>",
                               "<columnItem>",
                               "</columnItem>",
                               "<visible>1</visible>",
                               "<width>",
                               "</width>",
                               "<columnItem>4</columnItem>",
                               "<reportColumnSetting>",
                               "</reportColumnSetting>",
                               "<?xml version=\"1.0\"?>",
                               "<!-- x -->",
                               "<![CDATA[12]]>",
                               "&amp;",
                               "&#x41;",
                               "\xEF\xBB\xBF",
                               "\xC3\x28",
                               "<!DOCTYPE x [<!ENTITY a \"b\">]>",
                               "&a;"};

const std::string kNumbers[] = {"0",           "1",   "2",   "3",  "4",          "5",
                                "7",           "-1",  "999", "",   "2147483647", "2147483648",
                                "-2147483649", "1e3", "0x4", " 2", "abc",        "99999999999999999999"};

void Mutate(std::string& text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 10) {
      case 0:
        if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
      case 2:
      case 3:
        text.insert(at, kTokens[random() % std::size(kTokens)]);
        break;
      case 4:
      case 5:
        text.erase(at, random() % 24);
        break;
      case 6:
      case 7: {
        const std::size_t length = std::min<std::size_t>(random() % 200, text.size() - at);
        text.insert(at, text.substr(at, length));
        break;
      }
      default:
        text.resize(at);
        break;
    }
  }
}

// Empty when the table and the lists hold; otherwise what is wrong.
std::string Check(const std::vector<LIST_COLUMN_INFO>& table, const std::vector<INT>& visibleIds,
                  const std::vector<INT>& order) {
  const std::vector<LIST_COLUMN_INFO> defaults = Table();
  std::vector<INT> visible;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].id != defaults[i].id || table[i].captionId != defaults[i].captionId) return "a record moved";
    if (table[i].visible != 0 && table[i].visible != 1) return "a visible flag other than 0 or 1";
    if (table[i].visible) visible.push_back(table[i].id);
  }
  if (visibleIds != visible) return "the visible-column list is not the visible ids in table order";
  if (order.empty()) return {};
  std::vector<INT> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i] != static_cast<INT>(i) || sorted.size() != visible.size()) return "an order that is no permutation";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  TemporaryFolder folder;
  const std::filesystem::path file = folder.File("InOutListColumn.xml");
  const std::wstring path = platform::WideFromPath(file);

  std::vector<LIST_COLUMN_INFO> seedTable = Table();
  seedTable[1].visible = 0;
  seedTable[3].width = 91;
  if (FAILED(SaveColumnSettings(nullptr, path, kInOutListColumnNamespace, seedTable, {0, 2, 3, 4}, {2, 0, 3, 1})))
    return 1;
  const std::string seedFile = ReadWholeFile(file.string());

  std::mt19937 random(seed);
  long unreadable = 0;
  for (long i = 0; i < iterations; ++i) {
    std::string text = seedFile;
    if (i % 2)
      MutateXmlValues(text, random, "columnInfo", kNumbers);
    else
      Mutate(text, random);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    std::vector<LIST_COLUMN_INFO> table = Table();
    std::vector<INT> visibleIds, order;
    if (FAILED(LoadColumnSettings(nullptr, path, table, visibleIds, order))) ++unreadable;
    std::string fault = Check(table, visibleIds, order);
    if (fault.empty() && i % 8 == 0 && !visibleIds.empty()) {
      std::vector<INT> displayOrder = order;
      if (displayOrder.empty())
        for (std::size_t k = 0; k < visibleIds.size(); ++k) displayOrder.push_back(static_cast<INT>(k));
      std::vector<LIST_COLUMN_INFO> again = Table();
      std::vector<INT> againIds, againOrder;
      if (FAILED(SaveColumnSettings(nullptr, path, kInOutListColumnNamespace, table, visibleIds, displayOrder)) ||
          FAILED(LoadColumnSettings(nullptr, path, again, againIds, againOrder)))
        fault = "the save or its load failed";
      for (std::size_t k = 0; fault.empty() && k < table.size(); ++k)
        if (again[k].visible != table[k].visible || again[k].width != table[k].width) fault = "a column was lost";
      if (fault.empty() && (againIds != visibleIds || againOrder != displayOrder)) fault = "the order was lost";
    }
    if (!fault.empty()) {
      std::fprintf(stderr, "fault at file %ld of seed %u: %s\n", i, seed, fault.c_str());
      return 1;
    }
  }
  std::printf("%ld files, %ld unreadable\n", iterations, unreadable);
  return 0;
}
