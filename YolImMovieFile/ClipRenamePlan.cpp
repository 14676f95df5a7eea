/*
 * Works out a rename completely before any file is touched, then carries it out. PlanClipRename
 * collects the new project, movie and copy paths together with a list of distinct moves;
 * AnyTargetExists and MoveClipFiles then work from that list alone. The new paths keep the order
 * and index of the clip's own, so a caller can write them back by position.
 */
#include "YolImMovieFile/ClipRenamePlan.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

// The longest file name the Linux file systems take, in bytes.
constexpr std::size_t kNameMaxBytes = 255;

struct SplitPath {
  std::wstring folder;  // with its trailing separator, or empty
  std::wstring name;
  std::wstring extension;
};

// The folder is what remains after cutting the name's length off the end, so its separators stay
// as written: "/a/REC001.mts" loses 10 characters and leaves "/a/". The min keeps the subtraction
// from wrapping below zero.
SplitPath Split(std::wstring_view path) {
  const std::filesystem::path file = platform::PathFromWide(path);
  SplitPath split;
  split.name = platform::WideFromPath(file.stem());
  split.extension = platform::WideFromPath(file.extension());
  const std::size_t nameLength = split.name.size() + split.extension.size();
  split.folder = std::wstring(path.substr(0, path.size() - std::min(nameLength, path.size())));
  return split;
}

std::wstring Text(LPCWSTR text) { return text ? text : L""; }

// The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300 and do
// not fit.
bool FitsFileSystem(const std::wstring& name) { return platform::WideToUtf8(name).size() <= kNameMaxBytes; }

}  // namespace

bool IsUsableBaseName(std::wstring_view newName) {
  return !newName.empty() && newName != L"." && newName != L".." && newName.find(L'/') == std::wstring_view::npos &&
         newName.find(L'\0') == std::wstring_view::npos;
}

HRESULT PlanClipRename(IYolClipInfo* clip, std::wstring_view newName, ClipRenamePlan& plan) {
  if (!clip) return E_POINTER;
  if (!IsUsableBaseName(newName)) return E_INVALIDARG;
  plan = {};
  // One name that is too long fails the whole plan, but only at the end, so the plan is filled in
  // even when E_INVALIDARG is returned and must not be used then.
  bool fits = true;
  const auto renamed = [&](const SplitPath& split, std::wstring_view rest) {
    const std::wstring name = std::wstring(newName) + std::wstring(rest) + split.extension;
    fits = fits && FitsFileSystem(name);
    return split.folder + name;
  };
  const auto addMove = [&](const std::wstring& from, const std::wstring& to) {
    const bool planned =
        std::any_of(plan.moves.begin(), plan.moves.end(), [&](const FileMove& move) { return move.from == from; });
    if (!planned) plan.moves.push_back({from, to});
  };

  const std::wstring project = Text(clip->GetProjectPath());
  plan.newProjectPath = renamed(Split(project), L"");
  addMove(project, plan.newProjectPath);

  std::wstring firstName;
  const LONG movies = clip->GetMovieFileCount();
  for (LONG i = 0; i < movies; ++i) {
    const std::wstring movie = Text(clip->GetMovieFilePath(static_cast<ULONG>(i)));
    const SplitPath split = Split(movie);
    if (i == 0) firstName = split.name;
    // With "REC001" first, "REC001_0002" leaves "_0002"; a name no longer than the first adds
    // nothing. The view points into split, which lives until the end of this pass.
    const std::wstring_view rest =
        i > 0 && split.name.size() > firstName.size() ? std::wstring_view(split.name).substr(firstName.size()) : L"";
    plan.newMoviePaths.push_back(renamed(split, rest));
    addMove(movie, plan.newMoviePaths.back());
  }

  platform::ComPtr<IYolClipCopyInfo> copies;
  // Copy paths are optional: a clip without this interface is planned without them.
  if (SUCCEEDED(clip->QueryInterface(IID_IYolClipCopyInfo, copies.ReleaseAndGetVoidAddress()))) {
    const ULONG count = copies->GetCopyPathCount();
    for (ULONG i = 0; i < count; ++i) {
      const std::wstring copy = Text(copies->GetCopyPath(i));
      plan.newCopyPaths.push_back(renamed(Split(copy), L""));
      addMove(copy, plan.newCopyPaths.back());
    }
  }
  return fits ? S_OK : E_INVALIDARG;
}

bool AnyTargetExists(const ClipRenamePlan& plan) {
  // lstat does not follow links, so a symbolic link whose target is gone still counts as occupying
  // the name.
  return std::any_of(plan.moves.begin(), plan.moves.end(), [](const FileMove& move) {
    struct stat status {};
    return lstat(platform::WideToFileName(move.to).c_str(), &status) == 0;
  });
}

HRESULT MoveClipFiles(const std::vector<FileMove>& moves, const FileMover& mover) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const int error = mover(platform::WideToFileName(moves[i].from), platform::WideToFileName(moves[i].to));
    if (error == 0) continue;
    // If the third move fails, i is 2 and moves 1 and 0 are undone; if the first fails, nothing
    // is. The undo results are not looked at, and the caller gets the error of the move that
    // failed.
    for (std::size_t done = i; done-- > 0;)
      mover(platform::WideToFileName(moves[done].to), platform::WideToFileName(moves[done].from));
    return platform::HResultFromErrno(error);
  }
  return S_OK;
}
