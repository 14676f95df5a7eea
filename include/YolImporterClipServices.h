#pragma once
// Optional faces of an importer that the browser asks for with
// QueryInterface when it copies or renames a clip. Both are called on the UI
// thread, while no check of the importer's clips is being committed.

#include "YolClipInfo.h"
#include "platform/com/Unknown.h"

// Called after the browser copied a clip's files, with the copy's record and
// the checksums of the copies already made in the same operation. The
// importer may give the copy a checksum that differs from those; the browser
// reads the copy's checksum again afterwards. S_FALSE: left unchanged.
struct IYolImporterClipCheckSumUpdater : IUnknown {
  [[nodiscard]] virtual HRESULT UpdateCheckSum(IYolClipInfo* copiedClip, ULONG count,
                                               const LONG* checkSumsInUse) noexcept = 0;

 protected:
  ~IYolImporterClipCheckSumUpdater() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterClipCheckSumUpdater, "CF6A9F8E-3D5B-4164-9165-3A9504CA80F7");

// Renames a clip's files to a new base name that the browser's dialog has
// already checked for reserved names and characters file names cannot hold;
// checkSums are those of every clip of the preset. A failure keeps the dialog
// open with an error message. Without this face the browser offers no rename.
struct IYolImporterClipRename : IUnknown {
  [[nodiscard]] virtual HRESULT Rename(IYolClipInfo* clip, const wchar_t* newName, ULONG count,
                                       const LONG* checkSums) noexcept = 0;

 protected:
  ~IYolImporterClipRename() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterClipRename, "0A2CFE4B-E26A-44E3-A367-E0F141131B77");

// Offered by an importer whose descriptor has kImporterFlagCopyTargets: the
// importers that read copies of its clips, in order of preference.
struct IYolImporterCopyTargetList : IUnknown {
  virtual ULONG GetCount() noexcept = 0;
  // E_INVALIDARG for an index not below the count.
  [[nodiscard]] virtual HRESULT GetGuid(ULONG index, GUID* importer) noexcept = 0;

 protected:
  ~IYolImporterCopyTargetList() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterCopyTargetList, "20EA8671-7AF3-41B6-A667-AC6EC9D81EB9");
