/*
 * Connects libavformat's I/O callbacks to a BufferStream for writing and to a plain file
 * descriptor for reading the same file back. The multiplexer writes through the context made by
 * Context(); Write and Seek keep position_ and end_, and size queries and relative seeks are
 * answered from these two fields without asking the stream. OpenReader gives null until Context()
 * has made the writing context, and it empties both layers of buffering before it opens the file
 * by its path. A reading context carries its own Reader in opaque, which CloseReader releases.
 */
#include "platform/codecsdk/engine/McMuxOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/text/Path.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace platform::codecsdk {

namespace {

constexpr int kBufferBytes = 1 << 16;
// The buffer stream's auxiliary information the output uses: 8 bytes in,
// the buffered bytes written out and the file position moved there; and the
// output's wide path with its terminator out.
constexpr std::uint32_t kAuxSeek = 0xF00010;
constexpr std::uint32_t kAuxFilePath = 0xF00002;
constexpr std::size_t kLongestPath = 4096;

struct Reader {
  int fd = -1;
};

// libavformat expects AVERROR_EOF at the end of a file, not 0, so a read of 0 bytes is translated.
// A read broken off by a signal is tried again.
int ReadFile(void* opaque, std::uint8_t* data, int size) {
  const int fd = static_cast<Reader*>(opaque)->fd;
  for (;;) {
    const ssize_t got = ::read(fd, data, static_cast<std::size_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return AVERROR(errno);
    return got == 0 ? AVERROR_EOF : static_cast<int>(got);
  }
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  const int fd = static_cast<Reader*>(opaque)->fd;
  // A size query must leave the reading position alone, so the current offset is noted before the
  // seek to the end and put back after it.
  if (whence == AVSEEK_SIZE) {
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return end < 0 ? AVERROR(errno) : end;
  }
  // AVSEEK_FORCE is a libavformat flag that lseek does not know, so it is masked off.
  const off_t moved = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return moved < 0 ? AVERROR(errno) : moved;
}

}  // namespace

// libavformat may replace the buffer it was given, so the one to free is context_->buffer, and
// avio_context_free leaves it to the caller.
McMuxOutput::~McMuxOutput() {
  if (!context_) return;
  av_freep(&context_->buffer);
  avio_context_free(&context_);
}

AVIOContext* McMuxOutput::Context() {
  if (context_) return context_;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (!buffer) return nullptr;
  // The context owns the buffer only once this call succeeds, hence the av_free below when it does
  // not.
  context_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &McMuxOutput::Write, &McMuxOutput::Seek);
  if (!context_) av_free(buffer);
  return context_;
}

int McMuxOutput::Write(void* opaque, std::uint8_t* data, int size) {
  auto* self = static_cast<McMuxOutput*>(opaque);
  BufferStream* stream = self->stream_;
  const auto bytes = static_cast<std::uint32_t>(size);
  // A short copy counts as a failure, and failed_ stays set: later writes are refused without
  // touching the stream.
  if (self->failed_ || stream->copy(stream, data, bytes) != bytes) {
    self->failed_ = true;
    return AVERROR(EIO);
  }
  self->position_ += size;
  // Rewriting earlier bytes leaves end_ alone: with end_ at 1000, 8 bytes written at 40 give
  // position_ 48 and end_ still 1000.
  self->end_ = std::max(self->end_, self->position_);
  return size;
}

std::int64_t McMuxOutput::Seek(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<McMuxOutput*>(opaque);
  if (whence == AVSEEK_SIZE) return self->end_;
  std::int64_t target = offset;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      target = self->position_ + offset;
      break;
    case SEEK_END:
      target = self->end_ + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  BufferStream* stream = self->stream_;
  std::int64_t position = target;
  stream->auxInfo(stream, 0, kAuxSeek, &position, sizeof position);
  self->position_ = target;
  return target;
}

AVIOContext* McMuxOutput::OpenReader() {
  if (!context_) return nullptr;
  // This passes libavformat's own buffer through Write, so it must come before position_ is read
  // below.
  avio_flush(context_);
  // Moves the writer's buffered bytes into its file, the file position
  // staying where the multiplexer left it.
  std::int64_t position = position_;
  stream_->auxInfo(stream_, 0, kAuxSeek, &position, sizeof position);
  std::vector<wchar_t> path(kLongestPath, L'\0');
  if (stream_->auxInfo(stream_, 0, kAuxFilePath, path.data(),
                       static_cast<std::uint32_t>(path.size() * sizeof(wchar_t))) != 0 ||
      path[0] == L'\0')
    return nullptr;
  const std::filesystem::path name = platform::PathFromWide(path.data());
  auto* reader = new (std::nothrow) Reader;
  if (!reader) return nullptr;
  reader->fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  AVIOContext* context = reader->fd < 0 || !buffer
                             ? nullptr
                             : avio_alloc_context(buffer, kBufferBytes, 0, reader, &ReadFile, nullptr, &SeekFile);
  // One cleanup serves a failed open, buffer or context; av_free accepts null.
  if (!context) {
    av_free(buffer);
    if (reader->fd >= 0) ::close(reader->fd);
    delete reader;
  }
  return context;
}

void McMuxOutput::CloseReader(AVIOContext* reader) {
  if (!reader) return;
  // The Reader is fetched first, because the context that points to it is gone after
  // avio_context_free.
  auto* state = static_cast<Reader*>(reader->opaque);
  av_freep(&reader->buffer);
  avio_context_free(&reader);
  ::close(state->fd);
  delete state;
}

}  // namespace platform::codecsdk
