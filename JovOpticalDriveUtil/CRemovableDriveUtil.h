#pragma once
// The drive service of one export call: the removable and USB drives and
// the writable optical recorders found at creation, the destination check
// with its medium check (erase and format after asking), and the eject.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovOpticalDriveUtil.h"
#include "JovOpticalDriveUtil/CDiscRecorder.h"
#include "JovOpticalDriveUtil/UdfFormat.h"
#include "common/files/VolumeProvider.h"
#include "common/log/JovLog.h"
#include "platform/ui/Handle.h"

struct REMOVABLE_INFO {
  // The mount point of a removable drive, the first volume path of a recorder.
  std::wstring drive;
  // Empty for a removable drive.
  std::shared_ptr<CDiscRecorderImpl> recorder;
};

// What the service asks of the system besides the drives themselves.
struct DriveSystem {
  CommandRunner run = SpawnCommandRunner();
  // Bytes the caller may still write below the root.
  std::function<ULONGLONG(const std::wstring& root)> freeBytes = FreeBytesForCaller;

  static ULONGLONG FreeBytesForCaller(const std::wstring& root);
};

class CRemovableDriveUtil {
 public:
  // Enumerates the drives at once.
  CRemovableDriveUtil(IJovLogWriter* logger, VolumeProvider& volumes, DriveSystem system = {});

  const std::vector<std::shared_ptr<REMOVABLE_INFO>>& Drives() const { return drives_; }
  void GetDriveList(JovRemovableDriveList& list) const;
  [[nodiscard]] HRESULT CheckDriveWritable(HWND parent, const std::wstring& folder, int& isOptical, int& writable);
  [[nodiscard]] HRESULT EjectMedia(const std::wstring& path);

  // The client name the library acquires recorders under.
  static constexpr const wchar_t* kClientName = L"Fernhill";

 private:
  void EnumRemovable(VolumeProvider& volumes);
  void EnumWritableOptical();
  const REMOVABLE_INFO* Find(const std::wstring& path) const;
  [[nodiscard]] HRESULT CheckOpticalMediaStatus(HWND parent, const REMOVABLE_INFO& entry, int& writable);
  void OfferErase(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType, int& writable);
  void Erase(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType, int& writable);
  bool HasFreeSpace(const REMOVABLE_INFO& entry) const;

  CJovLog log_;
  DriveSystem system_;
  std::vector<std::shared_ptr<REMOVABLE_INFO>> drives_;
};
