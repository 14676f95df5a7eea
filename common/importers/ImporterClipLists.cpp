/*
 * Keeps two lists of clips by checksum: the published one that callers read, and the checked one
 * that a running check fills. BeginCheck empties the checked list, the check enters what it finds
 * or carries over what it could not read, and Commit brings the result into the published list. In
 * each list a map finds a clip by key while a separate order gives it an index, and both must
 * always hold the same keys.
 */
#include "common/importers/ImporterClipLists.h"

#include <algorithm>
#include <string>
#include <utility>

DWORD CImporterClipLists::KeyOf(IYolClipInfo* clip) { return static_cast<DWORD>(clip->GetCheckSum()); }

// The first clip under a key wins: a second one is refused and changes neither the map nor the
// order.
bool CImporterClipLists::List::Add(DWORD key, IYolClipInfo* clip) {
  if (!clips.try_emplace(key, clip).second) return false;
  order.push_back(key);
  return true;
}

void CImporterClipLists::List::Erase(DWORD key) {
  // Leaving early for an unknown key matters: find would answer end(), which erase must not be
  // given.
  if (clips.erase(key) == 0) return;
  order.erase(std::find(order.begin(), order.end(), key));
}

void CImporterClipLists::List::Clear() noexcept {
  clips.clear();
  order.clear();
}

void CImporterClipLists::Clear() noexcept {
  published_.Clear();
  checked_.Clear();
}

void CImporterClipLists::Register(ULONG count, IYolClipInfo* const* clips) {
  if (!clips) return;
  for (ULONG i = 0; i < count; ++i)
    if (clips[i]) (void)published_.Add(KeyOf(clips[i]), clips[i]);  // a clip published before stays
}

void CImporterClipLists::Remove(IYolClipInfo* clip) {
  if (!clip) return;
  const DWORD key = KeyOf(clip);
  // Goes by key, not by pointer: another clip object with the same checksum is removed as well.
  // Both lists are cleared of it, so a later Commit does not bring it back.
  published_.Erase(key);
  checked_.Erase(key);
}

HRESULT CImporterClipLists::GetPublished(ULONG index, IYolClipInfo** clip) const {
  if (!clip) return E_POINTER;
  if (index >= published_.order.size()) return E_INVALIDARG;
  published_.clips.at(published_.order[index]).CopyTo(clip);
  return S_OK;
}

// The list keeps its hold on the clip; the bare pointer is good only while the entry stays in the
// list.
IYolClipInfo* CImporterClipLists::FindPublished(DWORD key) const {
  const auto found = published_.clips.find(key);
  return found == published_.clips.end() ? nullptr : found->second.Get();
}

void CImporterClipLists::BeginCheck() {
  checked_.Clear();
  // Both flags must fall with the old results: a committed_ left set would make the next Commit do
  // nothing.
  finished_ = false;
  committed_ = false;
}

bool CImporterClipLists::EnterChecked(DWORD key, IYolClipInfo* clip) { return clip && checked_.Add(key, clip); }

bool CImporterClipLists::ReplaceChecked(DWORD key, IYolClipInfo* clip) {
  const auto found = checked_.clips.find(key);
  if (!clip || found == checked_.clips.end()) return false;
  // Only the map entry changes, so the clip keeps its place in the order.
  found->second = platform::ComPtr<IYolClipInfo>(clip);
  return true;
}

IYolClipInfo* CImporterClipLists::FindChecked(DWORD key) const {
  const auto found = checked_.clips.find(key);
  return found == checked_.clips.end() ? nullptr : found->second.Get();
}

// Carries the folder's published clips into the checked list. Without this, the Commit of a
// finished check would drop them as if their files were gone. A clip the check has already entered
// stays and is not counted.
std::size_t CImporterClipLists::KeepUnreadableFolder(std::wstring_view folder, const wchar_t* importerName,
                                                     const CJovLog& log) {
  std::size_t kept = 0;
  for (const DWORD key : published_.order) {
    IYolClipInfo* clip = published_.clips.at(key).Get();
    const wchar_t* path = clip->GetProjectPath();
    if (path && IsPathInFolder(path, folder) && checked_.Add(key, clip)) ++kept;
  }
  const std::wstring folderText(folder);
  log.Warn(L"[%s] folder cannot be read, its %zu published clips are kept : %s", importerName ? importerName : L"",
           kept, folderText.c_str());
  return kept;
}

bool CImporterClipLists::KeepUnreadableClip(DWORD key, std::wstring_view path, const wchar_t* importerName,
                                            const CJovLog& log) {
  const auto found = published_.clips.find(key);
  if (found == published_.clips.end() || !checked_.Add(key, found->second.Get())) return false;
  const std::wstring pathText(path);
  log.Warn(L"[%s] file cannot be read, its published clip is kept : %s", importerName ? importerName : L"",
           pathText.c_str());
  return true;
}

// A finished check replaces the published list; an unfinished one only adds to it, since a clip it
// did not find may just not have been reached. With 1 and 2 published and 2 and 3 checked, the
// first gives 2 and 3, the second 1, 2 and 3. Only the finished form sets committed_, so an
// unfinished check can be committed again as it goes on.
void CImporterClipLists::Commit(const ReplaceRule& replace) {
  if (committed_) return;
  if (finished_) {
    std::swap(published_, checked_);
    checked_.Clear();
    committed_ = true;
    return;
  }
  for (const auto& [key, found] : checked_.clips) {
    IYolClipInfo* published = FindPublished(key);
    if (published) {
      // Without a rule the published clip stays.
      if (!replace || !replace(published, found.Get())) continue;
      // The old entry must go first because Add refuses a key in use. The replacement therefore
      // moves to the end of the order.
      published_.Erase(key);
    }
    (void)published_.Add(key, found.Get());  // the key is free here
  }
}

bool IsPathInFolder(std::wstring_view path, std::wstring_view folder) {
  while (folder.size() > 1 && folder.back() == L'/') folder.remove_suffix(1);
  if (folder.empty() || !path.starts_with(folder)) return false;
  if (folder == L"/") return path.size() > 1;
  // The slash after the folder's name keeps out neighbours: "/a/b" holds "/a/b/c" but not "/a/bc",
  // and neither itself nor "/a/b/".
  return path.size() > folder.size() + 1 && path[folder.size()] == L'/';
}
