/*
 * Builds decoders from the demuxer's stream table and then stands between them and the stream
 * parsers. Opening tries the programs in order, gives the chosen streams parsers and lines the
 * audio up with the video. After that the video decoder is fed through ReadVideoSample, steered by
 * state that SeekVideoParser resets: where to end, which B pictures to skip, which time stamps
 * went by. A seek therefore comes first, then EndAfterPictureAt or SkipBidirectionalBefore, then
 * decoding. The other helpers convert between frame indexes and time stamps and look for gaps
 * between pictures.
 */
#include "RovaReader/mpeg2/CMCLLMpeg2DemuxerBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "RovaReader/audiodecoders/AudioDecoderFactories.h"
#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/audiodecoders/DemuxedAudioBlock.h"
#include "RovaReader/delivery/DecoderPictureFormat.h"
#include "RovaReader/delivery/FrameCount.h"
#include "RovaReader/delivery/TargetPictureRule.h"
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "common/media/DisplayAspect.h"
#include "platform/codecsdk/engine/UnreferencedPictures.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace codecsdk = platform::codecsdk;

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// A file the demuxer cannot open at first is opened again only below this
// size, since the second open scans the whole file again.
constexpr std::uint64_t kRetryBelowBytes = 0x40000000;

// At most one of videoFormat and audio asks for a decoder. A stream with 0 and Unsupported is
// logged by name and otherwise passed over, as AC3 is.
struct StreamKind {
  const wchar_t* name;
  UINT videoFormat;  // 0 for audio and other streams
  AudioCoding audio;
};

StreamKind KindOf(std::int32_t type) {
  switch (type) {
    case codecsdk::kMpeg2Mpeg1Video:
    case codecsdk::kMpeg2Mpeg2Video:
      return {L"MPEG video stream", kVideoFormatMpeg2, AudioCoding::Unsupported};
    case codecsdk::kMpeg2H264:
      return {L"H.264 video stream", kVideoFormatH264, AudioCoding::Unsupported};
    case codecsdk::kMpeg2Hevc:
      return {L"HEVC video stream", kVideoFormatHevc, AudioCoding::Unsupported};
    case codecsdk::kMpeg2MpegAudio:
      return {L"MPEG1 audio stream", 0, AudioCoding::MpegAudio};
    case codecsdk::kMpeg2Aac:
    case codecsdk::kMpeg2Aac + 1:
    case codecsdk::kMpeg2Aac + 2:
      return {L"AAC audio stream", 0, AudioCoding::Aac};
    case codecsdk::kMpeg2Ac3:
      return {L"AC3 audio stream", 0, AudioCoding::Unsupported};
    case codecsdk::kMpeg2DvdLpcm:
    case codecsdk::kMpeg2HdmvLpcm:
      return {L"PCM audio stream", 0, AudioCoding::Pcm};
    case codecsdk::kMpeg2PrivateData:
      return {L"private binary stream", 0, AudioCoding::Unsupported};
    default:
      return {L"Unknown stream", 0, AudioCoding::Unsupported};
  }
}

}  // namespace

CMCLLMpeg2DemuxerBase::CMCLLMpeg2DemuxerBase(IRovaLogger* logger)
    : DecoderFedDemuxer(logger, L"CMCLLMpeg2DemuxerBase") {}

// In a destructor the call reaches this class's own CloseLocked, so the decoders are closed while
// the parsers and the source they read from still exist.
CMCLLMpeg2DemuxerBase::~CMCLLMpeg2DemuxerBase() { CloseLocked(); }

