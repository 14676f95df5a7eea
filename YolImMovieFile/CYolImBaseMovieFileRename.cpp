// Renaming a clip's files: all of them move or none does, and the record,
// its checksum and its place in the lists follow the new name.

#include "YolImMovieFile/CYolImBaseMovieFile.h"
#include "YolImMovieFile/ClipRenamePlan.h"
#include "platform/com/Boundary.h"
#include "platform/win/MoveFile.h"

HRESULT CYolImBaseMovieFile::Rename(IYolClipInfo* clip, const wchar_t* newName, ULONG count,
                                    const LONG* checkSums) noexcept {
  if (!clip || !newName) return E_POINTER;
  if (count > 0 && !checkSums) return E_POINTER;
  return platform::GuardResult([&] {
    platform::ComPtr<IYolClipInfoPathSetter> paths;
    HRESULT hr = clip->QueryInterface(IID_IYolClipInfoPathSetter, paths.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    ClipRenamePlan plan;
    hr = PlanClipRename(clip, newName, plan);
    if (FAILED(hr)) return hr;
    // The check thread must not find a file between its move and the
    // record's new path and key.
    CAutoLock held(&listLock_);
    if (AnyTargetExists(plan)) return E_FAIL;
    hr = MoveClipFiles(plan.moves, platform::MoveFileWithoutReplacing);
    if (FAILED(hr)) {
      log_.Warn(L"[%s] clip rename failed %08x : %s", name_.c_str(), static_cast<unsigned>(hr),
                plan.moves.front().from.c_str());
      return hr;
    }

    const DWORD oldKey = CImporterClipLists::KeyOf(clip);
    const bool published = lists_.FindPublished(oldKey) == clip;
    const bool checked = lists_.FindChecked(oldKey) == clip;
    UnindexClipPaths(clip, oldKey);
    if (published || checked) lists_.Remove(clip);

    // The files have moved: the record takes every new path it can and stays
    // listed, and a path it refused fails the rename.
    HRESULT renamed = S_OK;
    const auto keep = [&](HRESULT step) {
      if (FAILED(step)) renamed = step;
    };
    keep(paths->SetProjectPath(plan.newProjectPath.c_str()));
    for (std::size_t i = 0; i < plan.newMoviePaths.size(); ++i)
      keep(paths->SetMovieFilePath(static_cast<ULONG>(i), plan.newMoviePaths[i].c_str()));
    for (std::size_t i = 0; i < plan.newCopyPaths.size(); ++i)
      keep(paths->SetCopyPath(static_cast<ULONG>(i), plan.newCopyPaths[i].c_str()));
    if (FAILED(renamed))
      log_.Warn(L"[%s] clip record not renamed %08x : %s", name_.c_str(), static_cast<unsigned>(renamed),
                plan.moves.front().from.c_str());
    UpdateCheckSum(clip, count, checkSums);

    const DWORD newKey = CImporterClipLists::KeyOf(clip);
    if (published) lists_.Register(1, &clip);
    // A key already taken keeps the clip entered first.
    if (checked) (void)lists_.EnterChecked(newKey, clip);
    if (published || checked) IndexClipPaths(clip, newKey);
    return renamed;
  });
}
