#pragma once
// The tip of a preset in the preset trees: its name, its importer, its
// search folder and, in the preset tree, the free space there. Roots,
// favourites and smart presets over a root have no tip. The share and
// encryption passwords of the folder are never read.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "YolCatalogInfo.h"
#include "YolFileBrowser/importers/ImporterHost.h"

// The bytes the caller may still write below the folder; none when the
// folder cannot be asked.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::wstring& folder)>;

// statvfs over the folder: the blocks available to unprivileged users.
std::optional<std::uint64_t> AvailableBytesOf(const std::wstring& folder);

// "%u GB" from 1 GiB, else whole MB, KB or bytes, counts truncated.
std::wstring FormatFreeSpace(std::uint64_t bytes);

// The importer's name as the user knows it: the localized name of the
// listed importer with the folder's importer id when it has one, else the
// name stored in the folder setting.
std::wstring ImporterDisplayName(IYolWatchFolderSetting* folder, const ImporterList& importers);

// The tips hold at most this many characters.
inline constexpr size_t kPresetTipCapacity = 1024;

// None when the panel gives the preset no tip. freeSpace is asked only for
// tips of the preset tree (withFreeSpace).
std::optional<std::wstring> BuildPresetTip(IYolCatalogInfo* preset, const ImporterList& importers, bool withFreeSpace,
                                           const FreeSpaceQuery& freeSpace);
