/*
 * Opens an MP4 file, sets up one video decoder and the audio tracks that can be decoded, and turns
 * frame numbers into picture times. Opening has a fixed order: decoders, parsers, start times,
 * combined audio and then the index map, since later steps use what earlier ones found. For a
 * picture, CheckFrame gives the container index, TimeOfFrame its time, SeekVideo positions the
 * parser and DecodeToTarget runs the decoder, which is fed by ReadVideoSample. SeekVideo clears
 * the skip and end marks that DecodeToTarget sets, so the seek has to come first.
 */
#include "RovaReader/mp4/CMCLLMp4DemuxerBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "RovaReader/audiodecoders/AudioDecoderFactories.h"
#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/audiodecoders/DemuxedAudioBlock.h"
#include "RovaReader/delivery/DecoderPictureFormat.h"
#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "RovaReader/mp4/DisposablePicture.h"
#include "RovaReader/mp4/SampleIndexFrameRate.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/codecsdk/engine/Mp4PictureTimes.h"
#include "platform/com/Boundary.h"

namespace codecsdk = platform::codecsdk;

namespace {

constexpr double kTicksPerSecond = 27'000'000.0;
// As skipDisposableBefore_ this drops nothing, because no time lies below it. As endAfter_ it
// stands for no end mark.
constexpr INT64 kNoSkip = std::numeric_limits<INT64>::min();
// A failed picture request this close to the end is answered with black.
constexpr INT kEndOfStreamFrames = 15;
// The sample index is read for at most this many seconds of pictures.
constexpr INT kSampleIndexSeconds = 600;
// Beyond these a sample entry describes no sound anyone records; its blocks
// would cost gigabytes.
constexpr INT kMostAudioChannels = 64;
constexpr INT kMostBitsPerSample = 64;

struct StreamKind {
  const wchar_t* name;
  UINT videoFormat;  // 0 for audio and other streams
  bool audio;
};

// The flags decide what SetUpStreams does with a stream. AC-3 gets a name for the log but is not
// marked as audio, so no track is made for it.
StreamKind KindOf(std::int32_t type) {
  switch (type) {
    case codecsdk::kMp4Mpeg1Video:
    case codecsdk::kMp4Mpeg2Video:
      return {L"MPEG video stream", kVideoFormatMpeg2, false};
    case codecsdk::kMp4Mpeg4Video:
      return {L"MPEG4 video stream", kVideoFormatMpeg4, false};
    case codecsdk::kMp4H264:
      return {L"H.264 video stream", kVideoFormatH264, false};
    case codecsdk::kMp4Hevc:
      return {L"HEVC video stream", kVideoFormatHevc, false};
    case codecsdk::kMp4MotionJpeg:
      return {L"Motion JPEG video stream", kVideoFormatMotionJpeg, false};
    case codecsdk::kMp4Av1:
      return {L"AV1 video stream", kVideoFormatAv1, false};
    case codecsdk::kMp4MpegAudio:
      return {L"MPEG1 audio stream", 0, true};
    case codecsdk::kMp4Aac:
    case codecsdk::kMp4Aac + 1:
    case codecsdk::kMp4Aac + 2:
      return {L"AAC audio stream", 0, true};
    case codecsdk::kMp4Ac3:
      return {L"AC3 audio stream", 0, false};
    case codecsdk::kMp4Pcm:
      return {L"PCM audio stream", 0, true};
    case codecsdk::kMp4ImaAdpcm:
    case codecsdk::kMp4ImaAdpcm + 1:
      return {L"Intel ADPCM audio stream", 0, true};
    default:
      return {L"Unknown stream", 0, false};
  }
}

}  // namespace

CMCLLMp4DemuxerBase::CMCLLMp4DemuxerBase(IRovaLogger* logger)
    : DecoderFedDemuxer(logger, L"CMCLLMp4DemuxerBase"), skipDisposableBefore_(kNoSkip), endAfter_(kNoSkip) {}

CMCLLMp4DemuxerBase::~CMCLLMp4DemuxerBase() { CloseLocked(); }

