/*
 * Moves the paths stored in a cloned clip record from the source clip's folder to the copy.
 * RebaseClipPaths works out the two base folders once and binds them with the copied-file map into
 * a Rebaser, which the helpers apply to one kind of list each. A helper reads its whole list into
 * strings of its own, clears the list in the record and adds the entries back in the same order,
 * because clearing first would lose what is still to be read. Lists reached through an interface
 * the clone lacks are skipped.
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

// An empty prefix matches nothing, so an unknown source folder moves no path. Characters are
// compared one for one, which lets the caller cut off exactly prefix.size() characters after a
// match.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) != std::towlower(static_cast<wint_t>(prefix[i]))) return false;
  return true;
}

// The slash makes the prefix end at a folder boundary: "/src/clip" would also match
// "/src/clip2/a.mov", "/src/clip/" does not. An empty folder stays empty, since a lone "/" would
// match every absolute path.
std::wstring WithTrailingSlash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  return folder;
}

// Building a std::wstring from a null pointer is undefined, so null becomes an empty text here.
std::wstring Text(LPCWSTR text) { return text ? text : L""; }

// Holds the copied-file map by reference, so the map must outlive the object. The call takes the
// raw pointers the record hands out, null included, and returns a new string; a c_str() taken from
// that result lasts only to the end of the full expression.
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

// Lists the movies channel by channel when the clip offers the multi-channel interface. Otherwise
// they all go to channel 0 and the first file carries the duration of the whole clip: three files
// of a clip of duration 900 give 900, 0 and 0.
std::vector<MovieFile> MovieFilesOf(IYolClipInfo* clip) {
  std::vector<MovieFile> files;
  if (auto channels = QueryAs<IYolClipMultiChannelMovieInfo>(clip)) {
    for (ULONG channel = 0; channel < channels->GetChannelCount(); ++channel) {
      // Starts at 0 so that a call that writes no count adds no movies for the channel.
      LONG count = 0;
      channels->GetMovieCount(channel, &count);
      for (LONG index = 0; index < count; ++index) {
        LPCWSTR path = nullptr;
        LONG duration = 0;
        channels->GetMoviePath(channel, static_cast<ULONG>(index), &path);
        channels->GetMovieDuration(channel, static_cast<ULONG>(index), &duration);
        files.push_back({channel, Text(path), duration});
      }
    }
    return files;
  }
  for (LONG index = 0; index < clip->GetMovieFileCount(); ++index)
    files.push_back({0, Text(clip->GetMovieFilePath(static_cast<ULONG>(index))), index == 0 ? clip->GetDuration() : 0});
  return files;
}

// The list must be complete before ClearChannelMovies, as it is read from the same record that the
// setter empties.
void RebaseMovies(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  const std::vector<MovieFile> files = MovieFilesOf(clone);
  setter.ClearChannelMovies();
  for (const MovieFile& file : files)
    setter.AddChannelMovie(file.channel, rebase(file.path.c_str()).c_str(), file.duration);
}

// The time stays paired with its still, and a chapter without a still is kept with an empty text.
void RebaseStills(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  std::vector<std::pair<LONG, std::wstring>> stills;
  for (ULONG index = 0; index < clone->GetChapterCount(); ++index) {
    LPCWSTR still = nullptr;
    const LONG time = clone->GetChapter(index, &still);
    stills.emplace_back(time, rebase(still));
  }
  setter.ClearChapters();
  for (const auto& [time, still] : stills) setter.AddChapter(time, still.c_str());
}

// Paths are read through the copy-info interface but written through the setter, so both must
// belong to the same clone.
void RebaseCopyPaths(IYolClipInfo* clone, IYolClosedClipInfoSetter& setter, const Rebaser& rebase) {
  auto copyInfo = QueryAs<IYolClipCopyInfo>(clone);
  if (!copyInfo) return;
  std::vector<std::wstring> paths;
  for (ULONG index = 0; index < copyInfo->GetCopyPathCount(); ++index)
    paths.push_back(rebase(copyInfo->GetCopyPath(index)));
  setter.ClearCopyPaths();
  for (const std::wstring& path : paths) setter.AddCopyPath(path.c_str());
}

void RebaseUserChapters(IYolClipInfo* clone, const Rebaser& rebase) {
  auto chapters = QueryAs<IYolClipUserMovieChapterInfo>(clone);
  if (!chapters) return;
  // The record may leave the second face to the chapter object itself.
  auto chapters2 = QueryAs<IYolClipUserMovieChapterInfo2>(clone);
  // When this interface is found, it is used for both reading and writing, which carries the 27
  // MHz time and the comment over unchanged; the first interface has no parameters for them.
  if (!chapters2) chapters2 = QueryAs<IYolClipUserMovieChapterInfo2>(chapters.Get());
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
    if (chapters2)
      chapters2->Get(index, &still, &chapter.channel, &chapter.time, &chapter.time27MHz, &comment);
    else
      chapters->Get(index, &still, &chapter.channel, &chapter.time);
    chapter.still = rebase(still);
    chapter.comment = Text(comment);
    list.push_back(std::move(chapter));
  }
  chapters->Clear();
  for (const Chapter& chapter : list) {
    if (chapters2)
      chapters2->Add(chapter.still.c_str(), chapter.channel, chapter.time, chapter.time27MHz, chapter.comment.c_str());
    else
      chapters->Add(chapter.still.c_str(), chapter.channel, chapter.time);
  }
}

void RebaseSceneChapters(IYolClipInfo* clone, const Rebaser& rebase) {
  auto scenes = QueryAs<IYolClipSceneMovieChapterInfo>(clone);
  if (!scenes) return;
  std::vector<std::pair<LONG, std::wstring>> list;
  for (ULONG index = 0; index < scenes->GetCount(); ++index) {
    LPCWSTR still = nullptr;
    const LONG time = scenes->Get(index, &still);
    list.emplace_back(time, rebase(still));
  }
  scenes->Clear();
  // An empty still goes back as null, unlike in RebaseStills, which passes an empty text.
  for (const auto& [time, still] : list) scenes->Add(still.empty() ? nullptr : still.c_str(), &time);
}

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

// Calls GetPresetInOut twice: first with one-character buffers and zero lengths to learn the text
// lengths, then with buffers of that size. The numeric fields are filled by both calls and stay -1
// if neither writes them.
InOutEntry ReadInOut(IYolClipUserMovieInOutPresetInfo& lists, LONG preset, ULONG index) {
  InOutEntry entry;
  wchar_t none[1] = {};
  ULONG inLength = 0;
  ULONG outLength = 0;
  ULONG overlayLength = 0;
  lists.GetPresetInOut(preset, index, &entry.track, &entry.in, &entry.out, &entry.in27MHz, &entry.out27MHz, none,
                       &inLength, none, &outLength, none, &overlayLength);
  // The added element leaves room for the terminating zero, so a reported length of 12 gives 13
  // characters. The vectors start zeroed, so a text reads as empty if the second call writes
  // nothing.
  std::vector<wchar_t> inStill(inLength + 1);
  std::vector<wchar_t> outStill(outLength + 1);
  std::vector<wchar_t> overlay(overlayLength + 1);
  // The length variables now tell the second call the buffer capacities, replacing the lengths the
  // first call returned.
  inLength = static_cast<ULONG>(inStill.size());
  outLength = static_cast<ULONG>(outStill.size());
  overlayLength = static_cast<ULONG>(overlay.size());
  lists.GetPresetInOut(preset, index, &entry.track, &entry.in, &entry.out, &entry.in27MHz, &entry.out27MHz,
                       inStill.data(), &inLength, outStill.data(), &outLength, overlay.data(), &overlayLength);
  entry.inStill = inStill.data();
  entry.outStill = outStill.data();
  entry.overlay = overlay.data();
  return entry;
}

// A preset can only be cleared as a whole, so one moved still means adding all its entries again:
// if the second of three changes, all three are rewritten. The overlay text is passed back as it
// was read.
void RebaseInOutLists(IYolClipInfo* clone, const Rebaser& rebase) {
  auto lists = QueryAs<IYolClipUserMovieInOutPresetInfo>(clone);
  if (!lists)
    if (auto inOut = QueryAs<IYolClipUserMovieInOutInfo>(clone))
      lists = QueryAs<IYolClipUserMovieInOutPresetInfo>(inOut.Get());
  if (!lists) return;
  for (LONG preset = 0; preset < kClipInOutPresetCount; ++preset) {
    std::vector<InOutEntry> entries;
    bool changed = false;
    const LONG count = lists->GetPresetInOutCount(preset);
    for (LONG index = 0; index < count; ++index) {
      InOutEntry entry = ReadInOut(*lists, preset, static_cast<ULONG>(index));
      std::wstring inStill = rebase(entry.inStill.c_str());
      std::wstring outStill = rebase(entry.outStill.c_str());
      // Must run before the two moves below, which overwrite the old texts it compares with.
      changed = changed || inStill != entry.inStill || outStill != entry.outStill;
      entry.inStill = std::move(inStill);
      entry.outStill = std::move(outStill);
      entries.push_back(std::move(entry));
    }
    // A list left alone keeps its placeholder entry as it is.
    if (!changed) continue;
    lists->ClearPreset(preset);
    for (const InOutEntry& entry : entries)
      lists->AddPresetInOut(preset, entry.track, entry.in, entry.out, entry.in27MHz, entry.out27MHz,
                            entry.inStill.c_str(), entry.outStill.c_str(), entry.overlay.c_str());
  }
}

}  // namespace

// The map is asked first because a copied file may have been given another name than its source.
// It needs an exact match, case included; only the folder prefix ignores case. With bases
// "/src/A/" and "/dst/B/", "/SRC/a/x.mov" becomes "/dst/B/x.mov" unless the map names it.
std::wstring RebaseCopiedPath(const std::wstring& path, const std::wstring& sourceBase,
                              const std::wstring& destinationBase, const CopiedFileMap& copied) {
  if (const auto found = copied.find(path); found != copied.end()) return found->second;
  if (StartsWithIgnoringCase(path, sourceBase)) return destinationBase + path.substr(sourceBase.size());
  return path;
}

// The source only supplies the old base folder: a project path of "/src/A/p.x" gives "/src/A/".
// The paths to rewrite are read from the clone.
HRESULT RebaseClipPaths(IYolClipInfo* source, IYolClipInfo* clone, const std::wstring& clipFolder,
                        const CopiedFileMap& copied) {
  auto setter = QueryAs<IYolClosedClipInfoSetter>(clone);
  // Returns before anything is written, so the clone is unchanged on this failure. Later steps
  // that find no interface are skipped and the result is still S_OK.
  if (!setter) return E_NOINTERFACE;
  const std::wstring projectPath = Text(source->GetProjectPath());
  const std::wstring sourceBase =
      projectPath.empty() ? std::wstring() : WithTrailingSlash(TextOf(PathOf(projectPath).parent_path()));
  const Rebaser rebase(sourceBase, WithTrailingSlash(clipFolder), copied);
  setter->SetProjectPath(rebase(clone->GetProjectPath()).c_str());
  RebaseMovies(clone, *setter, rebase);
  RebaseStills(clone, *setter, rebase);
  RebaseCopyPaths(clone, *setter, rebase);
  RebaseUserChapters(clone, rebase);
  RebaseSceneChapters(clone, rebase);
  RebaseInOutLists(clone, rebase);
  return S_OK;
}
