/*
 * Walks a transport-stream file backwards from a byte position to find the closest packet with PID
 * 0. The file is opened on its own read-only handle, apart from any demuxer, and read one block at
 * a time into a single reused buffer. Inside a block the packets are tested from last to first, so
 * the first match is the nearest one.
 */
#include "TeskRemuxer/mptscopy/NearestPat.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/text/Utf.h"

namespace {

constexpr std::int64_t kPacketsPerBlock = 1000;
constexpr std::uint8_t kSyncByte = 0x47;
constexpr std::int32_t kTimeCodedPacketSize = 192;
constexpr std::size_t kTimeCodeBytes = 4;

class ReadOnlyFile {
 public:
  // O_NONBLOCK keeps the open from hanging on a path that is a pipe without a writer.
  explicit ReadOnlyFile(const std::wstring& path)
      : handle_(open(platform::WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~ReadOnlyFile() {
    if (handle_ >= 0) close(handle_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  int Handle() const { return handle_; }

 private:
  int handle_;
};

// Repeats a read that a signal interrupted; a short read is returned as it is.
ssize_t ReadAt(int file, std::uint8_t* data, std::size_t bytes, std::int64_t offset) {
  ssize_t got = 0;
  do {
    got = pread(file, data, bytes, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

HRESULT SearchNearestPatFilePos(const CTeskLog& log, const std::wstring& path, std::int32_t packetSize,
                                std::int64_t position, std::int64_t* found) {
  if (packetSize <= 0 || !found) return E_INVALIDARG;
  const std::int64_t blockBytes = packetSize * kPacketsPerBlock;
  std::vector<std::uint8_t> block(static_cast<std::size_t>(blockBytes));
  const ReadOnlyFile file(path);
  if (file.Handle() < 0) {
    log.Error(L"CreateFile() error : %08x", errno);
    return E_FAIL;
  }
  const std::size_t sync = packetSize == kTimeCodedPacketSize ? kTimeCodeBytes : 0;
  const auto unit = static_cast<std::size_t>(packetSize);
  while (position > 0) {
    // From 282000 with 188-byte packets, the first read covers 94000 to 282000 and the second 0 to
    // 94000.
    const std::int64_t length = std::min(position, blockBytes);
    position -= length;
    const ssize_t got = ReadAt(file.Handle(), block.data(), static_cast<std::size_t>(length), position);
    if (got < 0) {
      log.Error(L"ReadFile() error : %08x", errno);
      return E_FAIL;
    }
    if (got == 0) {
      log.Warn(L"ReadFile() read result size is zero");
      return E_FAIL;
    }
    // The units lie on the grid that ends at the block's end; a short read
    // leaves out the units it did not reach.
    for (auto end = static_cast<std::size_t>(length); end >= unit; end -= unit) {
      const std::size_t start = end - unit;
      if (end > static_cast<std::size_t>(got)) continue;
      const std::uint8_t* packet = block.data() + start + sync;
      if (packet[0] != kSyncByte) break;
      // The PID is the low 5 bits of the second byte followed by the third: 0x40 0x00 gives 0, and
      // 0x41 0x00 gives 256.
      const int pid = (packet[1] & 0x1F) << 8 | packet[2];
      if (pid == 0) {
        *found = position + static_cast<std::int64_t>(start);
        return S_OK;
      }
    }
  }
  return E_FAIL;
}