// A step that fails returns at once without undoing the earlier ones; CloseLocked releases what
// has been set up by then.
HRESULT CMCLLMp4DemuxerBase::OpenLocked(const wchar_t* path, UINT flags, ID3D11Device* device,
                                        platform::Event* cancel) {
  HRESULT hr = OpenInput(path, flags, cancel);
  if (FAILED(hr)) return hr;

  log_.Info(L"mp4DemuxOpenW() call");
  // Both callbacks carry the bare address of io_, so io_ has to outlive demux_. CloseLocked resets
  // them in that order.
  const AVIOInterruptCB interrupt{&CMCExtIO::CancelInterrupt, io_.get()};
  const codecsdk::ReadFailureCB readFailure{&CMCExtIO::ReadFailed, io_.get()};
  if (FAILED(codecsdk::Mp4Demux::Open(*io_, path, interrupt, readFailure, demux_))) {
    // A cancelled open also arrives here as a failure; asking io_ tells the two apart, so the
    // caller gets E_ABORT for its own cancel.
    if (io_->IsCancelled()) {
      log_.Info(L"mp4DemuxOpenW() cancelled");
      return E_ABORT;
    }
    log_.Error(L"mp4DemuxOpenW() failed");
    return E_FAIL;
  }
  log_.Info(L"mp4DemuxOpenW() succeeded");
  io_->ClearCancelEvent();

  // Comes before SetUpStreams, whose decoder requests pass source_ on.
  hr = AttachSampleSource();
  if (FAILED(hr)) return hr;
  hr = SetUpStreams(flags, device);
  if (FAILED(hr)) return hr;
  // A file with sound alone, or whose video has no decoder, is refused here. The steps below use
  // videoDecoder_ and videoStream_ without testing them.
  if (!videoDecoder_) {
    log_.Warn(L"no video stream");
    return ROVA_E_NOT_SUPPORTED;
  }
  hr = OpenParsers();
  if (FAILED(hr)) return hr;
  SearchStartTimes();
  hr = CombineAudio();
  if (FAILED(hr)) return hr;
  BuildIndexMap();
  hr = CorrectFrameRate(flags);
  // CorrectFrameRate answers S_FALSE when its flag is absent. That counts as success, so the
  // demuxer becomes active and S_FALSE goes on to the caller.
  if (SUCCEEDED(hr)) active_ = 1;
  return hr;
}

HRESULT CMCLLMp4DemuxerBase::SetUpStreams(UINT flags, ID3D11Device* device) {
  for (std::int32_t stream = 0; stream < demux_->StreamCount(); ++stream) {
    codecsdk::Mp4StreamFormat format;
    if (FAILED(demux_->GetStreamFormat(stream, format))) continue;
    const StreamKind kind = KindOf(format.type);
    log_.Info(L"    media type %d : %s", format.type, kind.name);
    HRESULT hr = S_OK;
    if (kind.videoFormat != 0) hr = SetUpVideo(stream, format, kind.videoFormat, flags, device);
    if (kind.audio) hr = SetUpAudio(stream, format);
    if (FAILED(hr)) return hr;
    log_.Info(L"duration : %f", format.durationSeconds);
  }

  std::vector<std::unique_ptr<Mp4AudioTrack>> kept;
  // The indexes returned decide which tracks stay and in what order. Tracks not named are
  // destroyed with their decoders when audio_ is replaced.
  for (const std::size_t index : SelectInterleavedStreams(log_.Get(), DemuxedAudioShapes(audio_)))
    kept.push_back(std::move(audio_[index]));
  audio_ = std::move(kept);
  return S_OK;
}

