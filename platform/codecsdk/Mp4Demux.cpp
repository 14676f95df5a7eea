#include "platform/codecsdk/Mp4Demux.h"

#include <new>

#include "platform/com/Boundary.h"

namespace platform::codecsdk {

Mp4Demux::Mp4Demux(std::unique_ptr<ExternalIoInput> input)
    : input_(std::move(input)), shared_(std::make_shared<Mp4SharedInput>(input_)) {}

HRESULT Mp4Demux::Open(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                       std::unique_ptr<Mp4Demux>& out) {
  return GuardResult([&] {
    std::unique_ptr<ExternalIoInput> input;
    const HRESULT hr = ExternalIoInput::Open(io, path, kFormats, interrupt, readFailure, input);
    if (FAILED(hr)) return hr;
    // The sample table gives no profile, level or field order; the first
    // samples do.
    if (avformat_find_stream_info(input->Format(), nullptr) < 0) return E_FAIL;
    std::unique_ptr<Mp4Demux> demux(new (std::nothrow) Mp4Demux(std::move(input)));
    if (!demux) return E_OUTOFMEMORY;
    demux->streams_ = ReadMp4Streams(*demux->shared_, demux.get());
    out = std::move(demux);
    return S_OK;
  });
}

std::int32_t Mp4Demux::StreamCount() const { return static_cast<std::int32_t>(streams_.size()); }

double Mp4Demux::FileDurationSeconds() const {
  const std::int64_t duration = input_->Format()->duration;
  return duration == AV_NOPTS_VALUE || duration < 0 ? 0 : static_cast<double>(duration) / AV_TIME_BASE;
}

AVStream* Mp4Demux::Stream(std::int32_t stream) const {
  if (stream < 0 || stream >= StreamCount()) return nullptr;
  return input_->Format()->streams[stream];
}

HRESULT Mp4Demux::GetStreamFormat(std::int32_t stream, Mp4StreamFormat& format) const {
  if (!Stream(stream)) return E_INVALIDARG;
  format = streams_[static_cast<std::size_t>(stream)]->format;
  return S_OK;
}

std::vector<std::int64_t> Mp4Demux::SampleDurations(std::int32_t stream, std::size_t count) const {
  AVStream* found = Stream(stream);
  return found ? Mp4SampleDurations(*found, count) : std::vector<std::int64_t>{};
}

const PictureGrid& Mp4Demux::ShownPictureGrid(std::int32_t stream) const {
  static const PictureGrid kNone;
  return Stream(stream) ? streams_[static_cast<std::size_t>(stream)]->grid : kNone;
}

bool Mp4Demux::EvenlyDecoded(std::int32_t stream) const {
  AVStream* found = Stream(stream);
  return found && Mp4EvenlyDecoded(*found);
}

}  // namespace platform::codecsdk
