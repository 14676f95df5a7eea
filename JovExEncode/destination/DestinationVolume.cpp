/*
 * Turns away a destination before work starts, by asking the volume probe for the file system's
 * name and comparing it. Each refusal is both logged and shown, so a caller need not report it
 * again.
 */
#include "JovExEncode/destination/DestinationVolume.h"

#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Path.h"

namespace {

void ShowError(HWND parent, const std::wstring& text) {
  ShowCenteredMessageBox(parent, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
}

}  // namespace

HRESULT CheckDestinationFolder(const std::wstring& folder, const VolumeProbe& volume, const CJovLog& log, HWND parent) {
  if (folder.empty()) {
    const std::wstring text = LoadExEncodeString(kExStringNoDestination);
    log.Error(L"%s", text.c_str());
    ShowError(parent, text);
    return E_FAIL;
  }
  // Runs after the empty check, so the probe is not asked about an empty path.
  const auto name = volume.FileSystemName(platform::PathFromWide(folder));
  if (!name) {
    log.Warn(L"GetVolumeInformation() failed. unknwon disk format");
    return S_OK;
  }
  // Matches the whole name exactly, so exFAT and NTFS pass. FAT32 cannot hold a file of 4 GiB or
  // more.
  if (*name == L"FAT" || *name == L"FAT32") {
    log.Warn(L"disk format : %s. File creation may fail with this disk format due to file size limitations.",
             name->c_str());
    ShowError(parent, FormatExEncodeString(kExStringDiskFormatRefused, name->c_str()));
    return E_FAIL;
  }
  log.Info(L"disk format : %s", name->c_str());
  return S_OK;
}