// Returns E_ABORT when the caller cancelled and E_FAIL when the file cannot be demuxed; a failure
// of OpenInput is passed on as it is. On success io_ and demux_ are both set.
HRESULT CMCLLMpeg2DemuxerBase::OpenSdkDemuxer(const wchar_t* path, UINT flags, platform::Event* cancel) {
  codecsdk::Mpeg2DemuxSettings settings;
  settings.noIndexMode = (flags & RovaOpen_NoIndexMode) != 0;
  if (settings.noIndexMode) {
    log_.Info(L"not allow using index mode");
  } else {
    log_.Info(L"allow using index mode");
  }
  HRESULT hr = OpenInput(path, flags, cancel);
  if (FAILED(hr)) return hr;

  const codecsdk::ReadFailureCB readFailure{&CMCExtIO::ReadFailed, io_.get()};
  log_.Info(L"mp2DemuxOpenW() call");
  hr = codecsdk::Mpeg2Demux::Open(*io_, path, settings, {&CMCExtIO::CancelInterrupt, io_.get()}, readFailure, demux_);
  if (SUCCEEDED(hr)) return hr;
  // Asked before anything else, so that a cancelled open is neither logged as an error nor started
  // over.
  if (io_->IsCancelled()) {
    log_.Info(L"mp2DemuxOpenW() cancelled");
    return E_ABORT;
  }
  log_.Error(L"mp2DemuxOpenW() failed");
  // The retry allows the index mode; an open that had it already would only
  // read the whole file again to fail the same way.
  if (!settings.noIndexMode) return E_FAIL;
  const int file = ::open(platform::WideToFileName(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<UINT>(errno));
    return E_FAIL;
  }
  struct stat status {};
  const bool sized = ::fstat(file, &status) == 0;
  ::close(file);
  // A file whose size cannot be read counts as too large. The limit is 1 GiB, and a file of
  // exactly that size is not retried.
  if (!sized || static_cast<std::uint64_t>(status.st_size) >= kRetryBelowBytes) return E_FAIL;

  // Once more in index mode, without the callbacks and the cancel hook.
  log_.Warn(L"mp2DemuxOpenW() retry - no fast mode");
  settings.noIndexMode = false;
  hr = codecsdk::Mpeg2Demux::Open(*io_, path, settings, {nullptr, nullptr}, readFailure, demux_);
  if (SUCCEEDED(hr)) return hr;
  if (io_->IsCancelled()) {
    log_.Info(L"mp2DemuxOpenW() cancelled");
    return E_ABORT;
  }
  log_.Error(L"mp2DemuxOpenW() failed. again");
  return E_FAIL;
}

// The order matters: the sample source is attached before the decoders, which are handed it on
// creation, and the start times are known before the audio is combined. A failing step returns
// with what was built so far still held; CloseLocked releases it.
HRESULT CMCLLMpeg2DemuxerBase::OpenLocked(const wchar_t* path, UINT flags, ID3D11Device* device,
                                          platform::Event* cancel) {
  HRESULT hr = OpenSdkDemuxer(path, flags, cancel);
  if (FAILED(hr)) return hr;
  log_.Info(L"mp2DemuxOpenW() succeeded");
  io_->ClearCancelEvent();

  hr = AttachSampleSource();
  if (FAILED(hr)) return hr;

  // Stops at the first program that gives a video decoder. Clearing the list on each round drops
  // the audio of a program without one, so sound and picture come from the same program.
  for (INT program = 0; program < demux_->ProgramCount() && !videoDecoder_; ++program) {
    candidates_.clear();
    SetUpProgram(program, flags, device);
  }
  if (!videoDecoder_) {
    log_.Warn(L"no video stream");
    return ROVA_E_NOT_SUPPORTED;
  }
  hr = AddStreams();
  if (FAILED(hr)) return hr;
  SearchStartPts();
  hr = CombineAudio();
  if (SUCCEEDED(hr)) active_ = 1;
  return hr;
}

void CMCLLMpeg2DemuxerBase::SetUpProgram(INT program, UINT flags, ID3D11Device* device) {
  INT streams = 0;
  if (FAILED(demux_->GetProgramStreamCount(program, &streams))) {
    log_.Error(L"mp2DemuxGetProgramInfo() failed");
    return;
  }
  for (INT stream = 0; stream < streams; ++stream) {
    codecsdk::Mpeg2StreamFormat format;
    // One unreadable stream entry is skipped and does not cost the program its other streams.
    if (FAILED(demux_->GetStreamFormat(program, stream, format))) continue;
    const StreamKind kind = KindOf(format.type);
    log_.Info(L"    media type %d : %s", format.type, kind.name);
    if (kind.videoFormat != 0) SetUpVideo(program, stream, format, kind.videoFormat, flags, device);
    if (kind.audio != AudioCoding::Unsupported) SetUpAudio(program, stream, format);
    log_.Info(L"first_pts : %I64d", format.firstTime);
    log_.Info(L"duration : %I64d", format.duration);
  }
}

