#pragma once
// The multiplexer's thin file layer over POSIX descriptors. Open reads its
// mode letters in order: "r" read an existing file, "w" write a file made
// new, "a" read and write a file opened or made, positioned at its end, "+"
// read and write, "b" nothing, "l" no system caching wanted. Temporary
// files have no name in any folder: they vanish when closed and when the
// process ends, however it ends. Not locked: one thread at a time per file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "ZemMuxer/framework/DataWriter.h"

namespace UMC {

class File {
 public:
  // Null when the file cannot be opened (errno tells why).
  static std::unique_ptr<File> Open(std::wstring_view path, std::string_view mode);
  // A new file, readable and writable and private to the user, on the file
  // system of folder (the system's temporary folder when empty); null when
  // it cannot be made.
  static std::unique_ptr<File> OpenTemporary(std::wstring_view folder);

  // A file made new under a unique name in folder, starting with prefix:
  // made exclusively (never an existing file or a planted link), private
  // to the user, open for reading and writing; its path in path.
  static std::unique_ptr<File> CreateUnique(std::wstring_view folder, std::wstring_view prefix, std::wstring& path);

  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // 0 on success, 1 on failure.
  int Seek(std::int64_t offset, SeekOrigin origin);
  // The current position; 0 on failure.
  std::uint64_t Tell() const;
  // The items written in full; fewer than count after a failed or short
  // write (errno tells why).
  std::size_t Write(const void* items, std::size_t itemSize, std::size_t count);
  // Bytes read into buffer, fewer only at the end of the file or on failure.
  std::size_t Read(void* buffer, std::size_t size);
  int Descriptor() const { return descriptor_; }

 private:
  explicit File(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;
};

}  // namespace UMC
