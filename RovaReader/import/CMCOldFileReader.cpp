/*
 * Opens a media file through the SDK's MPEG-input interface and answers questions about its
 * streams. Opening runs in a fixed order: the SDK instance, sound and picture records, a test
 * decode, the records again from what the decode changed, the recorder's rate and the channel map.
 * The SDK's information record is shared state: the steps read it, and the placeholder video and
 * the sound switch-off also write to it. nextFrame_ and nextSample_ are reset to -1 by a close or
 * an activation change, which makes the next read seek.
 */
#include "RovaReader/import/CMCOldFileReader.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaReader/delivery/FrameCount.h"
#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/import/ImportColourAttach.h"
#include "RovaReader/import/ImportOpenRetry.h"
#include "RovaReader/import/ImportTimecode.h"
#include "RovaReader/import/OldReaderRules.h"
#include "RovaReader/mp4/CVyra1Mp4FrameRateParser.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace codecsdk = platform::codecsdk;

namespace {

// Times in the SDK's record are converted with this unit, so a difference of 2700000 ticks is a
// tenth of a second.
constexpr INT64 kTicksPerSecond = 27000000;
// Smallest buffer for the test read of sound. One sample frame of 16-bit stereo takes just 4
// bytes, so the floor applies there.
constexpr std::size_t kAudioProbeBytes = 32;

// An MP4 or QuickTime file may hold sound alone (a voice memo saved as
// ".mp4"): it opens as sound whatever the caller asked.
bool HoldsOnlySound(const codecsdk::MpegInInfo& info, const wchar_t* path) {
  const UINT container = OldReaderContainerCode(info.streamType, path);
  // Both sizes have to be zero. A file that reports either one gets no placeholder video unless
  // the caller asked for sound only.
  return (container == RovaContainer_Mp4 || container == RovaContainer_Mov) && info.width == 0 && info.height == 0;
}

}  // namespace

void CMCOldFileReader::InstanceFree::operator()(codecsdk::MpegInInstance* instance) const {
  codecsdk::mpegInClose(instance);
  codecsdk::mpegInFree(instance);
}

HRESULT CMCOldFileReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCOldFileReader::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCOldFileReader>(out, platform::NoInit{}, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCOldFileReader() exception");
  return hr;
}

// instance_ was created with callbacks from bridge_, and members are destroyed in reverse order of
// declaration, which would take bridge_ first. Closing here releases the instance while its bridge
// still exists.
CMCOldFileReader::~CMCOldFileReader() { CloseLocked(); }

// Requests for the channel map go to a separate object, which exists only after an open that found
// sound. Before that, and for a file without sound, the answer is E_NOINTERFACE. A close drops the
// map, so a caller has to ask again after each open.
HRESULT CMCOldFileReader::QueryInterface(REFIID iid, void** out) noexcept {
  if (iid != platform::IidOf<IRovaFileReaderAudioChannelMap>()) return ComObject::QueryInterface(iid, out);
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!channelMap_) return E_NOINTERFACE;
  return channelMap_->QueryInterface(iid, out);
}

// A null path is refused before anything is closed, so a file that was open stays open. From
// CloseLocked on, the old file is gone even if the new one fails. Success can be S_FALSE, which
// OpenLocked passes on for a file without sound, so callers must test with SUCCEEDED and not
// compare with S_OK.
HRESULT CMCOldFileReader::Open(const wchar_t* path, UINT flags, ID3D11Device*, platform::Event* cancel) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    log_.Info(L"CMCOldFileReader::Open()");
    if (!path) return E_POINTER;
    CloseLocked();
    // The records of the file before stay only until the next open.
    videoInfo_.Reset();
    videoStreamInfo_.Reset();
    audioInfo_.Reset();
    audioStreamInfo_.Reset();
    const HRESULT hr = OpenLocked(path, flags, cancel);
    // A failure at a late step, such as the test decode, leaves a live instance and a set path
    // behind; this takes them down again.
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

