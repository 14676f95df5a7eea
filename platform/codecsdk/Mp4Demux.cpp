/*
 * Opens an MP4 file once and answers from the stream table read at that time. Open probes the
 * input, lets FFmpeg read the first samples, then wraps the input in an Mp4SharedInput and fills
 * the table from it. The per-stream getters go through State::Stream, which turns an index outside
 * the table into null, and Input() gives out the same shared input.
 */
#include "platform/codecsdk/Mp4Demux.h"

#include <new>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mp4SharedInput.h"
#include "platform/codecsdk/engine/Mp4StreamTable.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

struct Mp4Demux::State {
  explicit State(std::unique_ptr<ExternalIoInput> opened)
      : input(std::move(opened)), shared(std::make_shared<Mp4SharedInput>(input)) {}

  // Null for an index outside the table.
  AVStream* Stream(std::int32_t stream) const {
    // The bound is the table that ReadMp4Streams built, and the same index then goes into FFmpeg's
    // array: with two entries, 0 and 1 pass and 2 gives null.
    if (stream < 0 || static_cast<std::size_t>(stream) >= streams.size()) return nullptr;
    return input->Format()->streams[stream];
  }

  // input must stay declared before shared: members are initialised in declaration order, and
  // shared is built from input.
  std::shared_ptr<ExternalIoInput> input;
  std::shared_ptr<Mp4SharedInput> shared;
  std::vector<std::unique_ptr<Mp4StreamDetails>> streams;
};

Mp4Demux::Mp4Demux(std::unique_ptr<State> state) : state_(std::move(state)) {}

Mp4Demux::~Mp4Demux() = default;

HRESULT Mp4Demux::Open(const ExternalIo& io, const wchar_t* path, AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                       std::unique_ptr<Mp4Demux>& out) {
  return GuardResult([&] {
    std::unique_ptr<ExternalIoInput> input;
    const HRESULT hr = ExternalIoInput::Open(io, path, kFormats, interrupt, readFailure, input);
    if (FAILED(hr)) return hr;
    // The sample table gives no profile, level or field order; the first
    // samples do.
    if (avformat_find_stream_info(input->Format(), nullptr) < 0) return E_FAIL;
    std::unique_ptr<State> state(new (std::nothrow) State(std::move(input)));
    if (!state) return E_OUTOFMEMORY;
    std::unique_ptr<Mp4Demux> demux(new (std::nothrow) Mp4Demux(std::move(state)));
    if (!demux) return E_OUTOFMEMORY;
    // Done only now because ReadMp4Streams takes the demuxer's address, which stays the same when
    // the unique_ptr moves into out.
    demux->state_->streams = ReadMp4Streams(*demux->state_->shared, demux.get());
    out = std::move(demux);
    return S_OK;
  });
}

std::int32_t Mp4Demux::StreamCount() const { return static_cast<std::int32_t>(state_->streams.size()); }

double Mp4Demux::FileDurationSeconds() const {
  const std::int64_t duration = state_->input->Format()->duration;
  // AV_TIME_BASE is 1,000,000 units a second, so a duration of 12,500,000 gives 12.5.
  return duration == AV_NOPTS_VALUE || duration < 0 ? 0 : static_cast<double>(duration) / AV_TIME_BASE;
}

HRESULT Mp4Demux::GetStreamFormat(std::int32_t stream, Mp4StreamFormat& format) const {
  if (!state_->Stream(stream)) return E_INVALIDARG;
  format = state_->streams[static_cast<std::size_t>(stream)]->format;
  return S_OK;
}

std::vector<std::int64_t> Mp4Demux::SampleDurations(std::int32_t stream, std::size_t count) const {
  AVStream* found = state_->Stream(stream);
  return found ? Mp4SampleDurations(*found, count) : std::vector<std::int64_t>{};
}

const PictureGrid& Mp4Demux::ShownPictureGrid(std::int32_t stream) const {
  // Static, so that the returned reference stays valid after the call.
  static const PictureGrid kNone;
  return state_->Stream(stream) ? state_->streams[static_cast<std::size_t>(stream)]->grid : kNone;
}

bool Mp4Demux::EvenlyDecoded(std::int32_t stream) const {
  AVStream* found = state_->Stream(stream);
  return found && Mp4EvenlyDecoded(*found);
}

std::shared_ptr<Mp4SharedInput> Mp4Demux::Input() const { return state_->shared; }

}  // namespace platform::codecsdk
