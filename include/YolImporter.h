#pragma once
// The importer plug-in contract. An importer plug-in is a ".yoli" library in
// the program folder; the browser core creates its importers through the
// factory exports below, hands each the search folders of a preset and the
// clips its clip cache knows, runs the importer's check and takes the clips
// the importer publishes. The browser calls these methods by slot, so their
// order is fixed.
//
// Threads: the browser calls an importer from its UI thread, and calls
// GetClipCount and CommitCheck from inside the notification callback on the
// importer's check thread. Every method that touches the clip lists takes the
// importer's one re-entrant lock. StartCheck, StopCheck, AddFolder and
// ClearFolders wait for the check thread and must not be called from inside
// the callback. The folder list is changed only while no check runs.

#include "YolClipInfo.h"
#include "YolProductSetting.h"
#include "YolWatchFolderSetting.h"
#include "platform/com/Unknown.h"

// IMPORTER_DESC flags.
// The importer names substitute importers for copies of its clips.
inline constexpr INT kImporterFlagCopyTargets = 0x1;
// The importer reads recordings protected by a per-folder encryption
// password; only then does the preset dialog offer that password.
inline constexpr INT kImporterFlagEncryptionPassword = 0x2;

// What GetImporterDesc fills. The caller owns the record; the importer owns
// the texts, which stay valid while the importer lives.
struct IMPORTER_DESC {
  // The internal name, also the bracketed prefix of the importer's log lines.
  const wchar_t* name;
  // The presets' watch-folder settings name their importer by this id.
  GUID id;
  // Always 0.
  INT reserved;
  INT flags;
  // Shown to the user.
  const wchar_t* localizedName;
  // Shown under the importer choice of the preset dialog.
  const wchar_t* description;
};

// The kinds of CheckClipInfoNotifyCallback.
enum CheckClipInfoNotifyKind : ULONG {
  // text: the folder or file being handled; an empty text clears it.
  CheckClipInfoNotify_Parsing = 1,
  // text null. The browser commits on the calling thread, inside the call.
  CheckClipInfoNotify_Update = 2,
  // text null. Sent exactly once per check, right after the final kind 2,
  // and only when the check ran to its end.
  CheckClipInfoNotify_CheckDone = 3,
  // text: the IYolClipInfo of one clip whose state changed, passed as a
  // pointer. The browser takes a reference during the call, so the importer
  // may drop the clip afterwards.
  CheckClipInfoNotify_ClipStatusUpdate = 4,
};

struct IYolImporter;

// The browser's notification function, handed to StartCheck with an opaque
// context. The importer passes its own IYolImporter, calls it from its check
// thread without holding its list lock, and ignores the result.
using CheckClipInfoNotifyCallback = HRESULT (*)(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context);