// Creates the bridge, then the SDK instance that calls back through it, and opens the file with or
// without the index mode as the flag says. If an open without the index mode fails, the same
// instance may try once more with the mode allowed, provided the path and file size pass
// RetriesOpenWithoutIndexMode.
HRESULT CMCOldFileReader::OpenInstance(const wchar_t* path, UINT flags) {
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  log_.Info(L"mpegInNew() call");
  instance_.reset(codecsdk::mpegInCreate(bridge_->Callbacks(), 0));
  if (!instance_) {
    log_.Error(L"mpegInNew() failed");
    return E_OUTOFMEMORY;
  }
  // The record belongs to the instance. The settings have to be in it before mpegInOpenW runs, and
  // the facts about the streams are read from the same record afterwards.
  codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  if (flags & RovaOpen_NoIndexMode) {
    info.noIndexMode = 1;
    log_.Info(L"not allow using index mode");
  } else {
    info.noIndexMode = 0;
    log_.Info(L"allow using index mode");
  }
  info.settingsVersion = 100;
  info.useFrameDescription = 1;
  info.useSampleRequests = 1;
  log_.Info(L"mpegInOpenW() call");
  if (codecsdk::mpegInOpenW(instance_.get(), path) == codecsdk::kMpegInOk) return S_OK;

  log_.Error(L"mpegInOpenW() failed");
  // The retry allows the index mode; an open that had it already would only
  // read the whole file again to fail the same way.
  if (!info.noIndexMode) {
    log_.Error(L"file open failed.");
    return E_FAIL;
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(platform::WideToUtf8(path), error);
  // The retry rule needs the file size, so when that can't be read there is no second try and the
  // open fails.
  if (error) {
    log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<UINT>(error.value()));
  } else if (RetriesOpenWithoutIndexMode(path, size)) {
    log_.Warn(L"mpegInOpenW() retry - no fast mode");
    info.noIndexMode = 0;
    if (codecsdk::mpegInOpenW(instance_.get(), path) == codecsdk::kMpegInOk) return S_OK;
    log_.Error(L"mpegInOpenW() failed. again");
  }
  log_.Error(L"file open failed.");
  return E_FAIL;
}

// The order of the steps matters. The filler has to exist before the test decode, which paints
// black for a file without pictures. Sound comes before pictures, because the placeholder takes
// its length from audioInfo_. The recorder's rate follows the second CreateVideoInfo, which would
// otherwise replace the record that the rate was written to.
HRESULT CMCOldFileReader::OpenLocked(const wchar_t* path, UINT flags, platform::Event* cancel) {
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (SUCCEEDED(hr)) hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = OpenInstance(path, flags))) return hr;
  // Wait(0) polls without blocking. The SDK's open isn't given the event, so a cancel raised while
  // it runs takes effect only here; CheckDecoder polls again after each of its test reads.
  if (cancel && cancel->Wait(0) == WAIT_OBJECT_0) {
    log_.Info(L"mpegInOpenW() cancelled");
    return E_ABORT;
  }
  log_.Info(L"mpegInOpenW() succeeded");

  const codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  if (!info.videoDecodable && !info.audioPresent) {
    log_.Warn(L"no video and no audio");
    return E_FAIL;
  }
  // Sound that is announced with a zero length, rate, sample size or channel count fails the whole
  // open, even when the pictures are good.
  if (info.audioPresent == 1 && (info.totalAudioSamples == 0 || info.audioSamplesPerSec == 0 ||
                                 info.audioBitsPerSample == 0 || info.audioChannels == 0)) {
    log_.Error(L"totalSamples64 : %I64d, audioRate : %d, sampleSize : %d, channels : %d", info.totalAudioSamples,
               info.audioSamplesPerSec, info.audioBitsPerSample, info.audioChannels);
    log_.Error(L"invalid parameter return as error");
    return E_FAIL;
  }
  if (FAILED(hr = CreateAudioInfo())) return hr;
  // Decided once, before the test decode, and kept for the later steps. Video that the SDK calls
  // decodable but that lacks a size, a rate or frames isn't replaced by the placeholder: it ends
  // in the error branch, whatever sound there is.
  const bool realVideo = info.videoDecodable && info.totalFrames && info.width && info.height && info.frameRate != 0;
  if (realVideo) {
    hr = CreateVideoInfo();
  } else if (!info.videoDecodable && audioInfo_ && ((flags & RovaOpen_AudioOnly) || HoldsOnlySound(info, path))) {
    hr = CreateDummyVideoInfo();
  } else {
    log_.Error(L"video decodable : %d", info.videoDecodable);
    log_.Error(L"total frame : %d, width : %d, height : %d, frame rate : %f", info.totalFrames, info.width, info.height,
               info.frameRate);
    log_.Error(L"invalid parameter return as error");
    return E_FAIL;
  }
  if (FAILED(hr)) return hr;
  active_ = 1;
  // Needed by the steps below: GetStreamFormat derives the container with its help, and the
  // recorder's rate parser opens the file by it.
  path_ = path;
  if (FAILED(hr = CheckDecoder(cancel))) return hr;
  if (FAILED(hr = ReadStartTimecode())) return hr;
  // What the test decode taught the SDK.
  if (realVideo) {
    if (FAILED(hr = CreateVideoInfo())) return hr;
    ApplyStreamColorInfo();
  }
  // Without the recorder's rate the stream's own stays.
  (void)ComputeDisplayFrameRate(flags);
  // If the test read of the sound failed, SwitchOffAudio has cleared audioPresent, so this call
  // gives S_FALSE and leaves audioInfo_ empty, and no channel map is made. That S_FALSE is then
  // the result of the whole open.
  if (FAILED(hr = CreateAudioInfo())) return hr;
  if (audioInfo_) {
    const HRESULT mapped = CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get());
    if (FAILED(mapped)) return mapped;
  }
  return hr;
}