void CMCLLMpeg2DemuxerBase::SetUpVideo(INT program, INT stream, const codecsdk::Mpeg2StreamFormat& format,
                                       UINT formatCode, UINT flags, ID3D11Device* device) {
  // The first video stream that yields a decoder wins. One whose decoder could not be made leaves
  // videoDecoder_ empty, so the next video stream gets its turn and overwrites the members set
  // below.
  if (videoDecoder_) return;
  if (!format.video) {
    log_.Info(L"video info couldn't be found");
    return;
  }
  videoProgram_ = program;
  videoStream_ = stream;
  videoFormat_ = format;
  // A member rather than a local copy, since the decoder request carries a pointer to it and the
  // aspect is rewritten in place.
  videoDetails_ = *format.video;
  // The stream table tells the sample aspect; the decoder takes the display aspect.
  const DisplayAspect display = DisplayAspectFromPixelAspect(videoDetails_.width, videoDetails_.height,
                                                             static_cast<UINT>(videoDetails_.pictureAspectX),
                                                             static_cast<UINT>(videoDetails_.pictureAspectY));
  // For example, 1440x1080 with a 4:3 sample aspect is shown at 16:9. When no display aspect can
  // be worked out, the table's values stay.
  if (display.Known()) {
    videoDetails_.pictureAspectX = display.x;
    videoDetails_.pictureAspectY = display.y;
  }
  const VideoDecoderRequest request{
      formatCode, &videoDetails_, format.decoderConfig, static_cast<INT>(format.decoderConfigLength),
      flags,      device,         source_.Get(),        log_.Get()};
  // No fallback: a stream whose decoder cannot be made stays without one.
  if (FAILED(CreateVideoDecoder(request, videoDecoder_.ReleaseAndGetAddressOf()))) videoDecoder_.Reset();
}

// A stream that fails at one of these steps is left out and the open goes on, so a file with
// undecodable sound still shows its pictures.
void CMCLLMpeg2DemuxerBase::SetUpAudio(INT program, INT stream, const codecsdk::Mpeg2StreamFormat& format) {
  if (!format.audio) {
    log_.Info(L"audio info couldn't be found");
    return;
  }
  // On the heap because the decoder is given the record's address to pull samples from. Moving the
  // pointer into candidates_ and later into audio_ leaves that address unchanged.
  auto record = std::make_unique<Mpeg2AudioStream>();
  record->format = format;
  record->program = program;
  record->stream = stream;
  // HDMV LPCM samples are stored big-endian behind their header.
  const AudioDecoderRequest request{KindOf(format.type).audio,
                                    format.type,
                                    format.type == codecsdk::kMpeg2HdmvLpcm,
                                    format.audio,
                                    0,
                                    source_.Get(),
                                    record.get(),
                                    log_.Get()};
  if (FAILED(CreateAudioDecoder(request, record->decoder.ReleaseAndGetAddressOf())) || !record->decoder) return;
  if (FAILED(record->decoder->GetAudioInfo(record->info.ReleaseAndGetAddressOf()))) return;
  record->blockAlign = record->info->GetBlockAlign();
  record->samplesPerSec = record->info->GetSamplesPerSec();
  // Later sample arithmetic counts in this rate, so a record without a positive rate and block
  // size never becomes a candidate.
  if (record->blockAlign <= 0 || record->samplesPerSec <= 0) return;
  candidates_.push_back(std::move(record));
}

