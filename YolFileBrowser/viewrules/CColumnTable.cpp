/*
 * Holds the column captions, aliases and visibility in memory, keyed by column id, and answers the
 * caption queries from that map. CreateColumnTable fills in the defaults, lets Load lay the file
 * over them and only then marks the table complete, which is what allows the destructor to save.
 * The caption getters take their text from ShownCaption, which prefers the alias, and hand it out
 * through ReturnText.
 */
#include "YolFileBrowser/viewrules/CColumnTable.h"

#include <utility>

#include "YolFileBrowser/viewrules/ColumnDefinition.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT kFeatureCountColumns = 0;
constexpr const wchar_t* kAscendingSuffix = L" (ascending order)";
constexpr const wchar_t* kDescendingSuffix = L" (descending order)";
constexpr const wchar_t* kNewestFirstSuffix = L" (most recent)";
constexpr const wchar_t* kOldestFirstSuffix = L" (oldest first)";
constexpr const wchar_t* kLabelSeparator = L" :  ";

// The columns that are shown only with feature 0.
bool NeedsFeature(INT id) {
  return id == kColumnChapter || id == kColumnMultiChannel || id == kColumnTagText || id == kColumnMovieFileCount;
}

// The surgeons, anesthesiologists and notes, numbered within their group.
bool IsNumbered(INT id) {
  // These are range tests, so they depend on the numeric order of the ids: a new id placed inside
  // one of the ranges counts as numbered too.
  return (id >= kColumnSurgeonName1 && id <= kColumnAnesthesiologist1) ||
         (id >= kColumnRemark1 && id <= kColumnRemark5) ||
         (id >= kColumnSurgeonName4 && id <= kColumnAnesthesiologist5);
}

bool IsDateColumn(INT id) { return id == kColumnRecDate || id == kColumnRegisterDate || id == kColumnDateOfBirth; }

template <typename Make>
[[nodiscard]] HRESULT ReturnText(std::wstring* text, Make make) noexcept {
  if (!text) return E_POINTER;
  return platform::GuardResult([&] {
    // The text is built aside and swapped in last, so an exception in make leaves the caller's
    // string as it was.
    std::wstring made = make();
    text->swap(made);
    return S_OK;
  });
}

}  // namespace

HRESULT CreateColumnTable(IJovLogWriter* log, IYolProductBrowserSetting* product, IYolColumnTable** table) {
  if (!product || !table) return E_POINTER;
  return platform::CreateComObject<CColumnTable>(
      table,
      [](CColumnTable& made) {
        // Must come before Load, which replaces only visibility and alias and relies on the
        // captions being there already.
        made.InitDefaultColumns();
        // A file that cannot be read leaves the default columns.
        (void)made.Load();
        // Not reached when a step above throws, so a half-made table is destroyed without saving.
        made.MarkComplete();
        return S_OK;
      },
      log, product);
}

std::wstring StripTrailingDigits(const std::wstring& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] >= L'0' && text[end - 1] <= L'9') --end;
  // Only the digits go: "Name 12" becomes "Name " with its blank, and digits inside the text stay.
  return text.substr(0, end);
}

CColumnTable::CColumnTable(IJovLogWriter* log, IYolProductBrowserSetting* product) : log_(log), product_(product) {}

CColumnTable::~CColumnTable() {
  // Save logs a file it cannot write; nothing is left to tell.
  if (complete_) (void)Save();
}

void CColumnTable::InitDefaultColumns() {
  // try_emplace leaves an existing entry alone, so a second call would not undo what the file
  // changed.
  for (const ColumnDefinition& column : kColumnDefinitions)
    columns_.try_emplace(column.id, COLUMN_STRING_INFO{column.shownByDefault, column.caption, std::wstring()});
}

BOOL CColumnTable::IsColumnValid(INT id) noexcept try {
  // Tested before the map, so a column that needs the feature stays hidden without it even if the
  // file says it is valid.
  if (NeedsFeature(id) && !product_->IsFeatureEnabled(kFeatureCountColumns)) return FALSE;
  const auto found = columns_.find(id);
  // An id without an entry counts as shown, although ShownCaption gives it an empty text.
  return found == columns_.end() || found->second.valid ? TRUE : FALSE;
} catch (...) {
  return FALSE;
}

std::wstring CColumnTable::ShownCaption(INT id) const {
  const auto found = columns_.find(id);
  if (found == columns_.end()) return std::wstring();
  const COLUMN_STRING_INFO& column = found->second;
  return column.aliasName.empty() ? column.caption : column.aliasName;
}

HRESULT CColumnTable::GetCaption(INT id, std::wstring* text) noexcept {
  return ReturnText(text, [&] { return ShownCaption(id); });
}

HRESULT CColumnTable::GetGroupCaption(INT id, std::wstring* text) noexcept {
  // The digits are cut from an alias as well, but only for numbered columns; an alias such as
  // "Room 2" on any other column stays whole.
  return ReturnText(text, [&] { return IsNumbered(id) ? StripTrailingDigits(ShownCaption(id)) : ShownCaption(id); });
}

HRESULT CColumnTable::GetLabelCaption(INT id, std::wstring* text) noexcept {
  return ReturnText(text, [&] {
    std::wstring caption = ShownCaption(id);
    if (!caption.empty()) caption += kLabelSeparator;
    return caption;
  });
}

HRESULT CColumnTable::SuffixedCaption(INT id, const wchar_t* suffix, const wchar_t* dateSuffix,
                                      std::wstring* text) const {
  return ReturnText(text, [&] {
    // Without this test an unknown id would return the bare suffix, because its caption is empty.
    if (!columns_.contains(id)) return std::wstring();
    return ShownCaption(id) + (IsDateColumn(id) ? dateSuffix : suffix);
  });
}

HRESULT CColumnTable::GetAscendingCaption(INT id, std::wstring* text) noexcept try {
  return SuffixedCaption(id, kAscendingSuffix, kOldestFirstSuffix, text);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CColumnTable::GetDescendingCaption(INT id, std::wstring* text) noexcept try {
  return SuffixedCaption(id, kDescendingSuffix, kNewestFirstSuffix, text);
} catch (...) {
  return platform::ResultOfCurrentException();
}
