/*
 * Feeds libavformat from the caller's I/O record instead of FFmpeg's own file layer. Open gets a
 * handle through the record, wraps it in a read-only AVIOContext whose callbacks are ReadPacket
 * and Seek, and lets avformat_open_input probe the file through them. The two callbacks share
 * position_ and ask the interrupt before and after they call into the record, so that a cancel
 * reaches FFmpeg as AVERROR_EXIT.
 */
#include "platform/codecsdk/ExternalIoInput.h"

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/text/Utf.h"

namespace platform::codecsdk {

namespace {

constexpr int kAvioBufferSize = 0x10000;
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

// Demuxers that would open a further file or address (playlists, image
// sequences, references) get a refusal instead.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

HRESULT ExternalIoInput::Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist,
                              AVIOInterruptCB interrupt, std::unique_ptr<ExternalIoInput>& out) {
  std::unique_ptr<ExternalIoInput> input(new (std::nothrow) ExternalIoInput(io, interrupt));
  if (!input) return E_OUTOFMEMORY;
  const HRESULT opened = io.openW(io.context, path, &input->handle_);
  if (FAILED(opened)) return opened;

  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kAvioBufferSize));
  if (!buffer) return E_OUTOFMEMORY;
  // input.get() becomes the callbacks' opaque pointer; the object stays where it is on the heap
  // when the unique_ptr moves into out, so that address remains valid.
  input->avio_ = avio_alloc_context(buffer, kAvioBufferSize, 0, input.get(), &ReadPacket, nullptr, &Seek);
  input->format_ = avformat_alloc_context();
  // The context owns the buffer only once it exists, so when its allocation fails the buffer must
  // be freed here.
  if (!input->avio_) av_free(buffer);
  if (!input->avio_ || !input->format_) return E_OUTOFMEMORY;

  AVFormatContext* format = input->format_;
  format->pb = input->avio_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->interrupt_callback = interrupt;
  format->io_open = &RefuseNestedOpen;
  format->format_whitelist = av_strdup(formatWhitelist);
  format->protocol_whitelist = av_strdup("");
  if (!format->format_whitelist || !format->protocol_whitelist) return E_OUTOFMEMORY;

  // On failure FFmpeg frees the format context but leaves our I/O context.
  const int result = avformat_open_input(&input->format_, platform::WideToUtf8(path).c_str(), nullptr, nullptr);
  if (result < 0) return input->Interrupted() || result == AVERROR_EXIT ? E_ABORT : E_FAIL;
  out = std::move(input);
  return S_OK;
}

ExternalIoInput::~ExternalIoInput() {
  // The demuxer goes first because it still points at avio_, and the handle last because
  // ReadPacket and Seek use it. The buffer is freed through avio_, as libavformat may have
  // replaced the one allocated in Open.
  avformat_close_input(&format_);
  if (avio_) av_freep(&avio_->buffer);
  avio_context_free(&avio_);
  if (handle_) io_.close(io_.context, &handle_);
}

bool ExternalIoInput::Interrupted() const { return interrupt_.callback && interrupt_.callback(interrupt_.opaque); }

// A read or seek that met the cancel answers kExternalIoCancelled, which a
// read cannot tell from a byte count: the interrupt is asked again after it.
int ExternalIoInput::ReadPacket(void* self, std::uint8_t* buffer, int size) {
  auto& input = *static_cast<ExternalIoInput*>(self);
  if (input.Interrupted()) return AVERROR_EXIT;
  const std::uint32_t read = input.io_.read(input.io_.context, input.handle_, buffer, static_cast<std::uint32_t>(size));
  if (input.Interrupted()) return AVERROR_EXIT;
  // libavformat expects AVERROR_EOF, not a count of zero, at the end of the data.
  if (read == 0) return AVERROR_EOF;
  input.position_ += read;
  return static_cast<int>(read);
}

std::int64_t ExternalIoInput::Seek(void* self, std::int64_t offset, int whence) {
  auto& input = *static_cast<ExternalIoInput*>(self);
  const std::uint64_t size = input.io_.fileSize;
  // AVSEEK_FORCE is a flag ORed into whence and would make the comparisons below miss.
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return size == kUnknownSize ? AVERROR(ENOSYS) : static_cast<std::int64_t>(size);
  std::int64_t target = offset;
  // From position 1000, SEEK_CUR with -200 gives 800. SEEK_END with an unknown size matches no
  // branch but the last and is refused with EINVAL.
  if (whence == SEEK_CUR)
    target += input.position_;
  else if (whence == SEEK_END && size != kUnknownSize)
    target += static_cast<std::int64_t>(size);
  else if (whence != SEEK_SET)
    return AVERROR(EINVAL);
  if (target < 0) return AVERROR(EINVAL);
  if (input.Interrupted()) return AVERROR_EXIT;
  const std::uint32_t result = input.io_.seek(input.io_.context, input.handle_, static_cast<std::uint64_t>(target));
  if (result == kExternalIoCancelled || input.Interrupted()) return AVERROR_EXIT;
  if (result != 0) return AVERROR(EIO);
  // Moved only after success, so a failed seek leaves SEEK_CUR counting from the old position.
  input.position_ = target;
  return target;
}

}  // namespace platform::codecsdk
