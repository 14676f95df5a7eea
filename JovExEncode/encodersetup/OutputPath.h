#pragma once
// The encode process's check of the job's destination before anything is
// encoded: the folder exists (made when missing), has room, and takes a
// new file.

#include <string>

#include "TeskDBRegisterJobInfo.h"
#include "TeskLogger.h"
#include "common/files/VolumeProbe.h"

// Bytes a destination volume must still have free: 100 MiB.
constexpr std::uint64_t kEncodeMinimumFreeBytes = 0x6400000;

// The job's output path and overwrite flag. The job's failure when it has
// no destination; TESK_E_CREATE_FILE when the folder cannot be made or takes
// no file; TESK_E_DISK_FULL below 100 MiB free. Each failure is logged.
[[nodiscard]] HRESULT GetOutputPath(ITeskDBRegisterJobInfo* job, ITeskLogger* logger, const VolumeProbe& volume,
                                    std::wstring* path, INT* overwrite);