// Clip identity inside an importer: the clip's 32-bit checksum
// (IYolClipInfo::GetCheckSum) keys the published list and the check result;
// it must stay the same for an unchanged recording at an unchanged path,
// because the clip cache matches clips by checksum and project path.
//
// Publishing rule of CommitCheck:
// - While the check runs, a commit appends every clip of the check result
//   whose checksum is not yet published, in ascending order of the checksum
//   taken as unsigned, with one reference more; nothing is removed.
// - The first commit after a check that ran to its end makes the published
//   list exactly the check result, in its order; further commits change
//   nothing until the next StartCheck. A stopped check never removes a clip.
// - A search folder (or sub-folder) that cannot be enumerated, such as a share
//   that is offline, keeps the clips last published under it: the importer
//   enters them into the check result and logs a warning, so that the final
//   commit does not drop them with their user data.
struct IYolImporter : IUnknown {
  [[nodiscard]] virtual HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept = 0;
  // Forgets and releases every published and checked clip; a running check
  // goes on.
  virtual HRESULT ClearClips() noexcept = 0;
  // Publishes clips the browser already knows (clips may be null when count
  // is 0): one reference to each clip whose checksum is not yet published,
  // appended in the given order; a clip whose checksum is published is skipped.
  [[nodiscard]] virtual HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept = 0;
  // Forgets the clip with that clip's checksum from both lists.
  [[nodiscard]] virtual HRESULT RemoveClip(IYolClipInfo* clip) noexcept = 0;
  // The number of published clips.
  virtual ULONG GetClipCount() noexcept = 0;
  // The index-th published clip with one reference; E_INVALIDARG and *clip
  // untouched for an index not below the count.
  [[nodiscard]] virtual HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept = 0;
  // Keeps callback and context, empties the check result and starts a check
  // thread; the published list is left as it is. S_FALSE when the importer
  // leaves a running check alone rather than restart it.
  [[nodiscard]] virtual HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept = 0;
  // Signals the check to stop and waits for its thread.
  virtual HRESULT StopCheck() noexcept = 0;
  // Publishes the check result by the publishing rule above.
  [[nodiscard]] virtual HRESULT CommitCheck() noexcept = 0;
  // Stops and awaits a running check, then keeps the folder (one reference).
  [[nodiscard]] virtual HRESULT AddFolder(IYolWatchFolderSetting* folder) noexcept = 0;
  // Stops and awaits a running check, then releases every folder.
  virtual HRESULT ClearFolders() noexcept = 0;

 protected:
  ~IYolImporter() = default;
};
PLATFORM_INTERFACE_ID(IYolImporter, "B98AEF66-F7FC-46B5-A00B-87D1266BE424");

// The reader settings the browser hands an importer before it starts checks.
// An importer that is never told uses reader type 1, index mode 1 and no
// time-based seek.
struct IYolImporter3 : IUnknown {
  virtual HRESULT SetFileReaderType(INT type) noexcept = 0;
  virtual HRESULT SetFileReaderUseIndexMode(INT useIndexMode) noexcept = 0;

 protected:
  ~IYolImporter3() = default;
};
PLATFORM_INTERFACE_ID(IYolImporter3, "F40A0605-D17B-4BAF-BA5A-76D00B7BCF22");

struct IYolImporter4 : IUnknown {
  virtual HRESULT SetFileReaderUseTimeBasedSeek(INT useTimeBasedSeek) noexcept = 0;

 protected:
  ~IYolImporter4() = default;
};
PLATFORM_INTERFACE_ID(IYolImporter4, "09A95FB3-962E-45A1-BC9A-6F271993AA7F");

// Whether the importer takes a file of that name (or path) as a clip, told
// from the name alone, so that a preset dialog can offer the importer that
// reads what a folder holds.
struct IYolImporterFileNames : IUnknown {
  virtual BOOL TakesFileName(LPCWSTR name) noexcept = 0;

 protected:
  ~IYolImporterFileNames() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterFileNames, "110A090B-FD2A-476F-BAFF-FA71D8C03FAE");

// What CreateYolEnumImporter answers. It has no interface id of its own;
// only Next, the first method after those of IUnknown, is called.
struct IYolEnumImporter : IUnknown {
  // S_OK (0) with one more importer (one reference), S_FALSE (1) at the
  // end; any other value is a failure.
  [[nodiscard]] virtual HRESULT Next(IYolImporter** importer) noexcept = 0;

 protected:
  ~IYolEnumImporter() = default;
};

// The factory exports of an importer plug-in (C linkage, looked up by name).
// Each creates its object with references to the product identity and the
// log writer (either may be null) and answers it with one reference; out is
// untouched on failure. The browser looks for the enumerator export first.
using CreateYolImporterFunction = HRESULT (*)(IYolImporter** out, IYolProductBrowserSetting* product,
                                              IJovLogWriter* log);
using CreateYolEnumImporterFunction = HRESULT (*)(IYolEnumImporter** out, IYolProductBrowserSetting* product,
                                                  IJovLogWriter* log);
inline constexpr char kCreateYolImporterExport[] = "CreateYolImporter";
inline constexpr char kCreateYolEnumImporterExport[] = "CreateYolEnumImporter";
