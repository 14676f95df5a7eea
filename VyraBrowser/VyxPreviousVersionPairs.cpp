#include "VyraBrowser/VyxPreviousVersionPairs.h"

#include <algorithm>
#include <array>

#include "VyraBrowser/ProductDataFolder.h"

namespace {

struct NamePair {
  const wchar_t* oldName;
  const wchar_t* newName;
};

// The count constant and the rows must change together: too many rows do not compile, and too few
// leave pairs of null names.
constexpr std::array<NamePair, kPreviousVersionFolderCount> kFolders = {
    {{L"Catalog", L"Catalog"}, {L"ClipCache", L"ClipCache"}, {L"Still", L"Still"}}};

// The settings file was renamed; everything else kept its name.
constexpr std::array<NamePair, kPreviousVersionFileCount> kFiles = {{
    {L"Fernhill.xml", L"BrowserSettings.xml"},
    {L"Label.sqlite3", L"Label.sqlite3"},
    {L"ColumnTable.xml", L"ColumnTable.xml"},
    {L"ReportColumn.xml", L"ReportColumn.xml"},
    {L"CalendarReportColumn.xml", L"CalendarReportColumn.xml"},
    {L"HdxEdit.xml", L"HdxEdit.xml"},
}};

// Sizes count characters, and the strict comparison leaves room for the terminator: 259 characters
// fit a size of 260, 260 do not.
bool Fits(const std::wstring& path, DWORD size) { return path.size() < size; }

void CopyWithTerminator(const std::wstring& path, wchar_t* buffer) {
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = L'\0';
}

template <size_t N>
[[nodiscard]] HRESULT GetPair(const std::array<NamePair, N>& table, int index, const std::wstring& oldFolder,
                              const std::wstring& newFolder, wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath,
                              DWORD newPathSize) {
  if (index < 0 || static_cast<size_t>(index) >= N) return E_INVALIDARG;
  if (!oldPath || !newPath) return E_POINTER;
  const std::wstring oldText = AppendPath(oldFolder, table[index].oldName);
  const std::wstring newText = AppendPath(newFolder, table[index].newName);
  if (!Fits(oldText, oldPathSize) || !Fits(newText, newPathSize)) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
  CopyWithTerminator(oldText, oldPath);
  CopyWithTerminator(newText, newPath);
  return S_OK;
}

}  // namespace

HRESULT GetPreviousVersionFolderPair(int index, const std::wstring& oldFolder, const std::wstring& newFolder,
                                     wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath, DWORD newPathSize) {
  return GetPair(kFolders, index, oldFolder, newFolder, oldPath, oldPathSize, newPath, newPathSize);
}

HRESULT GetPreviousVersionFilePair(int index, const std::wstring& oldFolder, const std::wstring& newFolder,
                                   wchar_t* oldPath, DWORD oldPathSize, wchar_t* newPath, DWORD newPathSize) {
  return GetPair(kFiles, index, oldFolder, newFolder, oldPath, oldPathSize, newPath, newPathSize);
}
