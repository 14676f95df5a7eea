/*
 * Applies clip commands to the clip cache, the importers and an exporter, and answers questions
 * about clips from their paths and presets. No function here keeps state between calls: the cache
 * is passed in or reached by asking a preset's store for its cache interface. Changes that touch
 * several cache lists carry on after one list fails and report the failure at the end. Clips are
 * shared by reference, so the export and the snapshot work on clones and leave the caller's clips
 * as they are. Starting a program stands apart: it leaves a detached thread behind that waits for
 * the child.
 */
#include "YolFileBrowser/contentwnd/ClipCommandSteps.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <thread>

#include "YolClipCacheControl.h"
#include "YolFileBrowser/viewrules/GuidKeyLess.h"
#include "common/clips/ClipDeferredDetails.h"
#include "common/clips/CloneClipInfo.h"
#include "common/plugins/ChildProcess.h"
#include "platform/text/Utf.h"

extern char** environ;

using platform::ComPtr;
using platform::QueryAs;

namespace {

// The size test comes first because std::equal with three iterators reads as many characters from
// b as a has. Characters are lowered one for one.
bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
         });
}

std::filesystem::path PathFromText(LPCWSTR text) {
  return std::filesystem::path(platform::WideToUtf8(text ? text : L""));
}

// The error_code overload keeps is_directory from throwing, so a path that cannot be examined
// simply counts as no folder.
bool IsFolder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// The cache is a second interface of the store that owns the preset. A null preset, a store that
// cannot be had and a store without that interface all give null.
ComPtr<IYolClipCacheControl> ClipCacheOf(IYolCatalogInfo* preset) {
  ComPtr<IYolCatalogInfoManager> store;
  if (!preset || FAILED(preset->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) || !store) return {};
  return QueryAs<IYolClipCacheControl>(store.Get());
}

// A null list lists nothing, so callers need not supply one.
bool Listed(const std::vector<GUID>* list, const GUID& guid) {
  return list && std::find(list->begin(), list->end(), guid) != list->end();
}

// The first descriptor with the wanted id and a name decides: if creating that exporter fails, the
// search ends with null and no later entry is tried.
ComPtr<IUnknown> CreateDvdVideoExporter(IYolExporterManager* manager) {
  const INT count = manager->GetCount();
  for (INT index = 0; index < count; ++index) {
    _YOL_EXPORTER_INFO info{};
    info.size = sizeof info;
    if (FAILED(manager->GetInfo(static_cast<UINT>(index), &info)) || info.id != kDvdVideoExporterId || !info.name)
      continue;
    ComPtr<IUnknown> exporter;
    if (SUCCEEDED(manager->CreateExporter(info.name, exporter.ReleaseAndGetAddressOf()))) return exporter;
    return {};
  }
  return {};
}

}  // namespace

std::vector<std::wstring> ClipFoldersToOpen(const ClipList& clips) {
  std::vector<std::wstring> folders;
  for (const auto& clip : clips) {
    std::filesystem::path folder = PathFromText(clip->GetProjectPath());
    // Goes up one level only. For "/a/b/c.mov" the file is no folder, so "/a/b" is tested; if that
    // does not exist either, the clip adds nothing.
    if (!IsFolder(folder)) folder = folder.parent_path();
    if (!IsFolder(folder)) continue;
    const std::wstring text = platform::Utf8ToWide(folder.native());
    if (std::none_of(folders.begin(), folders.end(), [&](const auto& each) { return EqualIgnoringCase(each, text); }))
      folders.push_back(text);
  }
  return folders;
}

HRESULT DeleteClipsFromCache(const ClipCacheScope& scope, const ClipList& clips) {
  if (!scope.selected || clips.empty()) return S_OK;
  const ComPtr<IYolClipCacheControl> cache = ClipCacheOf(scope.selected);
  if (!cache) return S_OK;
  // Any selection but the library has one list to clean. An unreachable preset, or one without a
  // GUID, is left alone and still reported as S_OK.
  if ((scope.selected->GetCatalogType() & kCatalogTypeMask) != kCatalogTypeLibrary) {
    const GUID* guid = scope.selected->GetCatalogGuid();
    if (guid && !Listed(scope.unreachable, *guid)) return cache->DeleteClipInfoList(*guid, clips);
    return S_OK;
  }
  ComPtr<IYolCatalogInfoManager> store;
  // The store the cache came from.
  if (FAILED(scope.selected->GetCatalogInfoManager(store.ReleaseAndGetAddressOf())) || !store) return E_FAIL;
  // The comparator's type is a plain function pointer, so the map must be given the function here;
  // a default-constructed map would hold a null one.
  std::map<GUID, ClipList, decltype(&GuidKeyLess)> byPreset(&GuidKeyLess);
  for (ULONG index = 0; index < store->GetUserCatalogInfoCount(); ++index) {
    ComPtr<IYolCatalogInfo> preset;
    if (FAILED(store->GetUserCatalogInfo(index, preset.ReleaseAndGetAddressOf())) || !preset->GetCatalogGuid())
      continue;
    const GUID guid = *preset->GetCatalogGuid();
    // Collects the clips per preset, so that each list is changed in one call. The break adds a
    // clip once even if it names the same preset twice.
    for (const auto& clip : clips)
      for (ULONG each = 0; each < clip->GetPresetCount(); ++each)
        if (const GUID* listed = clip->GetPresetGuid(each); listed && *listed == guid) {
          byPreset[guid].push_back(clip);
          break;
        }
  }
  HRESULT deleted = S_OK;
  for (const auto& [guid, presetClips] : byPreset)
    if (!Listed(scope.unreachable, guid) && FAILED(cache->DeleteClipInfoList(guid, presetClips))) deleted = E_FAIL;
  return deleted;
}

