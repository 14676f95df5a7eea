#pragma once
// The steps of the content window's clip and preset commands that reach no
// window: which folders to open, which clip-cache lists and importers lose
// deleted clips, the DVD-video exporter's run, the check sums a rename must
// avoid, and starting the information file editor.
//
// Threads: the UI thread, as the commands that call them.

#include <filesystem>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolClipCacheControl.h"
#include "YolExporterManager.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"

// The exporter that writes DVD video; only its descriptor names it.
inline constexpr GUID kDvdVideoExporterId = platform::MakeGuid("044691A7-EBA4-43CB-A2AF-89A41239573B");

// The folders of the clips, each once: a project path that is a folder
// itself, else the folder holding it, compared without regard to case, and
// only folders that exist.
std::vector<std::wstring> ClipFoldersToOpen(const ClipList& clips);

// Where deleted clips leave the clip cache: the selected preset's list, or,
// for the library, the list of every user preset that holds them. Presets
// found unreachable when they were selected are left alone. E_FAIL when a
// list did not let its clips go; the other lists still do.
struct ClipCacheScope {
  IYolCatalogInfo* selected = nullptr;
  const std::vector<GUID>* unreachable = nullptr;
};
[[nodiscard]] HRESULT DeleteClipsFromCache(const ClipCacheScope& scope, const ClipList& clips);

// Every importer that produced a clip forgets it.
void RemoveClipsFromImporters(const ImporterList& importers, const ClipList& clips);

// The clips that are not listed in excluded, in their order.
ClipList ClipsExcept(const ClipList& clips, const std::vector<IYolClipInfo*>& excluded);

// Copies of the clips, without their user in/out points, handed to the
// DVD-video exporter, which is then run. 0, or -1 without that exporter or
// without clips, or when the exporter refuses the clips or its run fails.
INT RunDvdVideoExport(IYolExporterManager* manager, const ClipList& clips);

// A detached copy of the clip as it is now; null when none can be made.
platform::ComPtr<IYolClipInfo> SnapshotOfClip(IYolClipInfo* clip);

// After a rename: the record under the old names leaves the clip cache, and
// the renamed clip joins the selected preset and every preset it was
// listed in, so that no list keeps pointing at the old file names. The
// failure of the renamed clip's deferred load (ClipDeferredDetails.h),
// with nothing changed; else E_FAIL when a list did not take its change,
// the others still do.
[[nodiscard]] HRESULT ReplaceRenamedClip(IYolClipCacheControl* cache, const GUID& selectedPreset, IYolClipInfo* before,
                                         IYolClipInfo* renamed);

// The check sums of every clip of every preset the clip is listed in.
std::vector<LONG> CheckSumsOfClipPresets(IYolClipInfo* clip, IYolCatalogInfoManager* store);

// Starts the program by its path with no arguments and no shell, with the
// minimal environment and descriptors of ChildProcess.h, and reaps it when
// it ends. false when it could not start.
[[nodiscard]] bool StartProgram(const std::filesystem::path& program);
