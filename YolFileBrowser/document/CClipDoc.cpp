/*
 * Holds the clip list and answers questions about the selection, which is a sorted set of indexes
 * into that list. Indexes are resolved through ClipAt, which gives null outside the list, so the
 * answers skip stale ones. A new list goes through ClearClipList and then Sort, which also
 * rebuilds or drops the group tables. Because sorting moves clips to other indexes, a caller that
 * wants to keep the selection calls SaveSelection before and RestoreSelection after. Permissions
 * and 3D state start from "allowed" and are narrowed clip by clip.
 */
#include "YolFileBrowser/document/CClipDoc.h"

#include <algorithm>
#include <cwctype>

#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;
using platform::QueryAs;

constexpr INT kFeatureMedical = 4;
constexpr INT kFeatureUserChapterForVideo = 20;

constexpr DWORD kCapsNoFileDrag = 0x2;
constexpr DWORD kCapsNoFileCopy = 0x4;
constexpr DWORD kCapsNoDelete = 0x8;
constexpr DWORD kCapsNoLabels = 0x10;
constexpr DWORD kCapsNoTitleEdit = 0x400;
constexpr DWORD kCapsNo3D = 0x1000;

// The columns the mask settings are read for.
constexpr INT kMaskColumns[] = {16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32};

constexpr INT kTooltipColumns[] = {0, 1, 2, 49, 3, 4, 7, 9, 44, 11, 14, 47, 16, 18, 19, 20, 50, 21, 23, 26, 27, 31, 32};

// Column 17 is not in the set. Of the tooltip columns, 14, 47 and 49 fall outside, while 16, 18
// and 50 fall inside.
bool IsMedicalColumn(INT column) {
  return column == 16 || (column >= 18 && column <= 36) || (column >= 50 && column <= 56);
}

SYSTEMTIME LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  SYSTEMTIME today{};
  today.wYear = static_cast<WORD>(local.tm_year + 1900);
  today.wMonth = static_cast<WORD>(local.tm_mon + 1);
  today.wDay = static_cast<WORD>(local.tm_mday);
  return today;
}

// Lower-casing lets "Days.ICS" pass. A file named just ".ics" does not, since std::filesystem sees
// no extension in it.
bool HasIcsExtension(const std::filesystem::path& path) {
  std::wstring extension = platform::WideFromPath(path.extension());
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))); });
  return extension == L".ics";
}

}  // namespace

CClipDoc::CClipDoc(IJovLogWriter* log, IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
                   IYolColumnTable* columns, const std::filesystem::path& holidayFolder)
    : today(LocalToday), log_(log), product_(product), settings_(std::move(settings)), columns_(columns) {
  LoadHolidayCalendars(holidayFolder);
}

// Error codes are used instead of exceptions, so a folder that cannot be opened simply yields no
// calendars. Directory order is unspecified; sorting the paths fixes the load order. Calendars are
// appended, so loading the same folder again would hold each of them twice.
void CClipDoc::LoadHolidayCalendars(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (!it->is_directory(error) && HasIcsExtension(it->path())) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    auto calendar = std::make_shared<CIcsParser>(log_.Get());
    if (SUCCEEDED(calendar->Load(platform::WideFromPath(file)))) holidayCalendars_.push_back(std::move(calendar));
  }
}

// The list is shared, not copied, so the sort reorders the caller's vector too. A null list leaves
// the empty one from ClearClipList, so clips does not become null here. Sort runs even then, to
// bring the group tables in line.
void CClipDoc::SetClipList(std::shared_ptr<ClipList> list) {
  ClearClipList();
  if (list) clips = std::move(list);
  Sort(sortMode);
}

void CClipDoc::ClearClipList() {
  // A new vector rather than clear(): whoever still holds the old list keeps its contents.
  clips = std::make_shared<ClipList>();
  selection.clear();
  focusIndex = 0;
  anchorIndex = 0;
}

