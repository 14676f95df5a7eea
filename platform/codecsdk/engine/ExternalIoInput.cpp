#include "platform/codecsdk/engine/ExternalIoInput.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/codecsdk/engine/MovTimeScale.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace platform::codecsdk {

namespace {

constexpr int kAvioBufferSize = 0x10000;
constexpr std::uint64_t kUnknownSize = UINT64_MAX;

struct AvFree {
  void operator()(void* memory) const { av_free(memory); }
};

}  // namespace

void ExternalIoInput::IoContextFree::operator()(AVIOContext* context) const {
  // FFmpeg may have replaced the buffer it was given.
  av_freep(&context->buffer);
  avio_context_free(&context);
}

HRESULT ExternalIoInput::Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist,
                              AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                              std::unique_ptr<ExternalIoInput>& out) {
  return Open(io, path, formatWhitelist, interrupt, readFailure, nullptr, out);
}

HRESULT ExternalIoInput::Open(const ExternalIo& io, const wchar_t* path, const char* formatWhitelist,
                              AVIOInterruptCB interrupt, ReadFailureCB readFailure, const McCallbacks* log,
                              std::unique_ptr<ExternalIoInput>& out) {
  return GuardResult([&] {
    if (!formatWhitelist) return E_INVALIDARG;
    std::unique_ptr<ExternalIoInput> input(new (std::nothrow) ExternalIoInput(io, interrupt, readFailure, log));
    if (!input) return E_OUTOFMEMORY;
    if (std::strstr(formatWhitelist, "mpegts")) input->syncRepair_ = std::make_unique<TsSyncRepair>();
    const HRESULT opened = io.openW(io.context, path, &input->handle_.value);
    if (FAILED(opened)) return opened;
    const HRESULT hr = input->OpenFormat(path, formatWhitelist);
    if (SUCCEEDED(hr)) out = std::move(input);
    return hr;
  });
}

HRESULT ExternalIoInput::OpenFormat(const wchar_t* path, const char* formatWhitelist) {
  std::unique_ptr<std::uint8_t, AvFree> buffer(static_cast<std::uint8_t*>(av_malloc(kAvioBufferSize)));
  if (!buffer) return E_OUTOFMEMORY;
  avio_.reset(avio_alloc_context(buffer.get(), kAvioBufferSize, 0, this, &ReadPacket, nullptr, &Seek));
  if (!avio_) return E_OUTOFMEMORY;
  (void)buffer.release();  // the I/O context's now
  ioRoute_ = RouteOf(avio_.get());

  // A track timed in whole seconds had its edit list read in them too: it
  // opens again without edit lists, and is then given its time scale.
  for (const bool withEditLists : {true, false}) {
    std::unique_ptr<AVFormatContext, FormatContextClose> format(avformat_alloc_context());
    if (!format) return E_OUTOFMEMORY;
    formatRoute_ = RouteOf(format.get());
    format->pb = avio_.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = this;
    format->interrupt_callback = interrupt_;
    format->io_open = &RefuseNestedOpen;
    format->format_whitelist = av_strdup(formatWhitelist);
    format->protocol_whitelist = av_strdup("");
    if (!format->format_whitelist || !format->protocol_whitelist) return E_OUTOFMEMORY;
    AVDictionary* options = nullptr;
    if (!withEditLists && av_dict_set(&options, "ignore_editlist", "1", 0) < 0) return E_OUTOFMEMORY;

    // On failure FFmpeg frees the context and leaves the pointer null.
    AVFormatContext* opening = format.release();
    const int result = avformat_open_input(&opening, WideToUtf8(path).c_str(), nullptr, &options);
    av_dict_free(&options);
    format_.reset(opening);
    if (result < 0) {
      if (Interrupted() || result == AVERROR_EXIT) return E_ABORT;
      return nestedOpenRefused_ ? E_ACCESSDENIED : E_FAIL;
    }
    if (!HasZeroMovTimeScale(*format_)) return S_OK;
    if (!withEditLists) break;
    formatRoute_.reset();
    format_.reset();
    if (avio_seek(avio_.get(), 0, SEEK_SET) < 0) return E_FAIL;
  }
  RepairZeroMovTimeScale(*format_);
  return S_OK;
}

std::unique_ptr<FfmpegLogRoute> ExternalIoInput::RouteOf(const void* context) const {
  return log_ ? std::make_unique<FfmpegLogRoute>(context, log_) : nullptr;
}

bool ExternalIoInput::Interrupted() const { return interrupt_.callback && interrupt_.callback(interrupt_.opaque); }

bool ExternalIoInput::ReadFailed() const {
  return readFailure_.failed && readFailure_.failed(readFailure_.opaque, handle_.value);
}

// Demuxers that would open a further file or address (playlists, image
// sequences, references) get a refusal instead. A demuxer may hand this on
// to a context of its own, which carries no input.
int ExternalIoInput::RefuseNestedOpen(AVFormatContext* format, AVIOContext**, const char*, int, AVDictionary**) {
  if (auto* input = static_cast<ExternalIoInput*>(format->opaque)) input->nestedOpenRefused_ = true;
  return AVERROR(EPERM);
}

// A read or seek that met the cancel answers kExternalIoCancelled, which a
// read cannot tell from a byte count: the interrupt is asked again after it.
// A read of no bytes is asked about too: a failure is no end of file, and
// the position stays where the failed read began.
int ExternalIoInput::ReadPacket(void* self, std::uint8_t* buffer, int size) {
  auto& input = *static_cast<ExternalIoInput*>(self);
  if (input.Interrupted()) return AVERROR_EXIT;
  const std::uint32_t read =
      input.io_.read(input.io_.context, input.handle_.value, buffer, static_cast<std::uint32_t>(size));
  if (input.Interrupted()) return AVERROR_EXIT;
  if (read == 0) return input.ReadFailed() ? AVERROR(EIO) : AVERROR_EOF;
  // FFmpeg keeps a failure until it is cleared and answers it in place of
  // the end of the file: a failure the caller recovered from is over now.
  input.avio_->error = 0;
  if (input.syncRepair_) {
    if (input.position_ == 0) input.syncRepair_->Learn(buffer, read);
    input.syncRepair_->Repair(input.position_, buffer, read);
  }
  input.position_ += read;
  return static_cast<int>(read);
}

std::int64_t ExternalIoInput::Seek(void* self, std::int64_t offset, int whence) {
  auto& input = *static_cast<ExternalIoInput*>(self);
  const std::uint64_t size = input.io_.fileSize;
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) return size == kUnknownSize ? AVERROR(ENOSYS) : static_cast<std::int64_t>(size);
  std::int64_t target = offset;
  if (whence == SEEK_CUR)
    target += input.position_;
  else if (whence == SEEK_END && size != kUnknownSize)
    target += static_cast<std::int64_t>(size);
  else if (whence != SEEK_SET)
    return AVERROR(EINVAL);
  if (target < 0) return AVERROR(EINVAL);
  if (input.Interrupted()) return AVERROR_EXIT;
  const std::uint32_t result =
      input.io_.seek(input.io_.context, input.handle_.value, static_cast<std::uint64_t>(target));
  if (result == kExternalIoCancelled || input.Interrupted()) return AVERROR_EXIT;
  if (result != 0) return AVERROR(EIO);
  input.position_ = target;
  return target;
}

}  // namespace platform::codecsdk
