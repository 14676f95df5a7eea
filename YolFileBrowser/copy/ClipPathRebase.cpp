/*
 * Rewrites the paths held in a clip's record, in place, so that they name the copied files.
 * RebaseClipPaths works out the source and destination folders once, puts them with the map of
 * copied files into a Rebaser, and passes that through one step for each kind of path. The steps
 * share a pattern: read the whole list into owned memory, clear it in the clone, then add the
 * entries again in their old order. Reading has to end before clearing, or the entries would be
 * lost. A failure stops the chain and can leave the clone partly rewritten, so the caller has to
 * drop it.
 */
#include "YolFileBrowser/copy/ClipPathRebase.h"

#include <cwctype>
#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/copy/CopyNameRules.h"
#include "platform/com/ComPtr.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

// An empty prefix matches nothing. Otherwise a clip without a project path would have all its
// paths moved under the destination. Characters are compared one to one, so a match is exactly as
// long as the prefix and the caller can cut the path at that length.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) return false;
  return true;
}

// The slash keeps "/src/clip" from matching "/src/clip2/a.mov". An empty folder stays empty, since
// "/" alone would match every absolute path.
std::wstring WithTrailingSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  return folder;
}

// A std::wstring cannot be built from a null pointer, so a null text becomes an empty one here.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }

// Owns both folder texts but only refers to the map, which must outlive it. Both folders have to
// end in a slash or be empty, as RebaseCopiedPath joins them without adding one.
class Rebaser {
 public:
  Rebaser(std::wstring sourceBase, std::wstring destinationBase, const CopiedFileMap& copied)
      : sourceBase_(std::move(sourceBase)), destinationBase_(std::move(destinationBase)), copied_(copied) {}
  std::wstring operator()(LPCWSTR path) const {
    return RebaseCopiedPath(Text(path), sourceBase_, destinationBase_, copied_);
  }

 private:
  std::wstring sourceBase_;
  std::wstring destinationBase_;
  const CopiedFileMap& copied_;
};

struct MovieFile {
  ULONG channel;
  std::wstring path;
  LONG duration;
};

// Every step below fails the rebase when the clone refuses it: a copy half
// rebased would point at the source's files.
[[nodiscard]] HRESULT MovieFilesOf(IYolClipInfo* clip, std::vector<MovieFile>& files) {
  // The channel interface is preferred because it gives each file's channel and duration. A clip
  // without it is read as a single channel 0.
  if (auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clip)) {
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      LONG count = 0;
      if (HRESULT hr = channels->GetMovieCount(channel, &count); FAILED(hr)) return hr;
      for (LONG index = 0; index < count; ++index) {
        LPCWSTR path = nullptr;
        LONG duration = 0;
        HRESULT hr = channels->GetMoviePath(channel, static_cast<ULONG>(index), &path);
        if (SUCCEEDED(hr)) hr = channels->GetMovieDuration(channel, static_cast<ULONG>(index), &duration);
        if (FAILED(hr)) return hr;
        files.push_back({channel, Text(path), duration});
      }
    }
    return S_OK;
  }
  // Only the clip's whole duration is known here, so the first file carries it: three files of a
  // clip lasting 90 get 90, 0 and 0.
  for (LONG index = 0; index < clip->GetMovieFileCount(); ++index)
    files.push_back({0, Text(clip->GetMovieFilePath(static_cast<ULONG>(index))), index == 0 ? clip->GetDuration() : 0});
  return S_OK;
}

// If reading fails, the clone's movies are not cleared. The paths in files are copies, so they
// stay usable after ClearChannelMovies.
[[nodiscard]] HRESULT RebaseMovies(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  std::vector<MovieFile> files;
  HRESULT hr = MovieFilesOf(clone, files);
  if (SUCCEEDED(hr)) hr = setter.ClearChannelMovies();
  for (const MovieFile& file : files)
    if (SUCCEEDED(hr)) hr = setter.AddChannelMovie(file.channel, rebase(file.path.c_str()).c_str(), file.duration);
  return hr;
}

// Chapters keep their times and their order; only the still's path changes.
[[nodiscard]] HRESULT RebaseStills(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  std::vector<std::pair<LONG, std::wstring>> stills;
  for (ULONG index = 0; index < clone->GetChapterCount(); ++index) {
    LPCWSTR still = nullptr;
    const LONG time = clone->GetChapter(index, &still);
    stills.emplace_back(time, rebase(still));
  }
  HRESULT hr = setter.ClearChapters();
  for (const auto& [time, still] : stills)
    if (SUCCEEDED(hr)) hr = setter.AddChapter(time, still.c_str());
  return hr;
}