// Builds both records in locals and moves them into the members at the end, so a failure leaves
// the earlier pair in place. For real video OpenLocked calls this twice, and the second call
// starts from fresh records: whatever was written to the first pair in between is lost.
HRESULT CMCOldFileReader::CreateVideoInfo() {
  log_.Info(L"CreateVideoInfo()");
  codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  platform::ComPtr<IRovaVideoInfo> video;
  HRESULT hr = CreateRovaVideoInfo(video.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  (void)video->SetFourCC(VideoFourCC_NV12);  // a format of the table
  video->SetSize(RovaMakePair(static_cast<UINT>(info.width), static_cast<UINT>(info.height)));
  log_.Info(L"frame size (%d, %d)", info.width, info.height);

  const OldReaderAspect aspect = OldReaderDisplayAspect(info.aspectRatioInformation, info.width, info.height);
  RovaRatio ratio{aspect.x, aspect.y};
  // For H.264 and HEVC streams that carry aspect information, the indicator and the sample aspect
  // sizes may change the ratio found above. Other streams keep it.
  if ((info.h264Video || info.hevcVideo) && info.aspectRatioInfoPresent) {
    AspectRatioFromIndicator(info.aspectRatioIdc, info.width, info.height, &ratio, info.sarWidth, info.sarHeight);
  }
  // Only a picture without size makes a ratio the record refuses; it then
  // keeps its own.
  (void)video->SetDisplayAspectRatio(RovaMakePair(static_cast<UINT>(ratio.x), static_cast<UINT>(ratio.y)));
  log_.Info(L"display aspect ratio (%d, %d)", ratio.x, ratio.y);

  double rate = info.frameRate;
  // A second rate wins when it is set and differs from the first; 0 means that there is none.
  if (info.secondFrameRate != 0 && info.secondFrameRate != rate) rate = info.secondFrameRate;
  log_.Info(L"source frame rate (%f)", rate);
  const UINT64 packed = AdjustDecimalFrameRate(log_.Get(), rate);
  video->SetFrameRate(packed);
  log_.Info(L"frame rate (%d, %d)", static_cast<INT>(RovaPairFirst(packed)), static_cast<INT>(RovaPairSecond(packed)));

  const auto exact = platform::QueryAs<IRovaVideoInfo3>(video.Get());
  // The rate is measured from time stamps. N pictures have N - 1 intervals between the first and
  // the last, so a single picture gives no rate.
  if (exact && info.totalFrames > 1) {
    const INT64 frames = INT64{info.totalFrames - 1} * kTicksPerSecond;
    const INT64 span = info.lastVideoTime - info.firstVideoTime;
    // The fraction frames / span is reduced by its greatest common divisor; taking span modulo
    // frames first doesn't change that divisor. With 301 pictures and a span of 270270000 ticks,
    // frames is 8100000000, the divisor 270000 and the rate 30000/1001. A zero or negative span
    // gives divisor 0, and no measured rate is stored.
    const INT64 divisor = span > 0 ? std::gcd(span % frames, frames) : 0;
    if (divisor != 0) {
      const RovaExactFrameRate measured{frames / divisor, span / divisor};
      (void)exact->SetExactFrameRate(&measured);  // refused only when null
      log_.Info(L"actual frame rate (%I64d, %I64d) about %f", measured.numerator, measured.denominator,
                static_cast<double>(measured.numerator) / static_cast<double>(measured.denominator));
    }
  }

  video->SetFieldOrder(OldReaderFieldOrder({info.progressive != 0, info.topFieldFirst != 0, info.h264Video != 0,
                                            info.h264FrameCoded == 1, info.h264FieldCoded == 1,
                                            info.h264BottomFieldFirst != 0, info.height}));
  log_.Info(L"field order %d", video->GetFieldOrder());
  log_.Info(L"total frame %d", info.totalFrames);

  platform::ComPtr<IRovaVideoStreamInfo> stream;
  hr = CreateRovaVideoStreamInfo(stream.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  if (info.mpegVideo) {
    stream->SetFormatCode(RovaVideo_Mpeg);
    log_.Info(L"video format MPEG");
  } else if (info.h264Video) {
    stream->SetFormatCode(RovaVideo_H264);
    log_.Info(L"video format H.264");
  } else if (info.hevcVideo) {
    stream->SetFormatCode(RovaVideo_Hevc);
    log_.Info(L"video format HEVC");
  }
  log_.Info(L"profile : %d, level : %d", info.profile, info.level);
  stream->SetBitrate(static_cast<INT>(info.bitrate));
  // From here on nothing can fail, so the two members change together and describe the same state
  // of the stream.
  videoInfo_ = std::move(video);
  videoStreamInfo_ = std::move(stream);
  return S_OK;
}

// Stands in for the missing pictures of a sound file, so that callers still find a video stream
// with a size, a rate and a length. It needs audioInfo_, and it relies on audioStartOffset_ still
// being 0 at this point, so that GetAudioLength gives the whole sound.
HRESULT CMCOldFileReader::CreateDummyVideoInfo() {
  log_.Info(L"CreateDummyVideoInfo()");
  HRESULT hr = CreateRovaVideoInfo(videoInfo_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // NV12 and 16:9 are formats the record takes.
  (void)videoInfo_->SetFourCC(VideoFourCC_NV12);
  videoInfo_->SetSize(RovaMakePair(1920, 1080));
  (void)videoInfo_->SetDisplayAspectRatio(RovaMakePair(16, 9));
  videoInfo_->SetFrameRate(RovaMakePair(30000, 1001));
  videoInfo_->SetFieldOrder(2);
  INT64 length = 0;
  GetAudioLength(&length);
  // The floor of 1 keeps the division below defined. Adding 1000 before dividing by 1001 rounds
  // up: 480000 sample frames at 48000 are 10 seconds, and 301000 / 1001 is cut to 300 frames,
  // where the plain quotient 299.7 would be cut to 299.
  const INT samplesPerSec = std::max(audioInfo_->GetSamplesPerSec(), 1);
  // Enough frames at 30000/1001 to cover the sound; the record keeps them.
  codecsdk::mpegInInfo(instance_.get())->totalFrames =
      static_cast<INT>((static_cast<double>(length) / samplesPerSec * 30000 + 1000) / 1001);
  if (FAILED(hr = CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) return hr;
  // This code is what marks the video as a placeholder: ReadVideoFrame then paints black instead
  // of asking the SDK, and the recorder's rate isn't looked for.
  videoStreamInfo_->SetFormatCode(RovaVideo_None);
  log_.Info(L"no video");
  return S_OK;
}

// Drops the old records first, so a file without sound ends with both pointers empty. S_FALSE in
// that case counts as success, so a caller has to look at audioInfo_ to learn whether there is
// sound.
HRESULT CMCOldFileReader::CreateAudioInfo() {
  log_.Info(L"CreateAudioInfo()");
  audioInfo_.Reset();
  audioStreamInfo_.Reset();
  const codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  if (info.audioPresent != 1) {
    log_.Info(L"no audio");
    return S_FALSE;
  }
  platform::ComPtr<IRovaAudioInfo> audio;
  HRESULT hr = CreateRovaAudioInfo(audio.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  audio->SetSamplesPerSec(info.audioSamplesPerSec);
  audio->SetBitsPerSample(info.audioBitsPerSample);
  audio->SetChannels(info.audioChannels);
  log_.Info(L"audioRate : %d, sampleSize : %d, channels : %d", info.audioSamplesPerSec, info.audioBitsPerSample,
            info.audioChannels);
  log_.Info(L"total sample : %I64d", info.totalAudioSamples);
  platform::ComPtr<IRovaAudioStreamInfo> stream;
  hr = CreateRovaAudioStreamInfo(stream.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  const INT code = OldReaderAudioFormatCode(info.audioType);
  stream->SetFormatCode(code);
  // The SDK's figure is scaled by 8000 for PCM and by 1000 otherwise: 192 becomes 1536000 for PCM,
  // 128 becomes 128000 for another format. The product is formed in 64 bits and then clamped, so a
  // negative figure gives 0 and a huge one the largest INT.
  const INT64 bitrate = INT64{info.audioBitrate} * (code == RovaAudio_Pcm ? 8000 : 1000);
  stream->SetBitrate(static_cast<INT>(std::clamp<INT64>(bitrate, 0, std::numeric_limits<INT>::max())));
  audioInfo_ = std::move(audio);
  audioStreamInfo_ = std::move(stream);
  return S_OK;
}

// Tests the file by reading one picture and, if there is sound, one sample frame the way a caller
// would. A picture read that fails ends the open as not supported; a sound read that fails only
// switches the sound off, and the open goes on.
HRESULT CMCOldFileReader::CheckDecoder(platform::Event* cancel) {
  log_.Info(L"CheckDecoder()");
  const auto cancelled = [cancel] { return cancel && cancel->Wait(0) == WAIT_OBJECT_0; };
  platform::ComPtr<IRovaVideoFrame> frame;
  HRESULT hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), videoInfo_.Get(), nullptr);
  if (FAILED(hr)) return hr;
  INT total = 0;
  GetTotalFrames(&total);
  // Asks for frame 1 when there are two or more, else for frame 0. nextFrame_ is still -1, so with
  // real video the read goes through a seek.
  if (FAILED(GetVideoBuffer(total >= 2 ? 1 : 0, videoInfo_->GetFourCC(), frame.Get(), 0))) {
    log_.Error(L"GetVideoBuffer() failed");
    return ROVA_E_NOT_SUPPORTED;
  }
  if (cancelled()) {
    log_.Info(L"mpegInOpenW() cancelled");
    return E_ABORT;
  }
  // The test read runs while audioStartOffset_ is 0, so it isn't shifted; the offset is worked out
  // only after it succeeds. Sound that starts 2700000 ticks before the first picture, at 48000
  // samples per second, gives an offset of 4800 sample frames. Sound that starts after the picture
  // gives a negative offset.
  if (audioInfo_) {
    const codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
    // One sample frame, however many channels it carries.
    std::vector<BYTE> sample(std::max(kAudioProbeBytes, static_cast<std::size_t>(audioInfo_->GetBlockAlign())));
    INT delivered = 0;
    if (FAILED(GetAudioBuffer(0, sample.data(), 1, &delivered, 0))) {
      log_.Warn(L"GetAudioBuffer() failed");
      SwitchOffAudio();
    } else {
      // Without pictures the time line starts with the sound.
      audioStartOffset_ = IsPlaceholderVideo() ? 0
                                               : ScaleTicks(info.firstVideoTime - info.audioStartTime,
                                                            info.audioSamplesPerSec, kTicksPerSecond);
    }
  }
  if (cancelled()) {
    log_.Info(L"mpegInOpenW() cancelled");
    return E_ABORT;
  }
  return S_OK;
}

// Writes to the current videoInfo_, so it has to run after the second CreateVideoInfo, which would
// otherwise discard the result.
void CMCOldFileReader::ApplyStreamColorInfo() {
  const codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  DecodedColourLine line{-1, -1, -1, 1, 8, 0};
  if (info.mpegVideo) {
    // Only told: the converter's own choice by picture size stands.
    log_.Info(L"MPEG colour description primaries : %d, transfer : %d, matrix : %d", info.colourPrimaries,
              info.transferCharacteristics, info.matrixCoefficients);
  }
  codecsdk::ImportColourInfo colour;
  // If the SDK has no colour information, the starting values of the line go on to
  // SetDecodedFormat, apart from the colour format set below.
  if (codecsdk::mpegInVideoColour(instance_.get(), colour) == codecsdk::kMpegInOk) {
    AttachImportColour(colour, videoInfo_.Get(), log_, &line);
    line.bitDepth = ImportBitDepth(colour, info.hevcVideo);
  }
  // A chroma format other than 2 or 3, including 0, is treated as 1.
  line.colourFormat = info.chromaFormat == 2 || info.chromaFormat == 3 ? info.chromaFormat : 1;
  SetDecodedFormat(videoInfo_.Get(), log_, line);
}

// Replaces the nominal frame rate with the one the parser finds, for MP4 files opened with the
// flag. S_FALSE means that the rule doesn't apply, a failure code that no rate could be had;
// either way the record keeps the rate it has.
HRESULT CMCOldFileReader::ComputeDisplayFrameRate(UINT flags) {
  RovaStreamFormat format{};
  GetStreamFormat(&format);
  if (format.container != RovaContainer_Mp4 || !(flags & RovaOpen_RecorderFrameRate) || IsPlaceholderVideo()) {
    return S_FALSE;
  }
  log_.Info(L"compute display frame rate for vyra-1 mp4");
  CVyra1Mp4FrameRateParser parser(log_.Get());
  const HRESULT hr = parser.Open(path_.c_str());
  if (FAILED(hr)) return hr;
  const std::optional<UINT64> rate = parser.DisplayFrameRate();
  if (!rate) return E_FAIL;
  // Changes the nominal rate and not the measured one, so the frame count that GetTotalFrames
  // derives from the two moves with it.
  videoInfo_->SetFrameRate(*rate);
  return S_OK;
}

// Clears the SDK's record as well as the reader's own. The second CreateAudioInfo reads
// audioPresent from there and would otherwise bring the sound back, and GetAudioLength takes its
// total from the same place.
void CMCOldFileReader::SwitchOffAudio() {
  codecsdk::MpegInInfo& info = *codecsdk::mpegInInfo(instance_.get());
  info.audioPresent = 0;
  info.totalAudioSamples = 0;
  info.audioSamplesPerSec = 0;
  info.audioBitsPerSample = 0;
  info.audioChannels = 0;
  audioInfo_.Reset();
  audioStreamInfo_.Reset();
}

// Only MXF files are asked. A missing time code is no error: startTimecode_ stays empty, and
// GetVideoBuffer then leaves its frames unstamped.
HRESULT CMCOldFileReader::ReadStartTimecode() {
  RovaStreamFormat format{};
  GetStreamFormat(&format);
  if (format.container != RovaContainer_Mxf) return S_FALSE;
  codecsdk::ImportTimecode timecode{};
  if (codecsdk::mpegInGetStartTimecode(instance_.get(), timecode) != codecsdk::kMpegInOk) return S_OK;
  log_.Info(L"timecode detected DF : %d, %02d:%02d:%02d:%02d, FC : %d, base : %d", timecode.dropFrame, timecode.hours,
            timecode.minutes, timecode.seconds, timecode.frames, timecode.frameCount, timecode.timebase);
  startTimecode_ = std::make_unique<RovaTimeCode>(StartTimecodeOf(timecode));
  return S_OK;
}

// Can run repeatedly, since a second call finds no instance and only resets empty state. The info
// records and proxyPath_ are left alone, so the four info getters still answer after a close.
void CMCOldFileReader::CloseLocked() {
  if (instance_) {
    log_.Info(L"mpegInClose() call");
    codecsdk::mpegInClose(instance_.get());
    log_.Info(L"mpegInFree() call");
  }
  instance_.reset();
  bridge_.reset();
  active_ = 0;
  nextFrame_ = -1;
  nextSample_ = -1;
  audioStartOffset_ = 0;
  channelMap_.Reset();
  startTimecode_.reset();
  userData_.Reset();
  filler_.Reset();
  path_.clear();
}

HRESULT CMCOldFileReader::Close() noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    log_.Info(L"CMCOldFileReader::Close()");
    CloseLocked();
    log_.Info(L"CMCOldFileReader::Close() done");
    return S_OK;
  });
}

// The pointer leads into path_, so it is good only until an Open or Close changes that string.
// With no file open it leads to an empty string and isn't null.
HRESULT CMCOldFileReader::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = path_.c_str();
  return S_OK;
}

