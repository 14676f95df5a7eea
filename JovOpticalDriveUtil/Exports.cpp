/*
 * Turns three exported calls into single uses of the drive service. Needed pointers that are null
 * are refused with E_POINTER before any drive is looked at; then a volume provider and a service
 * are built, used once and dropped, so each call sees the drives as they are now.
 */
#include "JovOpticalDriveUtil.h"
#include "JovOpticalDriveUtil/CRemovableDriveUtil.h"
#include "platform/com/Boundary.h"

[[nodiscard]] HRESULT GetWritableRemovableDriveList(IJovLogWriter* logger, JovRemovableDriveList* list) {
  if (!list) return E_POINTER;
  return platform::GuardResult([&] {
    const auto volumes = CreateUdevVolumeProvider();
    // The provider is a named local because the temporary service takes it by reference.
    CRemovableDriveUtil(logger, *volumes).GetDriveList(*list);
    return S_OK;
  });
}

[[nodiscard]] HRESULT CheckOpticalDriveWritable(IJovLogWriter* logger, HWND parent, const wchar_t* folder,
                                                int* isOptical, int* writable) {
  if (!folder || !isOptical || !writable) return E_POINTER;
  return platform::GuardResult([&] {
    const auto volumes = CreateUdevVolumeProvider();
    return CRemovableDriveUtil(logger, *volumes).CheckDriveWritable(parent, folder, *isOptical, *writable);
  });
}

[[nodiscard]] HRESULT EjectOpticalMedia(IJovLogWriter* logger, HWND, const wchar_t* path) {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    const auto volumes = CreateUdevVolumeProvider();
    return CRemovableDriveUtil(logger, *volumes).EjectMedia(path);
  });
}