HRESULT CMCLLMp4DemuxerBase::SetUpVideo(std::int32_t stream, const codecsdk::Mp4StreamFormat& format, UINT formatCode,
                                        UINT flags, ID3D11Device* device) {
  // The first video stream that gets a decoder is used. One whose decoder could not be made leaves
  // the pointer null, so a later video stream gets its turn.
  if (videoDecoder_) return S_OK;
  if (!format.video) {
    log_.Info(L"video info couldn't be found");
    return S_OK;
  }
  const VideoDecoderRequest request{
      formatCode, format.video, format.decoderConfig, static_cast<INT>(format.decoderConfigLength),
      flags,      device,       source_.Get(),        log_.Get()};
  // No fallback: a stream whose decoder cannot be made stays without one.
  if (FAILED(CreateVideoDecoder(request, videoDecoder_.ReleaseAndGetAddressOf()))) {
    videoDecoder_.Reset();
    return S_OK;
  }
  // Nothing here reads the video samples or changes what they are read
  // with without flushing the decoder first.
  if (const auto readAhead = platform::QueryAs<IMCLLReadAhead>(videoDecoder_.Get())) readAhead->AllowReadAhead();
  videoStream_ = stream;
  videoFormat_ = format;
  // ContainerFrames counts from grid_ and videoFormat_, so both have to be stored before the
  // container's rate is worked out below.
  grid_ = demux_->ShownPictureGrid(stream);
  const auto container = ContainerFrameRateOf(ContainerFrames(), format.durationSeconds);
  platform::ComPtr<IRovaVideoInfo> info;
  if (container && SUCCEEDED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) {
    if (const auto exact = platform::QueryAs<IRovaVideoInfo3>(info.Get())) {
      const RovaExactFrameRate rate{container->numerator, container->denominator};
      (void)exact->SetExactFrameRate(&rate);  // refused only when null
    }
  }
  return S_OK;
}

// A sound stream that cannot be used is left out with S_OK, because a failure returned here would
// end SetUpStreams and with it the open.
HRESULT CMCLLMp4DemuxerBase::SetUpAudio(std::int32_t stream, const codecsdk::Mp4StreamFormat& format) {
  if (!format.audio) {
    log_.Info(L"audio info couldn't be found");
    return S_OK;
  }
  // The request below hands out the track's address. It stays the same when the track goes into
  // audio_ and when SetUpStreams moves it to another vector, since only the owning pointer moves.
  auto track = std::make_unique<Mp4AudioTrack>();
  track->format = format;
  track->streamIndex = stream;
  // 'twos' sample entries hold big-endian PCM.
  const AudioDecoderRequest request{AudioCodingOfMp4Type(format.type),
                                    format.type,
                                    format.fourCC == codecsdk::kMp4FourCCTwos,
                                    format.audio,
                                    static_cast<INT>(format.blockAlign),
                                    source_.Get(),
                                    track.get(),
                                    log_.Get()};
  const HRESULT hr = CreateAudioDecoder(request, track->decoder.ReleaseAndGetAddressOf());
  if (FAILED(hr) || FAILED(track->decoder->GetAudioInfo(track->info.ReleaseAndGetAddressOf()))) return S_OK;
  const INT channels = track->info->GetChannels();
  const INT bits = track->info->GetBitsPerSample();
  if (channels > kMostAudioChannels || bits > kMostBitsPerSample) {
    log_.Error(L"audio stream %d skipped: %d channels of %d bits is beyond what can be read", stream, channels, bits);
    return S_OK;
  }
  track->blockAlign = track->info->GetBlockAlign();
  track->samplesPerSec = track->info->GetSamplesPerSec();
  // Both values must be positive: SearchStartTimes scales times by the sample rate, and a block of
  // no bytes could hold no sample.
  if (track->blockAlign <= 0 || track->samplesPerSec <= 0) return S_OK;
  audio_.push_back(std::move(track));
  return S_OK;
}

// The picture times are opened only for a stream that is not evenly decoded. For the others
// pictureTimes_ stays null, and TimeOfFrame then calculates times from the index map.
HRESULT CMCLLMp4DemuxerBase::OpenParsers() {
  // The demuxer's input has read the file's index, which a fragmented file
  // spreads over the whole file: the video, the picture times when they are
  // read and each audio stream take turns on it instead of opening the file
  // again.
  if (FAILED(codecsdk::Mp4StreamParser::Open(demux_->Input(), videoStream_, videoParser_)) ||
      (!demux_->EvenlyDecoded(videoStream_) &&
       FAILED(codecsdk::Mp4PictureTimes::Open(demux_->Input(), videoStream_, pictureTimes_)))) {
    log_.Error(L"mp4DemuxAddStream(VIDEO) failed");
    return E_FAIL;
  }
  // Has to follow the opening of the picture times and precede BuildIndexMap, which counts frames
  // from the grid.
  if (pictureTimes_ && grid_.HasGaps()) PlaceGapsByPictureTimes();
  for (const auto& track : audio_) {
    if (FAILED(codecsdk::Mp4StreamParser::Open(demux_->Input(), track->streamIndex, track->parser))) {
      log_.Error(L"mp4DemuxAddStream(AUDIO) failed");
      return E_FAIL;
    }
  }
  return S_OK;
}