// A clone without this interface has no copy paths to move, which counts as success. The chapter
// and in/out steps below treat a missing interface the same way.
[[nodiscard]] HRESULT RebaseCopyPaths(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  auto copyInfo = QueryAs<IYolClipCopyInfo>(clone);
  if (!copyInfo) return S_OK;
  std::vector<std::wstring> paths;
  for (ULONG index = 0; index < copyInfo->GetCopyPathCount(); ++index)
    paths.push_back(rebase(copyInfo->GetCopyPath(index)));
  HRESULT hr = setter.ClearCopyPaths();
  for (const std::wstring& path : paths)
    if (SUCCEEDED(hr)) hr = setter.AddCopyPath(path.c_str());
  return hr;
}

[[nodiscard]] HRESULT RebaseUserChapters(IYolClipInfo* clone, const Rebaser& rebase) {
  auto chapters = QueryAs<IYolClipUserMovieChapterInfo>(clone);
  if (!chapters) return S_OK;
  // The record may leave the second face to the chapter object itself.
  auto chapters2 = QueryAs<IYolClipUserMovieChapterInfo2>(clone);
  if (!chapters2) chapters2 = QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());
  // The 27 MHz time and the comment are filled only through the second interface; with the first
  // alone they keep these defaults and are not written back.
  struct Chapter {
    std::wstring still;
    LONG channel = 0;
    LONG time = 0;
    LONGLONG time27MHz = -1;
    std::wstring comment;
  };
  std::vector<Chapter> list;
  for (ULONG index = 0; index < chapters->GetCount(); ++index) {
    Chapter chapter;
    LPCWSTR still = nullptr;
    LPCWSTR comment = nullptr;
    // The list is rebuilt from what is read here. Reading through the first interface while the
    // second is there would therefore lose each chapter's comment and 27 MHz time.
    const HRESULT read =
        chapters2 ? chapters2->Get(index, &still, &chapter.channel, &chapter.time, &chapter.time27MHz, &comment)
                  : chapters->Get(index, &still, &chapter.channel, &chapter.time);
    if (FAILED(read)) return read;
    chapter.still = rebase(still);
    chapter.comment = Text(comment);
    list.push_back(std::move(chapter));
  }
  HRESULT hr = chapters->Clear();
  for (const Chapter& chapter : list) {
    if (FAILED(hr)) break;
    hr = chapters2 ? chapters2->Add(chapter.still.c_str(), chapter.channel, chapter.time, chapter.time27MHz,
                                    chapter.comment.c_str())
                   : chapters->Add(chapter.still.c_str(), chapter.channel, chapter.time);
  }
  return hr;
}

[[nodiscard]] HRESULT RebaseSceneChapters(IYolClipInfo* clone, const Rebaser& rebase) {
  auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(clone);
  if (!scenes) return S_OK;
  std::vector<std::pair<LONG, std::wstring>> list;
  for (ULONG index = 0; index < scenes->GetCount(); ++index) {
    LPCWSTR still = nullptr;
    const LONG time = scenes->Get(index, &still);
    list.emplace_back(time, rebase(still));
  }
  // An empty still goes back as null, unlike in RebaseStills, which passes the empty text on. The
  // time is handed over by address.
  HRESULT hr = scenes->Clear();
  for (const auto& [time, still] : list)
    if (SUCCEEDED(hr)) hr = scenes->Add(still.empty() ? nullptr : still.c_str(), &time);
  return hr;
}

// Holds everything AddPresetInOut takes, since a changed list is rebuilt from these entries alone.
// The overlay is carried along as read and is not rebased.
struct InOutEntry {
  LONG track = -1;
  LONG in = -1;
  LONG out = -1;
  LONGLONG in27MHz = -1;
  LONGLONG out27MHz = -1;
  std::wstring inStill;
  std::wstring outStill;
  std::wstring overlay;
};

// Asks twice: the first call, with lengths of 0, only learns how long the three texts are, and the
// second fetches them.
[[nodiscard]] HRESULT ReadInOut(IYolClipUserMovieInOutPresetInfo& lists, LONG preset, ULONG index, InOutEntry& entry) {
  wchar_t none[1] = {};
  ULONG inLength = 0;
  ULONG outLength = 0;
  ULONG overlayLength = 0;
  if (HRESULT hr = lists.GetPresetInOut(preset, index, &entry.track, &entry.in, &entry.out, &entry.in27MHz,
                                        &entry.out27MHz, none, &inLength, none, &outLength, none, &overlayLength);
      FAILED(hr))
    return hr;
  // One character more than reported, filled with zeros, leaves room for the end of the text if
  // the length did not count it: 12 reported gives a buffer of 13.
  std::vector<wchar_t> inStill(inLength + 1);
  std::vector<wchar_t> outStill(outLength + 1);
  std::vector<wchar_t> overlay(overlayLength + 1);
  // The lengths go both ways, so they must be set to the buffer sizes before the second call.
  inLength = static_cast<ULONG>(inStill.size());
  outLength = static_cast<ULONG>(outStill.size());
  overlayLength = static_cast<ULONG>(overlay.size());
  if (HRESULT hr =
          lists.GetPresetInOut(preset, index, &entry.track, &entry.in, &entry.out, &entry.in27MHz, &entry.out27MHz,
                               inStill.data(), &inLength, outStill.data(), &outLength, overlay.data(), &overlayLength);
      FAILED(hr))
    return hr;
  entry.inStill = inStill.data();
  entry.outStill = outStill.data();
  entry.overlay = overlay.data();
  return S_OK;
}

