#pragma once
// What the share layer and its host process ("vyra-share-host", host/) say
// to each other over the socket pair between them: one request, then its
// reply, each a frame of a 32-bit length and that many bytes. A request
// begins with its operation and the session's number; a reply begins with
// the operation's answer (0 or an errno value), and carries the rest only
// when that is 0. Both sides are built together, so the layout is nobody
// else's to read. The bytes a read brings back do not cross the socket: the
// host puts them into a region of memory that both map, which the share
// layer made and sealed at its size, and the reply tells where they are.
//
// The region is split into read slots, handed over like this: the slot a
// read's reply names is the share layer's to copy from until it sends its
// next request, and the host writes only into the other slot meanwhile.
// Once a read of a file continues where the host's read before it ended,
// the host reads the block after it into the other slot as soon as it has
// replied; the next request, if it is the read of that block, is answered
// from there, and any other request makes the host drop it. A request that
// arrives meanwhile waits for that block; when the server leaves that read
// unanswered for its whole time-out, the request has waited that out and is
// answered ETIMEDOUT without the server being asked again. The close of a
// file that was only read is answered at once, and the host closes the file
// once it has replied; a request that arrives meanwhile waits for that
// close in the same way.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace platform::smb::host {

// The host's end of the socket pair.
constexpr int kChannelDescriptor = 3;
// The host's descriptor of the shared region.
constexpr int kRegionDescriptor = 4;
// The most bytes one write request carries; larger ones are sent in parts,
// so that a frame stays small enough to hold.
constexpr size_t kTransferPartBytes = size_t{16} << 20;
// The shared region's read slots, each of which holds the bytes of one read
// request: larger reads are sent in parts.
constexpr size_t kReadSlots = 2;
constexpr size_t kReadSlotBytes = size_t{8} << 20;
constexpr size_t kRegionBytes = kReadSlots * kReadSlotBytes;
// A frame above this is taken for a broken channel.
constexpr uint32_t kFrameLimit = 64u << 20;

enum class Operation : uint8_t {
  // Session; share root URL, user, domain, password, port, time-out in ms.
  OpenSession = 1,
  // Session.
  CloseSession,
  // Session, URL; reply: facts.
  Stat,
  // Session, URL; reply: count, then name and facts of each entry.
  List,
  // Session, URL.
  MakeFolder,
  // Session, URL, seconds, microseconds.
  SetTime,
  // Session, URL.
  Remove,
  // Session, URL, URL.
  Rename,
  // Session, URL, mode (0 read, 1 create new); reply: file, then for a
  // read the file's facts as it was opened.
  OpenFile,
  // Session, file, offset, size (at most kReadSlotBytes); reply: the slot
  // that holds the bytes from its start, their offset in the file (the one
  // asked for) and how many bytes were read.
  ReadAt,
  // Session, file, bytes.
  Write,
  // Session, file; reply: facts.
  FileFacts,
  // Session, file.
  CloseFile,
};

// What a stat tells of a file, as it crosses the channel.
struct EntryFacts {
  bool folder = false;
  int64_t size = 0;
  timespec modified{};
  uint64_t device = 0;
  uint64_t inode = 0;
};

// A frame's bytes, written from the front and read from the front.
class Message {
 public:
  void PutU8(uint8_t value);
  void PutU32(uint32_t value);
  void PutU64(uint64_t value);
  void PutI64(int64_t value) { PutU64(static_cast<uint64_t>(value)); }
  void PutText(std::string_view text);
  void PutFacts(const EntryFacts& facts);

  // False once the message holds too few bytes; every later read fails too.
  [[nodiscard]] bool GetU8(uint8_t& value);
  bool GetU32(uint32_t& value);
  [[nodiscard]] bool GetU64(uint64_t& value);
  bool GetI64(int64_t& value);
  [[nodiscard]] bool GetText(std::string& text);
  // The next text's place in Bytes(), passed over without a copy.
  [[nodiscard]] bool SkipText(size_t& start, size_t& size);
  bool GetFacts(EntryFacts& facts);

  std::string& Bytes() { return bytes_; }
  void Clear() {
    bytes_.clear();
    read_ = 0;
  }

 private:
  [[nodiscard]] bool Take(void* out, size_t size);

  std::string bytes_;
  size_t read_ = 0;
};

// 0 once the whole frame is sent; the errno value otherwise (EPIPE when the
// other side has gone).
int SendMessage(int channel, Message& message);
// 0 once a whole frame is received; EPIPE when the other side has gone,
// EPROTO for a frame above the limit or bytes after the frame, the errno
// value otherwise.
int ReceiveMessage(int channel, Message& message);

}  // namespace platform::smb::host
