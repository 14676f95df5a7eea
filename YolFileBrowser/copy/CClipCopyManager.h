#pragma once
// Copies the media files of selected clips into a destination folder after
// the user chose it: refuses FAT volumes, asks when the clips' importers do
// not match the destination or each other, checks the free space behind a
// progress dialog, then copies file by file on a worker thread with
// progress, remaining time, an optional bandwidth limit and a policy for
// names that exist. Afterwards it can make the destination a preset and
// enter the copied clips into that preset's clip cache.
//
// One manager per copy command, on the UI thread; each progress dialog and
// its worker live only inside the step that shows them.

#include <QWidget>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/copy/ClipPathRebase.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "common/files/VolumeProbe.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class CDlgProgressWithCancel;
class CopyBandwidthLimiter;

// The clips of one importer, in the order they were selected.
struct CLIPS_IN_IMPORTER {
  GUID importerGuid;
  std::vector<platform::ComPtr<IYolClipInfo>> clips;
};
using ClipsByImporter = std::vector<std::shared_ptr<CLIPS_IN_IMPORTER>>;

// One clip the copy reached.
struct CLIP_COPY_RESULT {
  platform::ComPtr<IYolClipInfo> clip;
  std::wstring clipFolder;
  // Each source file and where it is now in the clip folder.
  CopiedFileMap copiedFiles;
  // Source files that were not there; a clip with any is not registered.
  std::vector<std::wstring> missingFiles;
};
using ClipCopyResultList = std::vector<std::shared_ptr<CLIP_COPY_RESULT>>;

class CClipCopyManager {
 public:
  CClipCopyManager(QWidget* owner, IJovLogWriter* log, std::shared_ptr<CBrowserSetting> settings,
                   VolumeProbe volumes = VolumeProbe());

  // The whole copy. expectedImporter is the destination preset's importer,
  // all zero without one. S_OK; E_ABORT when the user cancelled or declined;
  // E_FAIL after the error was shown.
  [[nodiscard]] HRESULT CopyClips(const std::vector<IYolClipInfo*>& clips, const std::wstring& destination,
                                  const GUID& expectedImporter, ClipCopyResultList& results);

  // Makes a user preset of the destination read by the source preset's
  // importer (or the importer it names for copies). presetName, when empty,
  // becomes a free name made from the folder's name.
  [[nodiscard]] HRESULT RegisterDestinationPreset(const std::wstring& destination, IYolCatalogInfo* sourcePreset,
                                                  std::wstring& presetName, IYolCatalogInfoManager* store,
                                                  const ImporterList& importers);

  // Enters records of the copied clips, pointed at their copies, into the
  // clip cache of the preset of that name. E_FAIL when the preset or its
  // importer is missing.
  [[nodiscard]] HRESULT AddCopiedClipsToPreset(IYolCatalogInfoManager* store, const std::wstring& presetName,
                                               const ClipCopyResultList& results, const ImporterList& importers);

 private:
  struct COPY_CLIP_PARAM;

  [[nodiscard]] bool DestinationFormatAccepted(const std::wstring& destination);
  [[nodiscard]] bool ImportersConfirmed(const ClipsByImporter& groups, const GUID& expectedImporter);
  [[nodiscard]] HRESULT CalculateNeedDiskSpace(std::size_t clipCount, const ClipsByImporter& groups,
                                               const std::wstring& destination, ULONG& fileCount,
                                               std::uint64_t& byteTotal);
  void CalcFileSizeThread(CDlgProgressWithCancel& dialog, std::size_t clipCount, const ClipsByImporter& groups,
                          ULONG& fileCount, std::uint64_t& byteTotal, const std::atomic<bool>& modalEnded);
  // Adds the sizes of the clip's distinct copy paths to byteTotal; their
  // number. A file that cannot be opened is logged and not counted.
  ULONG GetClipFileSizes(CDlgProgressWithCancel& dialog, IYolClipInfo* clip, std::uint64_t& byteTotal);
  void AddFileSize(CDlgProgressWithCancel& dialog, const std::wstring& path, std::uint64_t& byteTotal);
  [[nodiscard]] HRESULT CopyClipsWithProgress(ULONG fileCount, std::uint64_t byteTotal, const ClipsByImporter& groups,
                                              const std::wstring& targetFolder, const std::wstring& destination,
                                              ClipCopyResultList& results);
  [[nodiscard]] HRESULT CopyAllClips(COPY_CLIP_PARAM& run, const ClipsByImporter& groups);
  [[nodiscard]] HRESULT CopyClipFiles(COPY_CLIP_PARAM& run, IYolClipInfo* clip);
  [[nodiscard]] HRESULT CopyOneFile(COPY_CLIP_PARAM& run, const std::wstring& source, const std::wstring& clipFolder,
                                    CLIP_COPY_RESULT& result);
  [[nodiscard]] bool CopyProgressRoutine(COPY_CLIP_PARAM& run, std::uint64_t transferred, std::uint64_t size);
  void UpdateCopyProgress(COPY_CLIP_PARAM& run, std::uint64_t transferred, std::uint64_t size);
  int Ask(const std::wstring& text);
  void Show(const std::wstring& text, UINT captionId, UINT icon);
  std::wstring FinishedText(const ClipCopyResultList& results) const;

  QWidget* owner_;
  CJovLog log_;
  std::shared_ptr<CBrowserSetting> settings_;
  VolumeProbe volumes_;
};

// The clips grouped by the importer each reports, groups in order of first appearance.
ClipsByImporter SeparateClipsByImporter(const std::vector<IYolClipInfo*>& clips);

// A clip's copy paths, sorted, each once.
std::vector<std::wstring> DistinctCopyPaths(IYolClipInfo* clip);

// The clip's folder name inside the copy: its title, else its project file's
// name without extension, as one safe component; empty when it has neither.
std::wstring ClipFolderName(IYolClipInfo* clip);

// The name a new destination preset proposes for a folder: its last
// component without ':' and '/' at either end, cut on a character boundary
// to 94 UTF-16 units.
std::wstring PresetNameForFolder(const std::wstring& folder);