// Parsers are made only here, once it is settled which streams are used. Candidates that
// SelectInterleavedStreams does not name are released at the end together with their decoders.
HRESULT CMCLLMpeg2DemuxerBase::AddStreams() {
  if (FAILED(demux_->NewParser(videoProgram_, videoStream_, videoParser_))) {
    log_.Error(L"mp2DemuxAddStream(VIDEO) failed");
    return E_FAIL;
  }
  for (const std::size_t index : SelectInterleavedStreams(log_.Get(), DemuxedAudioShapes(candidates_))) {
    std::unique_ptr<Mpeg2AudioStream>& record = candidates_[index];
    if (FAILED(demux_->NewParser(record->program, record->stream, record->parser))) {
      log_.Error(L"mp2DemuxAddStream(AUDIO) failed");
      return E_FAIL;
    }
    audio_.push_back(std::move(record));
  }
  candidates_.clear();
  return S_OK;
}

// Fixes the common zero of sound and picture. A failed seek is only logged: the first time from
// the stream table then serves as the start, and the open still succeeds.
void CMCLLMpeg2DemuxerBase::SearchStartPts() {
  log_.Info(L"search start PTS");
  videoStart_ = videoFormat_.firstTime;
  INT64 reference = -1;
  if (FAILED(videoParser_->Seek(videoStart_, true, &reference))) {
    log_.Warn(L"mp2DemuxSeekTime(VIDEO) failed, to first video PTS : %I64d", videoStart_);
  } else {
    log_.Info(L"video stream first PTS : %I64d, seekable first PTS : %I64d", videoStart_, reference);
  }
  for (const auto& record : audio_) {
    record->startTime = record->format.firstTime;
    if (SUCCEEDED(record->parser->Seek(record->startTime, false, &reference))) {
      // The time the parser can really reach replaces the table's, because the offset below has to
      // count from the first sample that will be read.
      record->startTime = reference;
      log_.Info(L"audio stream first PTS : %I64d, seekable first PTS : %I64d", record->format.firstTime, reference);
    } else {
      log_.Warn(L"mp2DemuxSeekTime(AUDIO) failed, to first audio PTS : %I64d", record->format.firstTime);
    }
    // Samples between the audio's start and the video's. Audio at 48000 Hz that begins 2700000
    // ticks (0.1 s) before the video gets 4800; audio that begins as much later gets -4800.
    record->startOffset = (videoStart_ - record->startTime) * record->samplesPerSec / kTicksPerSecond;
    // Counted from the video's start: 10 s of that audio give 480000 - 4800 = 475200 samples, or
    // 484800 when it begins later.
    record->length = record->samplesPerSec * record->format.duration / kTicksPerSecond - record->startOffset;
  }
}

// Also runs on a demuxer that was never opened or failed halfway, hence the checks on the
// decoders. It puts the members back to their unopened values so that the object can be opened
// again.
void CMCLLMpeg2DemuxerBase::CloseLocked() {
  nextFrame_ = -1;
  metPauses_.Clear();
  if (videoDecoder_) videoDecoder_->Close();
  videoDecoder_.Reset();
  for (const auto& record : audio_) {
    if (record->decoder) record->decoder->Close();
  }
  for (const auto& record : candidates_) {
    if (record->decoder) record->decoder->Close();
  }
  // The decoders are gone before what they read from.
  audio_.clear();
  candidates_.clear();
  DetachSampleSource();
  videoParser_.reset();
  videoEndSent_ = false;
  endAfter_ = -1;
  endPictureRead_ = false;
  endedAfterTarget_ = false;
  // The parsers came from the demuxer and the demuxer was opened on io_, so they are released in
  // that order.
  demux_.reset();
  io_.reset();
  videoProgram_ = -1;
  videoStream_ = -1;
  videoFormat_ = {};
  videoDetails_ = {};
  audioInfo_.Reset();
  audioLength_ = 0;
  videoStart_ = 0;
  active_ = 0;
}