// The pointer is borrowed from the list and carries no reference of its own.
IYolClipInfo* CClipDoc::ClipAt(INT index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= clips->size()) return nullptr;
  return (*clips)[static_cast<std::size_t>(index)].Get();
}

HRESULT CClipDoc::GetFocusedClip(ComPtr<IYolClipInfo>* clip) const {
  if (selection.empty()) return E_FAIL;
  // The set is ordered, so begin() is the lowest index: with 2 and 5 selected, anchor 5 gives clip
  // 5 and anchor 3 gives clip 2. focusIndex plays no part.
  const INT index = selection.contains(anchorIndex) ? anchorIndex : *selection.begin();
  IYolClipInfo* found = ClipAt(index);
  if (!found) return E_INVALIDARG;
  *clip = ComPtr<IYolClipInfo>(found);
  return S_OK;
}

ClipList CClipDoc::GetSelectedClips() const {
  ClipList selected;
  for (const INT index : selection)
    if (IYolClipInfo* clip = ClipAt(index)) selected.emplace_back(clip);
  return selected;
}

CClipDoc::SavedSelection CClipDoc::SaveSelection() const {
  SavedSelection saved;
  for (const INT index : selection)
    if (IYolClipInfo* clip = ClipAt(index)) saved.checkSums.insert(clip->GetCheckSum());
  if (IYolClipInfo* anchor = ClipAt(anchorIndex)) saved.anchorKey = anchor->GetCheckSum();
  if (IYolClipInfo* focus = ClipAt(focusIndex)) saved.focusKey = focus->GetCheckSum();
  return saved;
}

void CClipDoc::RestoreSelection(const SavedSelection& saved) {
  selection.clear();
  const INT count = static_cast<INT>(clips->size());
  for (INT i = 0; i < count; ++i) {
    const LONG checkSum = (*clips)[static_cast<std::size_t>(i)]->GetCheckSum();
    // Clips that share a saved check sum all become selected, even if only one was before. Since i
    // only grows, end() is the right hint and keeps the insertion cheap.
    if (saved.checkSums.contains(checkSum)) selection.insert(selection.end(), i);
    if (checkSum == saved.anchorKey) anchorIndex = i;
    if (checkSum == saved.focusKey) focusIndex = i;
  }
}

void CClipDoc::ToggleSelection(INT index) {
  // erase returns 0 when the index was not selected, and only then is it added.
  if (selection.erase(index) == 0) selection.insert(index);
}

CClipDoc::Permissions CClipDoc::GetSelectionPermissions() const {
  const bool any = !selection.empty();
  // With nothing selected everything is refused; otherwise each clip can only take rights away. A
  // clip with caps 0x14 (0x4 and 0x10) leaves just remove.
  Permissions allowed{any, any, any, any, any, any};
  for (const INT index : selection) {
    IYolClipInfo* clip = ClipAt(index);
    if (!clip) continue;
    const DWORD caps = clip->GetClipCaps();
    if (caps & kCapsNoFileCopy) allowed.copyAndConvert = allowed.openFolder = allowed.redoAnalysis = false;
    if (caps & kCapsNoDelete) allowed.remove = false;
    if (caps & (kCapsNoTitleEdit | kCapsNoLabels)) allowed.editTitle = false;
    if (caps & kCapsNoLabels) allowed.labels = false;
  }
  return allowed;
}

CClipDoc::ThreeDState CClipDoc::GetSelection3DState() const {
  const bool any = !selection.empty();
  ThreeDState state{any, any};
  for (const INT index : selection) {
    IYolClipInfo* clip = ClipAt(index);
    if (!clip) continue;
    // One such clip settles the answer for the whole selection: both flags false. Otherwise each
    // clip clears one flag, so a mix of 3D and other clips also ends with both false.
    if (clip->GetClipCaps() & kCapsNo3D) return ThreeDState{};
    if (clip->GetClipType() & kClipType3D)
      state.no3D = false;
    else
      state.all3D = false;
  }
  return state;
}