void CMCLLMp4DemuxerBase::PlaceGapsByPictureTimes() {
  std::vector<std::int64_t> times(videoFormat_.sampleCount);
  for (std::size_t i = 0; i < times.size(); ++i) {
    // The grid is replaced only after all times have been read, so one failed read leaves the grid
    // from SetUpVideo in use.
    if (FAILED(pictureTimes_->TimeOf(static_cast<std::int64_t>(i), times[i]))) return;
  }
  grid_ = codecsdk::PictureGrid(times, static_cast<std::int64_t>(kTicksPerSecond));
}

void CMCLLMp4DemuxerBase::SearchStartTimes() {
  log_.Info(L"search start time");
  // The stand-in knows each stream's first presentation time from the
  // index, which also holds for a stream an edit list starts late, where a
  // seek to time 0 finds nothing.
  videoStart_ = videoFormat_.startTime;
  log_.Info(L"video stream first PTS : %I64d, start time : %f", videoStart_,
            static_cast<double>(videoStart_) / kTicksPerSecond);
  for (const auto& track : audio_) {
    track->startTime = track->format.startTime;
    // The track's samples that lie before the video's start. Sound starting 2,700,000 ticks (0.1
    // s) ahead of the video gives 4800 at 48,000 Hz; sound starting later gives a negative offset.
    track->startOffset = ScaleTicks(videoStart_ - track->startTime, track->samplesPerSec, 27'000'000);
    log_.Info(L"audio stream first PTS : %I64d, start time : %f", track->startTime,
              static_cast<double>(track->startTime) / kTicksPerSecond);
    // The length is counted from the video's start: 10 s at 48,000 Hz with an offset of 4800
    // leaves 475,200 samples. A negative offset lengthens it by the time before the sound begins.
    track->length = static_cast<INT64>(track->samplesPerSec * track->format.durationSeconds) - track->startOffset;
  }
}

// Runs at open and again when CorrectFrameRate has stored another rate in the video info, so that
// rate_ and map_ rest on the same rate. If the info cannot be had, rate_ keeps its earlier value.
void CMCLLMp4DemuxerBase::BuildIndexMap() {
  platform::ComPtr<IRovaVideoInfo> info;
  if (SUCCEEDED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) rate_ = info->GetFrameRate();
  map_ = FrameIndexMap(rate_, ContainerFrameRateOf(ContainerFrames(), videoFormat_.durationSeconds), videoStart_);
  if (videoFormat_.type == codecsdk::kMp4Hevc && videoFormat_.decoderConfig)
    hevcHighestTemporalId_ = HevcHighestTemporalId({videoFormat_.decoderConfig, videoFormat_.decoderConfigLength});
  // An H.264 sample can be judged by itself. HEVC needs the highest temporal id from the decoder
  // configuration, and while that is negative no samples are dropped.
  skipDisposable_ = videoFormat_.type == codecsdk::kMp4H264 || hevcHighestTemporalId_ >= 0;
}

// Acts only when the open flags ask for it. The rate measured from the sample durations then takes
// the place of the one in the video info.
HRESULT CMCLLMp4DemuxerBase::CorrectFrameRate(UINT flags) {
  if (!(flags & RovaOpen_RecorderFrameRate)) return S_FALSE;
  log_.Info(L"compute display frame rate for vyra-1");
  INT total = 0;
  HRESULT hr = GetTotalFrames(&total);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoInfo> info;
  hr = videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;

  const INT num = Numerator();
  const INT den = Denominator();
  // The rate is cut to whole pictures per second before it is multiplied: 30000/1001 gives 29, and
  // 29 * 600 = 17,400 samples.
  const auto limit = static_cast<std::size_t>(std::max(num / std::max(den, 1), 0) * kSampleIndexSeconds);
  const std::vector<INT64> durations = demux_->SampleDurations(videoStream_, limit);
  const UINT64 measured = FrameRateFromSampleDurations(log_.Get(), durations);
  // Without a measured rate the one from the video info stays in force, and the open still
  // succeeds.
  if (measured == 0) return S_OK;
  if (measured != rate_) {
    log_.Info(
        L"the frame rate of the container (%d/%d) does not match the frame rate of the index (%d/%d), so it will be "
        L"overwritten by the index's one.",
        num, den, static_cast<INT>(RovaPairFirst(measured)), static_cast<INT>(RovaPairSecond(measured)));
    info->SetFrameRate(measured);
    // The new rate is only in the video info so far. Without a rebuild, rate_ and map_ would go on
    // counting frames at the old one.
    BuildIndexMap();
  }
  return S_OK;
}

