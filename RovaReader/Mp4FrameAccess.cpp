/*
 * Opens the first video stream that gets a decoder and serves its pictures by frame index. A
 * request is mapped to a container index, then either decoded forward from next_ or reached by a
 * seek. Data flows by pull: the decoder asks SampleSource, which reads the parser, so a seek has
 * to move the parser and reset the source before the decoder is asked again. next_ ties requests
 * together and is valid only after a picture was delivered.
 */
#include "RovaReader/Mp4FrameAccess.h"

#include <algorithm>
#include <new>

#include "RovaReader/VideoDecoderFactories.h"
#include "platform/com/ComObject.h"

using platform::codecsdk::Mp4Demux;
using platform::codecsdk::Mp4Sample;
using platform::codecsdk::Mp4SeekResult;
using platform::codecsdk::Mp4StreamFormat;
using platform::codecsdk::Mp4StreamParser;

namespace {

// The parser takes seconds for a seek while time stamps count 27 MHz ticks; 54,000,000 ticks are 2
// seconds.
constexpr double kTicksPerSecond = 27'000'000.0;

// 0 marks a stream type without a format code; Open passes over such a stream.
UINT FormatCodeOf(std::int32_t type) {
  switch (type) {
    case platform::codecsdk::kMp4Mpeg1Video:
    case platform::codecsdk::kMp4Mpeg2Video:
      return kVideoFormatMpeg2;
    case platform::codecsdk::kMp4Mpeg4Video:
      return kVideoFormatMpeg4;
    case platform::codecsdk::kMp4H264:
      return kVideoFormatH264;
    case platform::codecsdk::kMp4Hevc:
      return kVideoFormatHevc;
    case platform::codecsdk::kMp4MotionJpeg:
      return kVideoFormatMotionJpeg;
    case platform::codecsdk::kMp4Av1:
      return kVideoFormatAv1;
    default:
      return 0;
  }
}

}  // namespace

// Hands the parser's samples to the decoder, then one empty sample that
// tells it the stream has ended.
class Mp4FrameAccess::SampleSource final : public platform::ComObject<IMCLLDemuxerCallback> {
 public:
  // The parser is borrowed, so it must outlive this source.
  explicit SampleSource(Mp4StreamParser* parser) : parser_(parser) {}

  INT ReadVideoSample(McSampleRecord* record) override {
    Mp4Sample sample{};
    const HRESULT hr = parser_->ReadSample(sample);
    if (hr == S_OK) {
      record->SetData(sample.data);
      record->SetSize(sample.size);
      record->SetTimeStamp(sample.presentationTime);
      return 0;
    }
    // At the end of the stream the record is left unfilled and 0 returned once, which is the empty
    // sample. Later calls, and a failed read at any time, return 1.
    if (hr == S_FALSE && !endSent_) {
      endSent_ = true;
      return 0;
    }
    return 1;
  }
  INT ReadAudioSample(void*, McSampleRecord*) override { return 1; }

  // Must follow each seek; otherwise the end reached before it would keep the decoder from being
  // told of the next one.
  void Restart() { endSent_ = false; }

 private:
  Mp4StreamParser* parser_;
  bool endSent_ = false;
};

Mp4FrameAccess::Mp4FrameAccess(IRovaLogger* logger) : log_(logger), io_(logger, nullptr) {}

Mp4FrameAccess::~Mp4FrameAccess() {
  // The decoder's thread reads through the source and the parser.
  if (decoder_) decoder_->Close();
  decoder_.Reset();
}