// Also answers without an open file: the codes come from whatever stream records are still held,
// and the container rule gets -1 as the stream type.
HRESULT CMCOldFileReader::GetStreamFormat(RovaStreamFormat* format) noexcept try {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  format->video = videoStreamInfo_ ? static_cast<UINT>(videoStreamInfo_->GetFormatCode()) : RovaVideo_Unknown;
  format->audio = audioStreamInfo_ ? static_cast<UINT>(audioStreamInfo_->GetFormatCode()) : RovaAudio_Unknown;
  const INT type = instance_ ? codecsdk::mpegInInfo(instance_.get())->streamType : -1;
  format->container = OldReaderContainerCode(type, path_);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A missing record is E_INVALIDARG here and in GetAudioInfo, while the two stream-info getters
// answer E_FAIL.
HRESULT CMCOldFileReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCOldFileReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!videoStreamInfo_) return E_FAIL;
  videoStreamInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCOldFileReader::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!audioInfo_) return E_INVALIDARG;
  audioInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCOldFileReader::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!audioStreamInfo_) return E_FAIL;
  audioStreamInfo_.CopyTo(out);
  return S_OK;
}

// Counts presented frames, which can differ from the pictures in the stream: the stream count is
// multiplied by the nominal rate and divided by the measured one. 100 pictures with a nominal rate
// of 30/1 and a measured rate of 15/1 give 200. Without a usable measured rate the stream count
// stands, and with no file open the answer is 0 with S_OK.
HRESULT CMCOldFileReader::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  *frames = 0;
  if (!instance_) return S_OK;
  const INT total = codecsdk::mpegInInfo(instance_.get())->totalFrames;
  *frames = total;
  const auto exact = platform::QueryAs<IRovaVideoInfo3>(videoInfo_.Get());
  RovaExactFrameRate rate{};
  if (!exact || FAILED(exact->GetExactFrameRate(&rate)) || rate.numerator == 0 || rate.denominator == 0) return S_OK;
  const UINT64 nominal = videoInfo_->GetFrameRate();
  const auto numerator = static_cast<double>(RovaPairFirst(nominal));
  const auto denominator = static_cast<double>(RovaPairSecond(nominal));
  if (denominator == 0) return S_OK;
  *frames = WholeFrameCount(numerator * total * static_cast<double>(rate.denominator) / denominator /
                            static_cast<double>(rate.numerator));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The length counts from the first picture, not from the first sound. 480000 sample frames with an
