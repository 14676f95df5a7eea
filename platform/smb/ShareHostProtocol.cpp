/*
 * Turns requests and replies into bytes and moves them as length-prefixed frames over a stream
 * socket. A sender fills a Message with the Put calls and SendMessage writes it out;
 * ReceiveMessage replaces a Message's contents with the next frame, which the Get calls take apart
 * in the order it was put together. Numbers travel in the machine's own byte order, as both ends
 * run on one machine. Failures come back as errno values.
 */
#include "platform/smb/ShareHostProtocol.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::smb::host {
namespace {

// What a receive takes at once beyond the length, as much as most requests
// and replies hold.
constexpr size_t kSmallFrameBytes = 4096;

// The frame's length and bytes go in one call, and in more only when the
// channel takes less at once.
int SendFrame(int channel, uint32_t size, const char* bytes) {
  // sendmsg only reads through these pointers, so casting const away leaves the caller's bytes
  // unchanged.
  iovec parts[2] = {{&size, sizeof size}, {const_cast<char*>(bytes), size}};
  msghdr frame{};
  frame.msg_iov = parts;
  frame.msg_iovlen = 2;
  size_t left = sizeof size + size_t{size};
  while (left > 0) {
    // Without MSG_NOSIGNAL a closed peer would raise SIGPIPE, which ends the process by default,
    // instead of giving EPIPE.
    const ssize_t sent = ::sendmsg(channel, &frame, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return sent < 0 ? errno : EPIPE;
    left -= static_cast<size_t>(sent);
    // A short send may end inside either part. With a body of 10 bytes and 6 sent, the first pass
    // uses up the 4 length bytes and steps to the body, the second moves the body's start on by 2,
    // and 8 bytes are left.
    for (auto done = static_cast<size_t>(sent); done > 0;) {
      const size_t taken = std::min(done, frame.msg_iov->iov_len);
      frame.msg_iov->iov_base = static_cast<char*>(frame.msg_iov->iov_base) + taken;
      frame.msg_iov->iov_len -= taken;
      done -= taken;
      if (frame.msg_iov->iov_len == 0) {
        ++frame.msg_iov;
        --frame.msg_iovlen;
      }
    }
  }
  return 0;
}

int ReceiveAll(int channel, char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t got = ::recv(channel, bytes, size, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno == ECONNRESET ? EPIPE : errno;
    // As size is above 0 here, a receive of 0 bytes can only mean the end of the stream, even in
    // the middle of a frame.
    if (got == 0) return EPIPE;
    bytes += got;
    size -= static_cast<size_t>(got);
  }
  return 0;
}

}  // namespace

void Message::PutU8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

void Message::PutU32(uint32_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }

void Message::PutU64(uint64_t value) { bytes_.append(reinterpret_cast<const char*>(&value), sizeof value); }

void Message::PutText(std::string_view text) {
  PutU32(static_cast<uint32_t>(text.size()));
  bytes_.append(text);
}

void Message::PutFacts(const EntryFacts& facts) {
  PutU8(facts.folder ? 1 : 0);
  PutI64(facts.size);
  PutI64(facts.modified.tv_sec);
  PutI64(facts.modified.tv_nsec);
  PutU64(facts.device);
  PutU64(facts.inode);
}

bool Message::Take(void* out, size_t size) {
  // read_ never passes the end, so the subtraction cannot wrap. Jumping to the end on failure
  // keeps a smaller read from succeeding on the remains of a larger one.
  if (bytes_.size() - read_ < size) {
    read_ = bytes_.size();
    return false;
  }
  std::memcpy(out, bytes_.data() + read_, size);
  read_ += size;
  return true;
}

bool Message::GetU8(uint8_t& value) { return Take(&value, sizeof value); }

bool Message::GetU32(uint32_t& value) { return Take(&value, sizeof value); }

bool Message::GetU64(uint64_t& value) { return Take(&value, sizeof value); }

bool Message::GetI64(int64_t& value) {
  uint64_t bits = 0;
  if (!GetU64(bits)) return false;
  value = static_cast<int64_t>(bits);
  return true;
}

bool Message::GetText(std::string& text) {
  size_t start = 0;
  size_t size = 0;
  if (!SkipText(start, size)) return false;
  text.assign(bytes_, start, size);
  return true;
}

bool Message::SkipText(size_t& start, size_t& size) {
  uint32_t length = 0;
  // GetU32 has already moved read_ past the length, so the length is compared with the bytes that
  // follow it.
  if (!GetU32(length) || bytes_.size() - read_ < length) {
    read_ = bytes_.size();
    return false;
  }
  start = read_;
  size = length;
  read_ += length;
  return true;
}

bool Message::GetFacts(EntryFacts& facts) {
  uint8_t folder = 0;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  // The order is that of PutFacts. On failure some fields of facts may already be overwritten, so
  // they count only when this returns true.
  if (!GetU8(folder) || !GetI64(facts.size) || !GetI64(seconds) || !GetI64(nanoseconds) || !GetU64(facts.device) ||
      !GetU64(facts.inode))
    return false;
  facts.folder = folder != 0;
  facts.modified.tv_sec = static_cast<time_t>(seconds);
  facts.modified.tv_nsec = static_cast<long>(nanoseconds);
  return true;
}

int SendMessage(int channel, Message& message) {
  const std::string& bytes = message.Bytes();
  // Refused before anything is sent, so the channel stays in step.
  if (bytes.size() > kFrameLimit) return EMSGSIZE;
  return SendFrame(channel, static_cast<uint32_t>(bytes.size()), bytes.data());
}

int ReceiveMessage(int channel, Message& message) {
  message.Clear();
  std::string& bytes = message.Bytes();
  // One call takes the length and, for most frames, all the bytes after it.
  bytes.resize(kSmallFrameBytes);
  uint32_t size = 0;
  iovec parts[2] = {{&size, sizeof size}, {bytes.data(), bytes.size()}};
  msghdr frame{};
  frame.msg_iov = parts;
  frame.msg_iovlen = 2;
  ssize_t got = 0;
  do {
    got = ::recvmsg(channel, &frame, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno == ECONNRESET ? EPIPE : errno;
  if (got == 0) return EPIPE;
  auto taken = static_cast<size_t>(got);
  // The first receive may stop inside the length: if 1 byte came, the other 3 are read in behind
  // it, and no body has arrived yet.
  if (taken < sizeof size) {
    if (const int error = ReceiveAll(channel, reinterpret_cast<char*>(&size) + taken, sizeof size - taken))
      return error;
    taken = sizeof size;
  }
  // Checked before the resize below, so a broken length cannot make the buffer grow past the
  // limit.
  if (size > kFrameLimit) return EPROTO;
  const size_t body = taken - sizeof size;
  // Each side waits for the other's frame before it sends one: bytes past
  // the frame break the channel.
  if (body > size) return EPROTO;
  // The resize keeps what has arrived. For a frame of 10000 bytes of which 4096 came above, 5904
  // are still to be read; for one that came whole, ReceiveAll gets size 0 and returns at once.
  bytes.resize(size);
  return ReceiveAll(channel, bytes.data() + body, size - body);
}

}  // namespace platform::smb::host