HRESULT Mp4FrameAccess::Open(const wchar_t* path, UINT flags, IRovaLogger* logger,
                             std::unique_ptr<Mp4FrameAccess>& out) {
  std::unique_ptr<Mp4FrameAccess> access(new (std::nothrow) Mp4FrameAccess(logger));
  if (!access) return E_OUTOFMEMORY;
  HRESULT hr = access->io_.Init(path);
  if (FAILED(hr)) return hr;
  const AVIOInterruptCB interrupt{&CMCExtIO::CancelInterrupt, &access->io_};
  const platform::codecsdk::ReadFailureCB readFailure{&CMCExtIO::ReadFailed, &access->io_};
  std::unique_ptr<Mp4Demux> demux;
  hr = Mp4Demux::Open(access->io_, path, interrupt, readFailure, demux);
  if (FAILED(hr)) return hr;

  // The loop ends at the first stream whose decoder could be made. The stream's parser has to
  // exist before the source, and the source before the decoder, as each is handed to the next.
  for (std::int32_t stream = 0; stream < demux->StreamCount() && !access->decoder_; ++stream) {
    Mp4StreamFormat format;
    if (FAILED(demux->GetStreamFormat(stream, format)) || !format.video) continue;
    const UINT formatCode = FormatCodeOf(format.type);
    if (formatCode == 0) continue;
    hr = Mp4StreamParser::Open(access->io_, path, stream, interrupt, readFailure, access->parser_);
    if (FAILED(hr)) return hr;
    platform::ComPtr<IMCLLDemuxerCallback> source;
    hr = platform::CreateComObject<SampleSource>(source.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                 access->parser_.get());
    if (FAILED(hr)) return hr;
    access->source_ = platform::ComPtr<SampleSource>(static_cast<SampleSource*>(source.Get()));
    const VideoDecoderRequest request{
        formatCode, format.video, format.decoderConfig,  static_cast<INT>(format.decoderConfigLength),
        flags,      nullptr,      access->source_.Get(), logger};
    // No decoder for this stream is not an error: the search goes on, and the next candidate
    // replaces the parser and source kept here.
    if (FAILED(CreateVideoDecoder(request, access->decoder_.ReleaseAndGetAddressOf()))) continue;

    // Seeking to 0 places the parser at the start and yields the reference time from which the
    // index map counts.
    Mp4SeekResult start{};
    if (FAILED(access->parser_->Seek(0, start))) return E_FAIL;
    platform::ComPtr<IRovaVideoInfo> info;
    hr = access->decoder_->GetVideoInfo(info.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    access->rate_ = info->GetFrameRate();
    access->map_ = FrameIndexMap(access->rate_, ContainerFrameRateOf(format.sampleCount, format.durationSeconds),
                                 start.referenceTime);
    access->totalFrames_ = access->map_.TotalFrames(format.sampleCount);
  }
  if (!access->decoder_) {
    access->log_.Warn(L"no video stream");
    return ROVA_E_NOT_SUPPORTED;
  }
  out = std::move(access);
  return S_OK;
}

HRESULT Mp4FrameAccess::SeekAndDecode(INT containerIndex, UINT fourCC, IRovaVideoFrame* destination) {
  // The decoder is flushed before the parser moves, so pictures from the old position do not mix
  // with those after the seek.
  decoder_->Flush();
  const INT64 target = map_.TimeStampOf(containerIndex);
  Mp4SeekResult seek{};
  if (FAILED(parser_->Seek(static_cast<double>(target) / kTicksPerSecond, seek))) return E_FAIL;
  source_->Restart();
  const auto num = static_cast<INT>(RovaPairFirst(rate_));
  const auto den = static_cast<INT>(RovaPairSecond(rate_));
  // Rounds up: 30000/1001 gives 31000/1001, hence 30 pictures.
  const INT perSecond = (num + den - 1) / den;
  const double behind = static_cast<double>(std::max<INT64>(seek.targetTime - seek.referenceTime, 0));
  // One second of pictures plus those between the sync sample and the target. At 30000/1001 with
  // the target 2 seconds behind the sync sample, 59.94 rounds to 60 and the budget is 90.
  const INT budget = perSecond + static_cast<INT>(behind / kTicksPerSecond * num / den + 0.5);
  return decoder_->GetTargetVideoFrame(seek.targetTime, budget, fourCC, destination);
}

HRESULT Mp4FrameAccess::GetFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination) {
  const INT j = map_.ContainerIndex(frame);
  // A negative frame or an index past the end fails before the decoder is touched, so next_ stays
  // usable.
  if (frame < 0 || j >= totalFrames_) return E_FAIL;
  if (fourCC == 0) {
    platform::ComPtr<IRovaVideoInfo> info;
    if (SUCCEEDED(decoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) fourCC = info->GetFourCC();
  }
  // Three seconds of pictures, rounded down: 90000/1001 gives 89.
  const INT window = 3 * static_cast<INT>(RovaPairFirst(rate_)) / static_cast<INT>(RovaPairSecond(rate_));
  HRESULT hr = S_OK;
  // With next_ at 100 and a window of 89, requests for 100 to 189 decode forward; 99 and 190 seek.
  if (next_ == -1 || j < next_ || j - next_ > window) {
    hr = SeekAndDecode(j, fourCC, destination);
  } else {
    // The pictures before the wanted one are decoded and dropped.
    for (INT at = next_; at <= j && SUCCEEDED(hr); ++at)
      hr = decoder_->GetNextVideoFrame(fourCC, at == j ? destination : nullptr);
  }
  // Anything but S_OK, success codes included, leaves the decoder's position unknown, so the next
  // request seeks.
  next_ = hr == S_OK ? j + 1 : -1;
  return hr;
}
