/*
 * Lists the removable drives and writable optical recorders once, at construction, and answers
 * questions about a path from that list. An entry with a recorder is optical; one without is an
 * ordinary drive. Checking an optical target can go as far as formatting a blank medium or, after
 * two confirmations, erasing a used one, so the check talks to the user and may take long. Erasing
 * and ejecting are bracketed by acquiring and releasing exclusive access to the recorder.
 */
#include "JovOpticalDriveUtil/CRemovableDriveUtil.h"

#include <sys/statvfs.h>

#include "JovOpticalDriveUtil/CDiscFormatData.h"
#include "JovOpticalDriveUtil/CDiscFormatErase.h"
#include "JovOpticalDriveUtil/CDiscMaster.h"
#include "JovOpticalDriveUtil/CDlgWaiting.h"
#include "JovOpticalDriveUtil/DriveStrings.h"
#include "common/files/MountTable.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"

namespace {

bool IsRewritable(LONG mediaType) {
  switch (mediaType) {
    case 3:   // CD-RW
    case 5:   // DVD-RAM
    case 7:   // DVD+RW
    case 10:  // DVD-RW
    case 13:  // DVD+RW dual layer
    case 16:  // HD DVD-RAM
    case 19:  // BD-RE
      return true;
    default:
      return false;
  }
}

bool AskYes(HWND parent, const wchar_t* text) {
  // The second button, No, is the default, so pressing Enter at once does not agree to an erase.
  return ShowCenteredMessageBox(parent, text, kTextConfirm, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void ShowError(HWND parent, const wchar_t* text) {
  ShowCenteredMessageBox(parent, text, kTextError, MB_OK | MB_ICONERROR);
}

}  // namespace

ULONGLONG DriveSystem::FreeBytesForCaller(const std::wstring& root) {
  struct statvfs status {};
  if (::statvfs(platform::WideToUtf8(root).c_str(), &status) != 0) return 0;
  // f_bavail counts the blocks an unprivileged caller may use, in units of f_frsize. It is widened
  // before the multiplication to keep large volumes from overflowing. A failed statvfs gives 0
  // above, which HasFreeSpace takes as full.
  return static_cast<ULONGLONG>(status.f_bavail) * status.f_frsize;
}

CRemovableDriveUtil::CRemovableDriveUtil(IJovLogWriter* logger, VolumeProvider& volumes, DriveSystem system)
    : log_(logger), system_(std::move(system)) {
  // Ordinary drives are listed before optical ones, and Find returns the first match in that
  // order.
  EnumRemovable(volumes);
  EnumWritableOptical();
}

void CRemovableDriveUtil::EnumRemovable(VolumeProvider& volumes) {
  log_.Info(L"enum removable except optical");
  for (const MountedVolume& volume : volumes.MountedVolumes()) {
    // Optical volumes are left out here because EnumWritableOptical adds them together with their
    // recorder. A USB disk counts even when it does not report itself as removable.
    if (volume.optical || volume.floppy || !(volume.removable || volume.usb)) continue;
    auto entry = std::make_shared<REMOVABLE_INFO>();
    entry->drive = platform::Utf8ToWide(volume.mountPoint);
    log_.Info(L"drive : %s", entry->drive.c_str());
    drives_.push_back(std::move(entry));
  }
}

void CRemovableDriveUtil::EnumWritableOptical() {
  log_.Info(L"enum writable optical drive");
  CDiscMaster master;
  LONG count = 0;
  // Without a disc master the list keeps the ordinary drives already found.
  if (!master.Initialize() || !master.GetCount(count)) return;
  for (LONG index = 0; index < count; ++index) {
    auto recorder = std::make_shared<CDiscRecorderImpl>();
    // A recorder that fails to initialise is skipped, and the remaining ones are still tried.
    if (FAILED(recorder->Initialize(master.GetUniqueId(index)))) continue;
    const std::wstring root = recorder->GetVolumePath(0);
    if (!recorder->CanWrite()) {
      log_.Info(L"drive : %s is not writable", root.c_str());
      continue;
    }
    // The recorder is moved into the entry here, so the root was read from it beforehand and the
    // log line below uses that copy.
    drives_.push_back(std::make_shared<REMOVABLE_INFO>(REMOVABLE_INFO{root, std::move(recorder)}));
    log_.Info(L"drive : %s", root.c_str());
  }
}

void CRemovableDriveUtil::GetDriveList(JovRemovableDriveList& list) const {
  // The caller's list is replaced with newly made objects, so changing them does not affect the
  // entries kept here. Drives without a recorder get an empty product name.
  list.clear();
  for (const auto& entry : drives_)
    list.push_back(std::make_shared<JOV_REMOVABLE_DRIVE_INFO>(
        JOV_REMOVABLE_DRIVE_INFO{entry->drive, entry->recorder ? entry->recorder->GetProductId() : L""}));
}

// A recorder whose medium is not mounted has no root and matches nothing.
const REMOVABLE_INFO* CRemovableDriveUtil::Find(const std::wstring& path) const {
  // The result points into an entry owned by drives_, so it must not outlive this object.
  const std::string wanted = platform::WideToUtf8(path);
  for (const auto& entry : drives_)
    if (!entry->drive.empty() && PathIsUnder(wanted, platform::WideToUtf8(entry->drive))) return entry.get();
  return nullptr;
}

HRESULT CRemovableDriveUtil::CheckDriveWritable(HWND parent, const std::wstring& folder, int& isOptical,
                                                int& writable) {
  log_.Info(L"CheckDriveWritable(%s)", folder.c_str());
  isOptical = 0;
  const REMOVABLE_INFO* entry = Find(folder);
  if (entry && entry->recorder) {
    isOptical = 1;
    log_.Info(L"dest folder is optical drive");
    return CheckOpticalMediaStatus(parent, *entry, writable);
  }
  // A folder under no listed drive also ends here and is reported as writable. This answers only
  // whether an optical medium stands in the way, not whether the folder accepts files.
  writable = 1;
  log_.Info(L"dest folder is not optical drive");
  return S_OK;
}

HRESULT CRemovableDriveUtil::CheckOpticalMediaStatus(HWND parent, const REMOVABLE_INFO& entry, int& writable) {
  log_.Info(L"CheckOpticalMediaStatus()");
  // Cleared first, so that the early error returns leave it at 0.
  writable = 0;
  CDiscFormatDataImpl format;
  LONG mediaType = 0;
  if (FAILED(format.Initialize(entry.recorder.get(), kClientName)) ||
      FAILED(format.GetCurrentPhysicalMediaType(mediaType))) {
    log_.Error(L"unknown media type. maybe no media");
    ShowError(parent, kTextNoMedia);
    return E_FAIL;
  }
  log_.Info(L"current media type : 0x%02x (IMAPI_MEDIA_PHYSICAL_TYPE)", mediaType);
  LONG status = 0;
  // Only the success of this call counts; the status value is not used further.
  if (FAILED(format.GetCurrentMediaStatus(status))) {
    log_.Error(L"unknown media status");
    ShowError(parent, kTextNoStatus);
    return E_FAIL;
  }
  int blank = 0;
  // Blank media are formatted before the type is judged, and the format's result becomes the
  // answer. If the blankness query itself fails, the medium is handled by type and free space
  // instead.
  if (SUCCEEDED(format.GetMediaHeuristicallyBlank(blank)) && blank) {
    log_.Info(L"GetMediaHeuristicallyBlank() return blank media");
    const HRESULT result = FormatOpticalMedia(parent, entry, mediaType, log_.Get(), system_.run);
    if (SUCCEEDED(result)) writable = 1;
    return result;
  }
  // These two types must be caught before the last branch, whose upper bound would let them in.
  if (mediaType == 0 || mediaType == 12) {
    log_.Error(L"unknown media");
    ShowError(parent, kTextUnknownMedia);
  } else if (IsRewritable(mediaType)) {
    // A rewritable medium with room left is used as it is; erasing is offered only when it is
    // full.
    if (HasFreeSpace(entry))
      writable = 1;
    else
      OfferErase(parent, entry, mediaType, writable);
  } else if (mediaType <= 19) {
    // Other types cannot be erased, so a full one ends with the request for an empty disc.
    if (HasFreeSpace(entry)) {
      writable = 1;
    } else {
      log_.Error(L"already burned");
      ShowError(parent, kTextInsertEmpty);
    }
  }
  return writable ? S_OK : E_FAIL;
}

bool CRemovableDriveUtil::HasFreeSpace(const REMOVABLE_INFO& entry) const { return system_.freeBytes(entry.drive) > 0; }

void CRemovableDriveUtil::OfferErase(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType, int& writable) {
  log_.Info(L"already burned. erase media or not");
  // The second question is asked only after a yes to the first. A no to either leaves writable at
  // the caller's 0, and the check then returns E_FAIL.
  if (!AskYes(parent, kTextAskErase) || !AskYes(parent, kTextContentLost)) {
    log_.Info(L"erase cancelled");
    return;
  }
  log_.Info(L"erase media");
  Erase(parent, entry, mediaType, writable);
}

void CRemovableDriveUtil::Erase(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType, int& writable) {
  // Lives until the end of the method, so the window covers the formatting as well as the erase.
  CDlgWaiting waiting(platform::ui::WidgetOf(parent), kTextErasing);
  CDiscRecorderImpl& recorder = *entry.recorder;
  recorder.AcquireExclusiveAccess(true, kClientName);
  CDiscFormatErase erase;
  const bool erased = SUCCEEDED(erase.Initialize(&recorder, kClientName)) && SUCCEEDED(erase.EraseMedia());
  if (!erased) log_.Error(L"erase media failed : %s", erase.GetErrorText().c_str());
  // Released whether or not the erase worked, and before the formatting starts.
  recorder.ReleaseExclusiveAccess();
  // An erased medium becomes writable only once it has been formatted too; if either step fails,
  // writable keeps its value.
  if (erased && SUCCEEDED(FormatOpticalMedia(parent, entry, mediaType, log_.Get(), system_.run))) writable = 1;
}

HRESULT CRemovableDriveUtil::EjectMedia(const std::wstring& path) {
  log_.Info(L"EjectMedia(%s)", path.c_str());
  const REMOVABLE_INFO* entry = Find(path);
  // Ordinary removable drives have no recorder and cannot be ejected this way.
  if (!entry || !entry->recorder) return E_FAIL;
  entry->recorder->AcquireExclusiveAccess(true, kClientName);
  // The result is kept so that access is released before returning, also when the eject fails.
  const int ejected = entry->recorder->EjectMedia();
  entry->recorder->ReleaseExclusiveAccess();
  return ejected ? S_OK : E_FAIL;
}