// offset of 4800 leave 475200; an offset of -4800 gives 484800, because the silence before late
// sound counts too.
HRESULT CMCOldFileReader::GetAudioLength(INT64* sampleFrames) noexcept try {
  if (!sampleFrames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  const INT64 total = instance_ ? codecsdk::mpegInInfo(instance_.get())->totalAudioSamples : 0;
  // Sound that ends before the video starts leaves nothing to play, not a
  // negative length.
  *sampleFrames = std::max<INT64>(total - audioStartOffset_, 0);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCOldFileReader::Activate(INT active) noexcept {
  return platform::GuardResult([&] {
    log_.Info(L"CMCOldFileReader::Activate(%d)", active);
    CAutoLock hold(&lock_);
    if (!instance_) return E_FAIL;
    // Both positions are forgotten on each call, even a repeated one, so the first read afterwards
    // seeks instead of relying on where the SDK stood before.
    nextFrame_ = -1;
    nextSample_ = -1;
    if (active) {
      codecsdk::mpegInWakeFiles(instance_.get());
      active_ = 1;
    } else {
      codecsdk::mpegInSleepFiles(instance_.get());
      active_ = 0;
    }
    return S_OK;
  });
}

HRESULT CMCOldFileReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  if (!userData_) return E_FAIL;
  userData_.CopyTo(out);
  return S_OK;
}

INT CMCOldFileReader::IsActive() noexcept {
  CAutoLock hold(&lock_);
  return active_;
}

HRESULT CMCOldFileReader::SetProxyFilePath(const wchar_t* path) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Null is stored as an empty string. Neither an open nor a close touches this path, so it
    // outlasts the file it was set for.
    proxyPath_ = path ? path : L"";
    return S_OK;
  });
}

// The pointer is good until the next SetProxyFilePath. Without a proxy it leads to an empty string
// and isn't null.
HRESULT CMCOldFileReader::GetProxyFilePath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = proxyPath_.c_str();
  return S_OK;
}