std::wstring CClipDoc::FormatClipField(INT column, IYolClipInfo& clip) const {
  ClipFieldOptions options;
  // Each masked column is one bit, numbered by the column. The 64-bit one is needed because column
  // 32 would not fit a 32-bit shift.
  if (settings_->GetUseMedicalInfoMask())
    for (const INT masked : kMaskColumns)
      if (settings_->GetMedicalInfoMask(masked)) options.maskedColumns |= std::uint64_t{1} << masked;
  IJovPlayerSetting* player = settings_->GetPlayerSetting();
  options.ageAtRecordDate = player && player->GetIsAgeAtRecordDate() != 0;
  options.today = today;
  return ::FormatClipField(options, column, clip);
}

std::wstring CClipDoc::BuildTooltipText(IYolClipInfo& clip) const {
  const bool userChaptersForVideo = product_->IsFeatureEnabled(kFeatureUserChapterForVideo) != FALSE;
  const bool medical = product_->IsFeatureEnabled(kFeatureMedical) && QueryAs<IYolClipMedicalInfo>(&clip) != nullptr;
  const bool tags = QueryAs<IYolClipTagTextInfo>(&clip) != nullptr;
  const bool video = (clip.GetClipType() & kClipTypeVideo) != 0;

  std::wstring text;
  for (const INT column : kTooltipColumns) {
    if (!columns_->IsColumnValid(column)) continue;
    // The user chapter column is dropped only for video clips while the feature is off; other
    // clips keep it.
    if (column == kColumnUserChapter && video && !userChaptersForVideo) continue;
    if (column == kColumnMovieFileCount && !video) continue;
    if (IsMedicalColumn(column) && !medical) continue;
    if (column == kColumnTagText && !tags) continue;
    const std::wstring field = FormatClipField(column, clip);
    if (field.empty()) continue;
    std::wstring caption;
    if (FAILED(columns_->GetLabelCaption(column, &caption))) continue;
    // Nothing is put between the two, so any separator has to be part of the caption.
    text += caption + field + L"\n";
  }
  return text;
}

std::vector<std::wstring> CClipDoc::SelectedCopyPaths() const {
  const INT max = settings_->GetMaxClipboardCopyCount();
  const INT selected = static_cast<INT>(selection.size());
  if (selected > max)
    log_.Info(
        L"The number of selected clips exceeds the maximum number that can be copied to the clipboard. "
        L"clip : %d, max : %d",
        selected, max);
  std::vector<std::wstring> paths;
  INT taken = 0;
  for (const INT index : selection) {
    // The limit counts clips, not paths: one clip may add several. Indexes outside the list do not
    // use it up, and a limit of 0 gives an empty result.
    if (taken >= max) break;
    IYolClipInfo* clip = ClipAt(index);
    if (!clip) continue;
    ++taken;
    const auto copyInfo = QueryAs<IYolClipCopyInfo>(clip);
    if (!copyInfo) continue;
    const ULONG count = copyInfo->GetCopyPathCount();
    for (ULONG i = 0; i < count; ++i)
      if (LPCWSTR path = copyInfo->GetCopyPath(i)) paths.emplace_back(path);
  }
  return paths;
}

// An empty selection forbids nothing here, whereas GetSelectionPermissions then allows nothing.
// The drag bit 0x2 counts here only.
bool CClipDoc::SelectionForbidsFileCopy() const {
  return std::any_of(selection.begin(), selection.end(), [this](INT index) {
    IYolClipInfo* clip = ClipAt(index);
    return clip && (clip->GetClipCaps() & (kCapsNoFileDrag | kCapsNoFileCopy)) != 0;
  });
}

void CClipDoc::SetMissingFolders(std::vector<std::wstring> folders, INT searchFolders) {
  missingFolders_ = std::move(folders);
  searchFolderCount_ = searchFolders;
}
