#pragma once
// The two clip lists of an importer and the contract's publishing rule
// (YolImporter.h): the clips the importer publishes, in published order, and
// the clips the running check has confirmed or found, in check order. Each
// list is keyed by a clip's checksum taken as unsigned; an importer may enter
// a found clip under another key when two recordings collide.
//
// Threads: no lock of its own. The importer holds its list lock around every
// call, the commit from inside the notification callback included.

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "YolClipInfo.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class CImporterClipLists {
 public:
  // Whether a clip the running check found should take the place of the
  // published clip under the same key. Without a rule the published clip stays.
  using ReplaceRule = std::function<bool(IYolClipInfo* published, IYolClipInfo* found)>;

  // The key a clip is published under: its checksum as unsigned.
  static DWORD KeyOf(IYolClipInfo* clip);

  // Forgets both lists.
  void Clear() noexcept;
  // Publishes clips the browser already knows, in the given order; a null
  // clip and a clip whose key is published are skipped.
  void Register(ULONG count, IYolClipInfo* const* clips);
  // Forgets the clip under the key of clip from both lists.
  void Remove(IYolClipInfo* clip);

  ULONG PublishedCount() const noexcept { return static_cast<ULONG>(published_.order.size()); }
  // The index-th published clip with one reference; E_INVALIDARG (clip
  // untouched) for an index not below the count, E_POINTER for a null clip.
  [[nodiscard]] HRESULT GetPublished(ULONG index, IYolClipInfo** clip) const;
  // The published clip under key without a reference, or null.
  IYolClipInfo* FindPublished(DWORD key) const;

  // A new check begins: the check result is emptied and the next commits
  // are incremental again.
  void BeginCheck();
  // Enters a clip the check found or confirmed, appended to the check order.
  // False, and nothing entered, when the key is taken.
  [[nodiscard]] bool EnterChecked(DWORD key, IYolClipInfo* clip);
  // Puts clip in place of the checked clip under key, keeping its place in
  // the check order. False when key is not in the check result.
  [[nodiscard]] bool ReplaceChecked(DWORD key, IYolClipInfo* clip);
  // The checked clip under key without a reference, or null.
  IYolClipInfo* FindChecked(DWORD key) const;
  // For a folder (or sub-folder) the check could not enumerate, such as a
  // share that is offline: enters every published clip whose project path
  // lies in the folder, at any depth, and whose key is not yet checked, so
  // that the final commit keeps it with its user data. Logs a warning with
  // the importer's name and the folder path; answers how many were kept.
  std::size_t KeepUnreadableFolder(std::wstring_view folder, const wchar_t* importerName, const CJovLog& log);
  // For a published clip whose file the check could not read (empty for a
  // moment while a recorder rewrites it, an I/O error): enters the clip
  // published under key, when it is not yet checked, so that the final
  // commit keeps it with its user data, and logs a warning with the
  // importer's name and the path. False when nothing was entered.
  [[nodiscard]] bool KeepUnreadableClip(DWORD key, std::wstring_view path, const wchar_t* importerName,
                                        const CJovLog& log);
  // The check ran to its end: the next commit is the final one.
  void MarkCheckFinished() { finished_ = true; }

  // The publishing rule. While the check runs: every checked clip whose key
  // is not published is published and appended in ascending key order, and
  // a published clip that replace picks gives way to the checked one, which
  // is appended. The first commit after the check finished: the published
  // list becomes the check result in check order. Later commits change nothing.
  void Commit(const ReplaceRule& replace = {});

 private:
  struct List {
    std::map<DWORD, platform::ComPtr<IYolClipInfo>> clips;
    std::vector<DWORD> order;

    [[nodiscard]] bool Add(DWORD key, IYolClipInfo* clip);
    void Erase(DWORD key);
    void Clear() noexcept;
  };

  List published_;
  List checked_;
  bool finished_ = false;
  bool committed_ = false;
};

// Whether path names something inside folder (at any depth), compared
// component by component: "/a/b" holds "/a/b/c" but not "/a/bc".
bool IsPathInFolder(std::wstring_view path, std::wstring_view folder);
