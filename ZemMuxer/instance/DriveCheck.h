#pragma once
// What the muxer instance learns of its output drive when it takes its
// parameters: whether an existing output file may be written, the file
// system's size cap, whether the drive is optical (write-once), and the
// free-space reserve that follows from it.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/files/VolumeProbe.h"
#include "platform/com/Result.h"

// errno of opening an existing file for writing (without changing it), 0
// when it can be.
using WriteProbe = std::function<int(const std::filesystem::path& file)>;
int ProbeWritable(const std::filesystem::path& file);

struct DriveFacts {
  std::uint32_t fileSystemCapKiB = 0;  // 4096000 on FAT32, 2048000 on FAT16, else 0
  bool optical = false;
};

// Checks the drive of path; splitSizeKiB takes the cap when it is larger,
// reserve rises to 128 MiB on a write-once drive. The result is S_OK or
// the error of the existing file that cannot be written.
[[nodiscard]] HRESULT CheckDrive(const std::filesystem::path& path, const VolumeProbe& volume,
                                 const WriteProbe& writeProbe, std::uint32_t& splitSizeKiB, std::uint64_t& reserve,
                                 DriveFacts& facts);