// Also runs from the destructor and after an open that stopped half way, so the decoders may be
// null here and are tested.
void CMCLLMp4DemuxerBase::CloseLocked() {
  nextFrame_ = -1;
  if (videoDecoder_) videoDecoder_->Close();
  videoDecoder_.Reset();
  for (const auto& track : audio_) {
    if (track->decoder) track->decoder->Close();
  }
  // The decoders are gone before what they read from.
  audio_.clear();
  DetachSampleSource();
  // From here the order goes from user to used: the parsers and the picture times read through the
  // demuxer's input, and the demuxer's callbacks point at io_.
  videoParser_.reset();
  pictureTimes_.reset();
  demux_.reset();
  io_.reset();
  videoStream_ = -1;
  videoFormat_ = {};
  grid_ = {};
  audioInfo_.Reset();
  audioLength_ = 0;
  rate_ = 0;
  videoStart_ = 0;
  active_ = 0;
}

HRESULT CMCLLMp4DemuxerBase::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_POINTER;
  *frames = 0;
  if (!videoDecoder_) return E_INVALIDARG;
  *frames = map_.TotalFrames(ContainerFrames());
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Given in 27 MHz ticks, rounded to the nearest: 10.01 s becomes 270,270,000.
HRESULT CMCLLMp4DemuxerBase::GetVideoDuration(INT64* duration) noexcept {
  if (!duration) return E_POINTER;
  if (!videoDecoder_) return E_INVALIDARG;
  *duration = std::llround(videoFormat_.durationSeconds * kTicksPerSecond);
  return S_OK;
}

