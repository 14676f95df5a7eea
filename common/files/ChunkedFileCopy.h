#pragma once
// Copies one regular file in large chunks inside the kernel
// (copy_file_range, with read and write where the kernel cannot), asking
// its caller after every chunk whether to go on. The copy is written to a
// hidden file beside the target and renamed onto it when complete, so the
// target name never shows a partial file; a failed or stopped copy removes
// what it wrote. The copy keeps the source's modification time and its
// permission bits as far as the umask allows. Pages of both files are
// dropped from the cache behind the copy, so large recordings do not
// flood it. A file on a share that is not mounted, on either side, is copied
// through the process's SMB session in chunks of the same size.

#include <cstdint>
#include <filesystem>
#include <functional>

inline constexpr std::size_t kDefaultCopyChunkBytes = 8u << 20;

struct ChunkedCopyOptions {
  std::size_t chunkBytes = kDefaultCopyChunkBytes;
  // Otherwise an existing target makes the copy fail with EEXIST.
  bool replaceExisting = false;
};

// Called once before the first byte and after every chunk with the bytes
// copied and the file's size; false stops the copy.
using ChunkProgress = std::function<bool(std::uint64_t transferred, std::uint64_t size)>;

// 0 when the target is complete; ECANCELED when progress stopped it; else
// the errno of the step that failed (EISDIR or EINVAL for a source that is
// not a regular file).
int CopyFileInChunks(const std::filesystem::path& source, const std::filesystem::path& target,
                     const ChunkedCopyOptions& options, const ChunkProgress& progress);