// The lists may be offered by the clone itself or only by its in/out object, so both are asked.
[[nodiscard]] HRESULT RebaseInOutLists(IYolClipInfo* clone, const Rebaser& rebase) {
  auto lists = QueryAs<IYolClipUserMovieInOutPresetInfo>(clone);
  if (!lists)
    if (auto inOut = QueryAs<IYolClipUserMovieInOutInfo>(clone))
      lists = QueryAs<IYolClipUserMovieInOutPresetInfo>(inOut.Get());
  if (!lists) return S_OK;
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    std::vector<InOutEntry> entries;
    bool changed = false;
    const LONG count = lists->GetPresetInOutCount(preset);
    for (LONG index = 0; index < count; ++index) {
      InOutEntry entry;
      if (HRESULT hr = ReadInOut(*lists, preset, static_cast<ULONG>(index), entry); FAILED(hr)) return hr;
      std::wstring inStill = rebase(entry.inStill.c_str());
      std::wstring outStill = rebase(entry.outStill.c_str());
      // Compared before the moves below, while entry still holds the old texts. One changed still
      // is enough to mark the whole list.
      changed = changed || inStill != entry.inStill || outStill != entry.outStill;
      entry.inStill = std::move(inStill);
      entry.outStill = std::move(outStill);
      entries.push_back(std::move(entry));
    }
    // A list left alone keeps its placeholder entry as it is.
    if (!changed) continue;
    // Clearing drops the whole list, so unchanged entries are added again too: with four entries
    // and one changed still, all four are written.
    HRESULT hr = lists->ClearPreset(preset);
    for (const InOutEntry& entry : entries)
      if (SUCCEEDED(hr))
        hr = lists->AddPresetInOut(preset, entry.track, entry.in, entry.out, entry.in27MHz, entry.out27MHz,
                                   entry.inStill.c_str(), entry.outStill.c_str(), entry.overlay.c_str());
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace

// The map comes first because a copied file may have been given a new name, which swapping the
// folder would miss; its lookup is exact, case included. Otherwise, with "/src/A/" and "/dst/A/",
// "/SRC/a/Sub/x.mov" loses its first 7 characters and becomes "/dst/A/Sub/x.mov". A path outside
// the source folder stays as it is.
std::wstring RebaseCopiedPath(const std::wstring& path, const std::wstring& sourceBase,
                              const std::wstring& destinationBase, const CopiedFileMap& copied) {
  if (const auto found = copied.find(path); found != copied.end()) return found->second;
  if (StartsWithIgnoringCase(path, sourceBase)) return destinationBase + path.substr(sourceBase.size());
  return path;
}

HRESULT RebaseClipPaths(IYolClipInfo* source, IYolClipInfo* clone, const std::wstring& clipFolder,
                        const CopiedFileMap& copied) {
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clone);
  if (!setter) return E_NOINTERFACE;
  const std::wstring projectPath = Text(source->GetProjectPath());
  // The source folder is the one holding the project file: "/card/A/clip.xml" gives "/card/A/".
  // Without a project path the base is empty, and only files found in the map are moved.
  const std::wstring sourceBase =
      projectPath.empty() ? std::wstring() : WithTrailingSlash(TextOf(PathOf(projectPath).parent_path()));
  const Rebaser rebase(sourceBase, WithTrailingSlash(clipFolder), copied);
  HRESULT hr = setter->SetProjectPath(rebase(clone->GetProjectPath()).c_str());
  if (SUCCEEDED(hr)) hr = RebaseMovies(clone, *setter, rebase);
  if (SUCCEEDED(hr)) hr = RebaseStills(clone, *setter, rebase);
  if (SUCCEEDED(hr)) hr = RebaseCopyPaths(clone, *setter, rebase);
  if (SUCCEEDED(hr)) hr = RebaseUserChapters(clone, rebase);
  if (SUCCEEDED(hr)) hr = RebaseSceneChapters(clone, rebase);
  if (SUCCEEDED(hr)) hr = RebaseInOutLists(clone, rebase);
  return hr;
}