HRESULT CMCLLMp4DemuxerBase::Activate(INT on) noexcept try {
  log_.Info(L"CMCLLMp4DemuxerBase::Activate(%d)", on);
  active_ = on ? 1 : 0;
  // Forgets the reading positions, so that the next request is not taken for a continuation of the
  // last: DecodesOnTo refuses a next frame below 1.
  nextFrame_ = -1;
  for (const auto& track : audio_) track->nextPosition = -1;
  OnActivate();
  for (const auto& track : audio_) track->decoder->Close();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Whatever is not H.264 is parsed as HEVC here. Other codecs are kept away by DecodeToTarget,
// which sets the skip mark only when skipDisposable_ holds.
bool CMCLLMp4DemuxerBase::IsDisposable(std::span<const std::uint8_t> sample) const {
  return videoFormat_.type == codecsdk::kMp4H264 ? IsDisposableH264Sample(sample)
                                                 : IsDisposableHevcSample(sample, hevcHighestTemporalId_);
}

// Answers 0 with a filled record for a sample, 0 once more with an untouched record when the
// stream ends, and 1 after that or when there is no parser. Exceptions also become 1, as the
// function must not throw.
INT CMCLLMp4DemuxerBase::ReadVideoSample(McSampleRecord* record) noexcept try {
  if (!videoParser_) return 1;
  codecsdk::Mp4Sample sample{};
  while (!videoEnded_) {
    // A sample that cannot be read (a file cut short) ends the stream like
    // its end does, so the decoder still gives out the pictures it holds.
    if (videoParser_->ReadSample(sample) != S_OK) break;
    // No other picture is predicted from a disposable one, so those before the target can be left
    // out without harming it. The comparison is strict, so the target's own sample goes through
    // even if it is disposable.
    if (sample.presentationTime < skipDisposableBefore_ && IsDisposable({sample.data, sample.size})) continue;
    record->SetData(sample.data);
    record->SetSize(sample.size);
    record->SetTimeStamp(sample.presentationTime);
    record->SetHidden(sample.hidden);
    record->SetWhole(true);
    // The decoder has the sample the request needs: the stream ends here,
    // and the decoder gives out what it holds.
    if (sample.presentationTime == endAfter_) videoEnded_ = true;
    return 0;
  }
  // Set for a failed read as well, so that later calls do not try the parser again until SeekVideo
  // clears it.
  videoEnded_ = true;
  if (videoEndSent_) return 1;
  // The record stays empty: the stream has ended.
  videoEndSent_ = true;
  return 0;
} catch (...) {
  return 1;
}

HRESULT CMCLLMp4DemuxerBase::SeekVideo(INT64 time, VideoSeek* seek) {
  // Comes first because the decoder may be reading ahead: the marks below and the parser's
  // position must not change while samples are still being read with them.
  videoDecoder_->Flush();
  skipDisposableBefore_ = kNoSkip;
  endAfter_ = kNoSkip;
  videoEnded_ = false;
  videoEndSent_ = false;
  const double seconds = static_cast<double>(time) / kTicksPerSecond;
  // Starting from -1 makes a seek that succeeds without filling in both times count as failed in
  // the test below.
  codecsdk::Mp4SeekResult result{-1, -1};
  HRESULT hr = S_OK;
  {
    // The enclosing block ends the timer right after the seek, so the logging and tests that
    // follow are not measured.
    CSlowCallLogger timer(log_.Get(), L"mp4DemuxSeek(VIDEO)");
    hr = videoParser_->Seek(seconds, result);
  }
  if (FAILED(hr) || result.targetTime < 0 || result.referenceTime < 0) {
    log_.Warn(L"mp4DemuxSeek(VIDEO) failed(seek_PTS : %I64d, ref_PTS : %I64d). seek_start_time : %f", result.targetTime,
              result.referenceTime, seconds);
    return E_FAIL;
  }
  *seek = {result.referenceTime, result.targetTime};
  return S_OK;
}

HRESULT CMCLLMp4DemuxerBase::DecodeToTarget(const VideoSeek& seek, UINT fourCC, IRovaVideoFrame* destination,
                                            bool endAfterTarget) {
  // Set only after the seek, once the target's real time is known. Disposable samples ahead of it
  // are then dropped by ReadVideoSample.
  if (skipDisposable_) skipDisposableBefore_ = seek.targetTime;
  // The stream then ends with the target's sample, and the decoder gives out what it holds without
  // reading further. ReadVideoSample delivers no more samples until SeekVideo clears that end.
  if (endAfterTarget) endAfter_ = seek.targetTime;
  const INT num = Numerator();
  const INT den = Denominator();
  // Rounded up to whole pictures: 30000/1001 gives 31,000 / 1001 = 30.
  const INT perSecond = (num + den - 1) / den;
  const auto behind = static_cast<double>(std::max<INT64>(seek.targetTime - seek.referenceTime, 0));
  // One second of pictures plus the distance from the reference to the target. At 30000/1001 a
  // reference 13,500,000 ticks (0.5 s) back adds 15 to the 30, making 45; the warning starts above
  // 90. A reference after the target adds nothing.
  const INT budget = perSecond + static_cast<INT>(behind / kTicksPerSecond * num / den + 0.5);
  if (budget > 3 * perSecond) log_.Warn(L"search frame counts are too many : %d", budget);
  CSlowCallLogger timer(log_.Get(), L"m_pVideoDecoder->GetTargetVideoFrame()");
  return videoDecoder_->GetTargetVideoFrame(seek.targetTime, budget, fourCC, destination);
}

HRESULT CMCLLMp4DemuxerBase::EndOfStreamAnswer(HRESULT failure, INT containerIndex, INT frame, UINT fourCC,
                                               IRovaVideoFrame* destination) {
  INT total = 0;
  GetTotalFrames(&total);
  // With 300 frames, a failure at index 285 is returned, as 15 are left, while one at 286 is
  // answered with black. A failure that reports the end of the stream gets black at any index.
  if (total - containerIndex >= kEndOfStreamFrames && failure != ROVA_E_END_OF_STREAM) return failure;
  log_.Info(L"The reader reached the end of stream, so the picture could not be decoded. : %d(%d)", containerIndex,
            frame);
  const HRESULT hr = FillBlackPicture(videoDecoder_.Get(), filler_.Get(), fourCC, destination);
  // S_FALSE lets the caller tell a filled picture from a decoded one.
  return FAILED(hr) ? hr : S_FALSE;
}

// At least 1, as is the denominator, so that the divisions by them stay defined while rate_ is 0,
// as CloseLocked leaves it.
INT CMCLLMp4DemuxerBase::Numerator() const { return std::max(static_cast<INT>(RovaPairFirst(rate_)), 1); }

INT CMCLLMp4DemuxerBase::Denominator() const { return std::max(static_cast<INT>(RovaPairSecond(rate_)), 1); }

// Turns a time into the nearest index, at the container's own rate where one can be derived and
// otherwise at rate_. At 25/1, a time 2,700,000 ticks after the video's start lies at 2.5 and
// rounds to 3.
INT CMCLLMp4DemuxerBase::ContainerIndexAt(INT64 time) const {
  const auto container = ContainerFrameRateOf(ContainerFrames(), videoFormat_.durationSeconds);
  const auto elapsed = static_cast<double>(time - videoStart_);
  if (!container) return static_cast<INT>(std::llround(Numerator() * elapsed / (Denominator() * kTicksPerSecond)));
  return static_cast<INT>(std::llround(static_cast<double>(container->numerator) * elapsed /
                                       (static_cast<double>(container->denominator) * kTicksPerSecond)));
}

HRESULT CMCLLMp4DemuxerBase::CheckFrame(INT frame, INT* containerIndex) {
  if (!videoDecoder_ || !videoParser_) return E_FAIL;
  INT total = 0;
  HRESULT hr = GetTotalFrames(&total);
  if (FAILED(hr)) return hr;
  // The count is of presented frames; the container index counts samples.
  if (frame < 0 || frame >= total) return E_FAIL;
  *containerIndex = map_.ContainerIndex(frame);
  // A second bound is needed because the presented rate may differ from the container's, and then
  // the two counts differ as well. The negative test has to come before the cast, which would turn
  // -1 into a huge index.
  if (*containerIndex < 0 || static_cast<UINT>(*containerIndex) >= ContainerFrames()) return E_FAIL;
  return S_OK;
}

HRESULT CMCLLMp4DemuxerBase::TimeOfFrame(INT containerIndex, INT64* time) {
  if (!pictureTimes_) {
    *time = map_.TimeStampOf(containerIndex);
    return S_OK;
  }
  // The times are stored by picture, while the index counts frames, pauses included. The grid
  // translates between the two; without it, frames after a pause would get the times of later
  // pictures.
  return pictureTimes_->TimeOf(grid_.PictureOf(containerIndex), *time);
}

// Differs from TimeOfFrame for a stream without gaps: the evenly spaced time from the map is given
// even when picture times have been read.
HRESULT CMCLLMp4DemuxerBase::TimeToShow(INT containerIndex, INT64* time) {
  if (!grid_.HasGaps()) {
    *time = map_.TimeStampOf(containerIndex);
    return S_OK;
  }
  return TimeOfFrame(containerIndex, time);
}

// Tells whether decoding can go on from frame next - 1 to containerIndex without a seek, which
// holds when as many pictures as frames lie between them. For next 11 and index 12 the picture
// number has to rise by 2; if a pause holds one picture over those frames it rises by less, and
// the answer is false.
bool CMCLLMp4DemuxerBase::DecodesOnTo(INT next, INT containerIndex) const {
  if (next < 1) return false;
  return grid_.PictureOf(containerIndex) - grid_.PictureOf(next - 1) == containerIndex - next + 1;
}

// Counts frames on the grid, not samples, so the frames a pause spans are included. The rate
// derived from this count and the limit in CheckFrame both rest on it.
UINT CMCLLMp4DemuxerBase::ContainerFrames() const {
  return static_cast<UINT>(grid_.FrameCount(static_cast<std::int32_t>(videoFormat_.sampleCount)));
}
