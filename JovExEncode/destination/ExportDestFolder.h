#pragma once
// The folder an export writes into: the one typed on the page, or a fixed
// destination the user picks through the host (a share reached with its
// preset's account, or a folder picked at once when the preset asks the
// user to browse), refused when it is missing or on FAT.

#include <string>

#include "JovExEncode/destination/ExportShareSession.h"
#include "JovExporter.h"
#include "common/exporters/CExSetting.h"
#include "common/files/MountTable.h"
#include "common/files/VolumeProbe.h"
#include "common/log/JovLog.h"
#include "platform/ui/Handle.h"

struct ExportDestination {
  HWND page = nullptr;
  CJovLog log;
  CExSetting* settings = nullptr;
  // The host's fixed destinations; none leaves the typed folder.
  IJovFixedDestFolderCallback* fixedDestinations = nullptr;
  MountTable mounts = MountTable::Current();
  VolumeProbe volume;
};

// The host's choice of a fixed destination: S_OK with the preset's folder,
// or with browse set when the preset asks the user to browse ("*..." or
// "empty"); E_ABORT when the user cancelled; E_FAIL, shown over the page,
// when its share cannot be reached with the preset's account. The preset
// chosen is remembered for the next choice. A session opened for the check
// goes to session, to be held for the export.
[[nodiscard]] HRESULT ResolveFixedDestFolder(const ExportDestination& destination, std::wstring& folder, bool& browse,
                                             ExportShareSession& session);

// S_OK with the destination folder in folder (which comes in as the page's
// text); E_ABORT when the user cancelled the fixed destination; E_FAIL when
// a refusal was shown or the folder picker cancelled. The caller holds
// session until the export has written its files.
[[nodiscard]] HRESULT GetExportDestFolder(const ExportDestination& destination, std::wstring& folder,
                                          ExportShareSession& session);

// The folder a still export writes into: the fixed destination the host
// chose, else one the user picks under pickerTitle, starting at the last
// folder and remembered; empty when the picker was cancelled. Errors as
// ResolveFixedDestFolder's. The caller holds session until the export has
// written its files.
[[nodiscard]] HRESULT ChooseStillDestFolder(const ExportDestination& destination, const std::wstring& pickerTitle,
                                            std::wstring& folder, ExportShareSession& session);
