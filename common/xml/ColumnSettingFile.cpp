/*
 * Stores which columns a list shows, their widths and their order, where the sequence of the
 * entries in the file is itself the display order. Loading merges the file into the caller's table
 * and turns the sequence of shown entries into header indexes if it fits the table. Saving goes
 * the other way, sorting the columns by the header before writing them. Nothing is kept between
 * calls.
 */
#include "common/xml/ColumnSettingFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "common/xml/XmlDocFile.h"

namespace {

using tinyxml2::XMLElement;

constexpr const char* kRootElement = "reportColumnSetting";

// The integer the child's text starts with; none for a missing child, a text
// that does not start with a decimal integer or one beyond 32 bits.
std::optional<INT> LeadingInt(const XMLElement& parent, const char* name) {
  const XMLElement* child = parent.FirstChildElement(name);
  const char* text = child ? child->GetText() : nullptr;
  if (!text) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // "120px" gives 120 and "px" nothing; "3000000000" gives nothing either, rather than a clamped
  // value.
  if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<INT>(value);
}

// The pointer leads into the caller's vector and holds only while that is not resized.
COLUMN_SETTING_STATE* FindColumn(std::vector<COLUMN_SETTING_STATE>& columns, INT id) {
  const auto found =
      std::find_if(columns.begin(), columns.end(), [id](const COLUMN_SETTING_STATE& c) { return c.columnId == id; });
  return found == columns.end() ? nullptr : &*found;
}

// Applies the file's entries and returns the ids it lists as shown, in file order.
std::vector<INT> ApplyEntries(const XMLElement& root, const char* idElement,
                              std::vector<COLUMN_SETTING_STATE>& columns) {
  std::vector<INT> shownInFileOrder;
  for (const XMLElement* info = root.FirstChildElement("columnInfo"); info;
       info = info->NextSiblingElement("columnInfo")) {
    const std::optional<INT> id = LeadingInt(*info, idElement);
    COLUMN_SETTING_STATE* column = id ? FindColumn(columns, *id) : nullptr;
    if (!column) continue;
    // Without a readable flag the column keeps the table's one and is not listed as shown. If the
    // table shows it, the counts in HeaderOrderOf then differ and the file's order is dropped.
    if (const std::optional<INT> visible = LeadingInt(*info, "visible")) {
      column->shown = *visible;
      // An id listed twice is pushed twice, while the later entry's values stay in the table;
      // HeaderOrderOf refuses such a list.
      if (*visible != 0) shownInFileOrder.push_back(*id);
    }
    if (const std::optional<INT> width = LeadingInt(*info, "width")) column->width = *width;
  }
  return shownInFileOrder;
}

// The file's order as header item indexes, or nothing unless it names every
// shown column exactly once and nothing else: an order with gaps, repeats or
// hidden columns would put the header's items in a state the list cannot show.
std::vector<INT> HeaderOrderOf(const std::vector<INT>& shownInFileOrder, const std::vector<INT>& shownIds) {
  // Equal counts, every id known and no index twice together make the result a permutation. With
  // shownIds 10, 20, 30 and the file order 30, 10, 20 it is 2, 0, 1.
  if (shownInFileOrder.size() != shownIds.size()) return {};
  std::vector<INT> order;
  order.reserve(shownInFileOrder.size());
  for (const INT id : shownInFileOrder) {
    const auto item = std::find(shownIds.begin(), shownIds.end(), id);
    if (item == shownIds.end()) return {};
    const INT index = static_cast<INT>(item - shownIds.begin());
    if (std::find(order.begin(), order.end(), index) != order.end()) return {};
    order.push_back(index);
  }
  return order;
}

// columns with the shown ones moved to the front in display order.
std::vector<COLUMN_SETTING_STATE> InDisplayOrder(std::vector<COLUMN_SETTING_STATE> rest,
                                                 const std::vector<INT>& headerItemIds,
                                                 const std::vector<INT>& headerOrder) {
  // With columns 10, 20, 30, header items 10, 30 and the order 1, 0, the result is 30, 10, 20.
  std::vector<COLUMN_SETTING_STATE> ordered;
  ordered.reserve(rest.size());
  for (const INT item : headerOrder) {
    if (item < 0 || static_cast<size_t>(item) >= headerItemIds.size()) continue;
    const INT id = headerItemIds[static_cast<size_t>(item)];
    const auto found =
        std::find_if(rest.begin(), rest.end(), [id](const COLUMN_SETTING_STATE& c) { return c.columnId == id; });
    // A column already taken has left rest, so a repeated header item ends here and no column is
    // written twice.
    if (found == rest.end()) continue;
    // Copied before the erase, which invalidates found.
    ordered.push_back(*found);
    rest.erase(found);
  }
  ordered.insert(ordered.end(), rest.begin(), rest.end());
  return ordered;
}

}  // namespace

HRESULT LoadColumnSettingFile(IJovLogWriter* log, std::wstring_view path, const COLUMN_SETTING_FILE_KIND& kind,
                              std::vector<COLUMN_SETTING_STATE>& columns, std::vector<INT>& shownIds,
                              std::vector<INT>& headerOrder) {
  headerOrder.clear();
  std::vector<INT> shownInFileOrder;
  XmlDocumentHolder document;
  const HRESULT loaded = XmlDocLoadFromFile(log, document, path);
  if (SUCCEEDED(loaded)) {
    if (const XMLElement* root = document->FirstChildElement(kRootElement))
      shownInFileOrder = ApplyEntries(*root, kind.idElement, columns);
  }
  // Built from the flags after the merge, and also when the load failed, so the caller still gets
  // the table's own shown columns.
  shownIds.clear();
  for (const COLUMN_SETTING_STATE& column : columns) {
    if (column.shown != 0) shownIds.push_back(column.columnId);
  }
  headerOrder = HeaderOrderOf(shownInFileOrder, shownIds);
  return FAILED(loaded) ? loaded : S_OK;
}

HRESULT SaveColumnSettingFile(IJovLogWriter* log, std::wstring_view path, const COLUMN_SETTING_FILE_KIND& kind,
                              const std::vector<COLUMN_SETTING_STATE>& columns, const std::vector<INT>& headerItemIds,
                              const std::vector<INT>& headerOrder) {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  XMLElement* root = document->NewElement(kRootElement);
  root->SetAttribute("xmlns:fernhill", kind.namespaceUri);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  // Hidden columns are written too, so their widths survive. A column the table gains later is not
  // in the file; if it is shown by default, the next load falls back to table order.
  for (const COLUMN_SETTING_STATE& column : InDisplayOrder(columns, headerItemIds, headerOrder)) {
    XMLElement* info = root->InsertNewChildElement("columnInfo");
    info->InsertNewChildElement(kind.idElement)->SetText(column.columnId);
    info->InsertNewChildElement("visible")->SetText(column.shown);
    info->InsertNewChildElement("width")->SetText(column.width);
  }
  return XmlDocSaveToFile(log, document, path);
}