void RemoveClipsFromImporters(const ImporterList& importers, const ClipList& clips) {
  for (const auto& clip : clips) {
    const GUID* producer = clip->GetImporterGuid();
    if (!producer) continue;
    // The search does not stop at the first hit: every importer whose descriptor carries the
    // producer's id is told.
    for (const auto& importer : importers) {
      IMPORTER_DESC desc{};
      if (SUCCEEDED(importer->GetImporterDesc(&desc)) && desc.id == *producer)
        (void)importer->RemoveClip(clip.Get());  // the clip is given
    }
  }
}

ClipList ClipsExcept(const ClipList& clips, const std::vector<IYolClipInfo*>& excluded) {
  ClipList kept;
  // Clips are told apart by pointer, not by content, so a clone of an excluded clip would be kept.
  for (const auto& clip : clips)
    if (std::find(excluded.begin(), excluded.end(), clip.Get()) == excluded.end()) kept.push_back(clip);
  return kept;
}

INT RunDvdVideoExport(IYolExporterManager* manager, const ClipList& clips) {
  if (!manager) return -1;
  const ComPtr<IUnknown> exporter = CreateDvdVideoExporter(manager);
  if (!exporter || clips.empty()) return -1;
  ClipList copies;
  for (const auto& clip : clips) {
    ComPtr<IYolClipInfo> copy;
    if (FAILED(CloneClipInfo(clip.Get(), copy.ReleaseAndGetAddressOf()))) continue;
    // Clearing the in/out points on the copy leaves the user's points on the original clip. A clip
    // that could not be cloned was skipped above.
    if (auto inOut = QueryAs<IYolClipUserMovieInOutInfo>(copy.Get())) inOut->Clear();
    copies.push_back(copy);
  }
  // These pointers own nothing. The references in copies keep the clips alive until Run has
  // returned.
  std::vector<IYolClipInfo*> raw;
  for (const auto& copy : copies) raw.push_back(copy.Get());
  // The descriptor vouches for the slots; there is no interface id to ask.
  auto* dvd = static_cast<IYolDvdVideoExporter*>(exporter.Get());
  if (FAILED(dvd->SetClips(static_cast<INT>(raw.size()), raw.data()))) return -1;
  return SUCCEEDED(dvd->Run(0)) ? 0 : -1;
}

ComPtr<IYolClipInfo> SnapshotOfClip(IYolClipInfo* clip) {
  ComPtr<IYolClipInfo> copy;
  if (!clip || FAILED(CloneClipInfo(clip, copy.ReleaseAndGetAddressOf()))) return {};
  return copy;
}

HRESULT ReplaceRenamedClip(IYolClipCacheControl* cache, const GUID& selectedPreset, IYolClipInfo* before,
                           IYolClipInfo* renamed) {
  if (!cache || !renamed) return E_POINTER;
  // Details not read yet would be read from the old record's rows, which
  // the deletion takes away.
  if (const HRESULT hr = LoadDeferredClipDetails(renamed); FAILED(hr)) return hr;
  // The selected preset goes first, and the clip's own presets follow without repeats: with A
  // selected and a clip listed in A and B, the clip is added to A and B once each.
  std::vector<GUID> presets{selectedPreset};
  for (ULONG index = 0; index < renamed->GetPresetCount(); ++index)
    if (const GUID* guid = renamed->GetPresetGuid(index);
        guid && std::find(presets.begin(), presets.end(), *guid) == presets.end())
      presets.push_back(*guid);
  HRESULT replaced = S_OK;
  // A failed deletion is remembered but does not stop the additions. Without an old record there
  // is nothing to delete and only the additions run.
  if (before && FAILED(cache->DeleteClipInfoList(selectedPreset, {ComPtr<IYolClipInfo>(before)}))) replaced = E_FAIL;
  for (const GUID& preset : presets)
    if (FAILED(cache->AddCatalogClipInfoList(preset, {ComPtr<IYolClipInfo>(renamed)}))) replaced = E_FAIL;
  return replaced;
}

std::vector<LONG> CheckSumsOfClipPresets(IYolClipInfo* clip, IYolCatalogInfoManager* store) {
  std::vector<LONG> checkSums;
  auto cache = QueryAs<IYolClipCacheControl>(store);
  if (!clip || !cache) return checkSums;
  for (ULONG index = 0; index < clip->GetPresetCount(); ++index) {
    ComPtr<IYolCatalogInfo> preset;
    const LPCWSTR name = clip->GetPresetName(index);
    // Presets are found by name here, not by GUID; a nameless or unknown one is passed over.
    if (!name || FAILED(store->GetCatalogInfo(name, preset.ReleaseAndGetAddressOf()))) continue;
    YolClipInfoList cached;
    (void)cache->LoadCatalogClipInfoList(preset.Get(), cached);  // a list that cannot be read adds none
    // The sums are neither sorted nor made unique, so a clip listed in two of the presets
    // contributes its sum twice.
    for (const auto& each : cached) checkSums.push_back(each->GetCheckSum());
  }
  return checkSums;
}

bool StartProgram(const std::filesystem::path& program) {
  // argv needs writable characters, so the path is copied into a string that lives until the spawn
  // is done.
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  CloseDescriptorsAboveStandard(actions);
  const ChildEnvironment environment(environ);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, path.c_str(), &actions, nullptr, argv, environment.Get());
  // Destroyed before the result is looked at, so that both outcomes release the actions.
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself rather than -1, hence the comparison with zero.
  if (spawned != 0) return false;
  // The program outlives the command; a waiting thread keeps it from
  // lingering as a zombie when it ends.
  std::thread([child] {
    int status = 0;
    // Only an interrupted wait is repeated; any other failure ends the thread. The id is captured
    // by value because StartProgram returns long before the child need end.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}