// True only for S_OK with both parts positive, so callers may divide by either. On false the
// contents of rate mean nothing.
bool CMCLLMpeg2DemuxerBase::ExactFrameRate(RovaExactFrameRate* rate) {
  platform::ComPtr<IRovaVideoInfo> info;
  if (!videoDecoder_ || FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return false;
  const auto exact = platform::QueryAs<IRovaVideoInfo3>(info.Get());
  return exact && exact->GetExactFrameRate(rate) == S_OK && rate->numerator > 0 && rate->denominator > 0;
}

HRESULT CMCLLMpeg2DemuxerBase::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_POINTER;
  *frames = 0;
  if (!videoDecoder_) return E_INVALIDARG;
  double num = Numerator();
  double den = Denominator();
  RovaExactFrameRate exact{};
  // The exact rate goes before the video info's packed one. 10 s at 30000/1001 come to 299.7
  // before WholeFrameCount makes a whole number of it.
  if (ExactFrameRate(&exact)) {
    num = static_cast<double>(exact.numerator);
    den = static_cast<double>(exact.denominator);
  }
  *frames = WholeFrameCount(static_cast<double>(videoFormat_.duration) * num / den / kTicksPerSecond);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLLMpeg2DemuxerBase::GetVideoDuration(INT64* duration) noexcept {
  if (!duration) return E_POINTER;
  if (!videoDecoder_) return E_INVALIDARG;
  *duration = videoFormat_.duration;
  return S_OK;
}

// Positions are forgotten on waking as well as on sleeping, so no request reads on from where an
// earlier one stopped. The audio decoders are closed in both cases; the video decoder is left
// open.
HRESULT CMCLLMpeg2DemuxerBase::Activate(INT on) noexcept try {
  log_.Info(L"CMCLLMpeg2DemuxerBase::Activate(%d)", on);
  active_ = on ? 1 : 0;
  nextFrame_ = -1;
  for (const auto& record : audio_) record->nextPosition = -1;
  OnActivate();
  for (const auto& record : audio_) record->decoder->Close();
  // A sleeping demuxer holds no file open; a parser opens it again at its
  // next seek, which every request after a wake begins with.
  if (!on) {
    if (videoParser_) {
      CSlowCallLogger timer(log_.Get(), L"mp2DemuxSleepParser(VIDEO)");
      videoParser_->Sleep();
    }
    for (const auto& record : audio_) {
      CSlowCallLogger timer(log_.Get(), L"mp2DemuxSleepParser(AUDIO)");
      record->parser->Sleep();
    }
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Returns 0 with a filled record for a sample, 0 once with an untouched record for the end of the
// stream, and 1 from then on or when there is no parser. An exception also becomes 1, so none
// escapes into the decoder.
INT CMCLLMpeg2DemuxerBase::ReadVideoSample(McSampleRecord* record) noexcept try {
  if (!videoParser_) return 1;
  codecsdk::Mpeg2Sample sample{};
  // A packet that cannot be read (a file cut short) ends the stream like
  // its end does, so the decoder still gives out the pictures it holds.
  while (!endedAfterTarget_ && videoParser_->ReadSample(sample) == S_OK && !EndsStreamAt(sample.presentationTime)) {
    // Noted before the skip below, so that a B picture kept from the decoder still counts as a
    // picture seen and does not look like a gap.
    metPauses_.Read(sample.presentationTime);
    // A sample without a time is never skipped, since its place is unknown. With the limit at -1
    // no sample passes this test, which turns skipping off.
    if (sample.presentationTime >= 0 && sample.presentationTime <= skipBidirectionalUpTo_ &&
        codecsdk::IsBidirectionalMpegPicture({sample.data, sample.size})) {
      continue;
    }
    record->SetData(sample.data);
    record->SetSize(sample.size);
    record->SetTimeStamp(sample.presentationTime);
    return 0;
  }
  if (videoEndSent_) return 1;
  // The record stays empty: the stream has ended.
  videoEndSent_ = true;
  return 0;
} catch (...) {
  return 1;
}

// Samples arrive in decoding order, so a later time alone does not end the stream; the target's
// own picture must have been read first. With P4 B2 B3 P7 and target 3, P4 and B2 pass, B3 sets
// endPictureRead_ and P7 ends the stream.
bool CMCLLMpeg2DemuxerBase::EndsStreamAt(INT64 time) {
  // A sample without a time may hold the rest of the target's picture.
  if (endAfter_ < 0 || time < 0) return false;
  if (std::abs(time - endAfter_) < endTolerance_) {
    endPictureRead_ = true;
    return false;
  }
  endedAfterTarget_ = endPictureRead_;
  return endedAfterTarget_;
}

// Call it after SeekVideoParser, which clears the target. At 30000/1001 a frame lasts 900900
// ticks, so the tolerance is 450450.
void CMCLLMpeg2DemuxerBase::EndAfterPictureAt(INT64 target) {
  endAfter_ = target;
  endPictureRead_ = false;
  // The picture a target search takes lies within half a frame of it.
  endTolerance_ = INT64{Denominator()} * kTicksPerSecond / Numerator() / 2;
}

// endedAfterTarget_ is left set on purpose: the sample that ended the stream was already taken
// from the parser and not handed on, so reading further would miss it.
bool CMCLLMpeg2DemuxerBase::StopEndingAfterTarget() {
  endAfter_ = -1;
  endPictureRead_ = false;
  return endedAfterTarget_;
}

// Call it after SeekVideoParser, which switches skipping off again.
void CMCLLMpeg2DemuxerBase::SkipBidirectionalBefore(INT64 target) {
  const UINT64 rate = RovaMakePair(static_cast<UINT>(Numerator()), static_cast<UINT>(Denominator()));
  skipBidirectionalUpTo_ = UnwrittenPictureTimesFor(target, rate).last;
}

// Needs a video parser. The state is reset before the seek, so a failed one leaves no old target,
// skip limit or end mark behind.
HRESULT CMCLLMpeg2DemuxerBase::SeekVideoParser(INT64 target, INT64* reference, const wchar_t* timerName) {
  videoEndSent_ = false;
  skipBidirectionalUpTo_ = -1;
  endAfter_ = -1;
  endPictureRead_ = false;
  endedAfterTarget_ = false;
  // The samples to come do not follow on from those read before, and the jump must not be taken
  // for a pause.
  metPauses_.Moved();
  *reference = -1;
  CSlowCallLogger timer(log_.Get(), timerName);
  return videoParser_->Seek(target, true, reference);
}

// At 25 frames a second, with next at 10 and the video starting at 0, the key picture must lie
// beyond 11340000 ticks. One at frame 48 qualifies for wanted 60; one at frame 0 does not, as
// seeking there would decode frames again.
bool CMCLLMpeg2DemuxerBase::SeekStartsAfter(INT wanted, INT next) const {
  INT64 reference = -1;
  if (!videoParser_ || videoParser_->KeyTime(TimeOfStreamIndex(wanted), &reference) != S_OK) return false;
  // Half a frame's leeway for time stamps rounded to their clock.
  const INT64 halfFrame = INT64{Denominator()} * kTicksPerSecond / Numerator() / 2;
  return reference > TimeOfStreamIndex(next) + halfFrame;
}

INT64 CMCLLMpeg2DemuxerBase::ShownPictureTime(INT64 target) const {
  const INT64 frame = INT64{Denominator()} * kTicksPerSecond / Numerator();
  INT64 shown = -1;
  if (!videoParser_) return target;
  // Half a frame is added so that the target's own picture is found even when it is stamped
  // slightly late.
  const HRESULT indexed = videoParser_->ShownTime(target + frame / 2, &shown);
  // S_FALSE means there is no index to ask; the pauses noted while reading answer instead, as far
  // as they have been met.
  if (indexed == S_FALSE) shown = metPauses_.PictureBefore(target + frame / 2);
  // At 25 frames a second two frames are 2160000 ticks. For target 10800000 a picture at 7560000
  // is returned, while one at 9720000 is near enough for the search and the target itself comes
  // back.
  if (FAILED(indexed) || shown < 0) return target;
  // The search keeps a picture up to two frames before its target.
  return target - shown >= 2 * frame ? shown : target;
}

// Both ends are included and widened by half a frame for rounded time stamps, so frames 10 to 14
// need at least 5 pictures.
bool CMCLLMpeg2DemuxerBase::EachFrameHasItsPicture(INT from, INT to) const {
  const INT64 halfFrame = INT64{Denominator()} * kTicksPerSecond / Numerator() / 2;
  INT64 count = 0;
  if (!videoParser_) return true;
  const HRESULT indexed =
      videoParser_->CountShown(TimeOfStreamIndex(from) - halfFrame, TimeOfStreamIndex(to) + halfFrame, &count);
  if (indexed == S_FALSE) {
    // With no index to count in, each frame is checked against the pauses met so far; one that
    // would be shown an earlier picture makes the answer false.
    for (INT frame = from; frame <= to; ++frame)
      if (ShownPictureTime(TimeOfStreamIndex(frame)) != TimeOfStreamIndex(frame)) return false;
    return true;
  }
  // Field pictures stamped on their own count twice; only a gap leaves
  // frames without a picture.
  return indexed != S_OK || count >= INT64{to} - from + 1;
}

// With an index the gaps are known beforehand through ShownPictureTime, so only the S_FALSE case
// goes on to compare the delivered time with the target.
bool CMCLLMpeg2DemuxerBase::MeetsPause(INT64 target, INT64 delivered) {
  INT64 shown = -1;
  if (!videoParser_ || videoParser_->ShownTime(target, &shown) != S_FALSE) return false;
  return metPauses_.Meet(target, delivered, INT64{Denominator()} * kTicksPerSecond / Numerator());
}

HRESULT CMCLLMpeg2DemuxerBase::FillBlackFrame(UINT fourCC, IRovaVideoFrame* frame) {
  return FillBlackPicture(videoDecoder_.Get(), filler_.Get(), fourCC, frame);
}

// At least 1 even without a decoder or video info, as is Denominator, because the callers divide
// by it. Without info the pair stands for one frame a second.
INT CMCLLMpeg2DemuxerBase::Numerator() const {
  platform::ComPtr<IRovaVideoInfo> info;
  if (!videoDecoder_ || FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return 1;
  return std::max(static_cast<INT>(RovaPairFirst(info->GetFrameRate())), 1);
}

INT CMCLLMpeg2DemuxerBase::Denominator() const {
  platform::ComPtr<IRovaVideoInfo> info;
  if (!videoDecoder_ || FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return 1;
  return std::max(static_cast<INT>(RovaPairSecond(info->GetFrameRate())), 1);
}

// Widened to 64 bits and multiplied before dividing, so the truncation stays below one tick
// instead of growing with the index. Frame 30 at 30000/1001 lies 27027000 ticks after videoStart_.
INT64 CMCLLMpeg2DemuxerBase::TimeOfStreamIndex(INT index) const {
  return videoStart_ + INT64{index} * Denominator() * kTicksPerSecond / Numerator();
}

INT CMCLLMpeg2DemuxerBase::ToStreamFrameIndex(INT presented) {
  RovaExactFrameRate exact{};
  // Without an exact rate the two counts coincide and the index passes through unchanged.
  if (!ExactFrameRate(&exact)) return presented;
  return static_cast<INT>(static_cast<double>(exact.numerator) * presented * Denominator() /
                              (static_cast<double>(exact.denominator) * Numerator()) +
                          0.5);
}

// Uses the ratio of ToStreamFrameIndex turned over, so apart from rounding to whole frames the two
// undo each other. Change them together.
INT CMCLLMpeg2DemuxerBase::ToPresentedFrameIndex(INT stream) {
  RovaExactFrameRate exact{};
  if (!ExactFrameRate(&exact)) return stream;
  return static_cast<INT>(static_cast<double>(exact.denominator) * stream * Numerator() /
                              (static_cast<double>(exact.numerator) * Denominator()) +
                          0.5);
}
