#include "YolFileBrowser/mainframe/StatusPaneText.h"

#include "common/files/ByteSizeText.h"

namespace {

// Replaces the placeholders of a table string in order.
std::wstring Fill(std::wstring text, std::initializer_list<std::wstring> values) {
  std::size_t at = 0;
  for (const std::wstring& value : values) {
    at = text.find(L'%', at);
    if (at == std::wstring::npos) break;
    text.replace(at, 2, value);
    // Continues behind the inserted value, so a percent sign inside it is not taken for a
    // placeholder.
    at += value.size();
  }
  return text;
}

}  // namespace

std::wstring StatusPaneText(const StatusPaneFacts& facts) {
  if (!facts.searchFolderWarning.empty()) return facts.searchFolderWarning;
  if (!facts.backgroundTask.empty()) return facts.backgroundTask;
  const std::wstring clips = std::to_wstring(facts.clipCount);
  if (facts.selectedSizes.empty()) return Fill(L"%d clip(s) %s", {clips, facts.freeSpace});
  // Sizes 100, -1 and 50 add up to 150; a total of 0 is shown as "Unknown".
  LONGLONG total = 0;
  for (LONGLONG size : facts.selectedSizes)
    if (size != -1) total += size;
  const std::wstring size = total > 0 ? FormatByteSize(total) : L"Unknown";
  return Fill(L"%d clip(s) (%d clip(s) selected, total size: %s) %s",
              {clips, std::to_wstring(facts.selectedSizes.size()), size, facts.freeSpace});
}
