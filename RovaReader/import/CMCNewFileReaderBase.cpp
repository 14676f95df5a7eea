/*
 * Opens a media file through the import library and keeps what the readers derived from this class
 * share: one video stream, the audio streams that can be combined, their formats and the time
 * line. Open runs in a fixed order: open the file, walk its streams, combine the sound, measure
 * the start times, then decode a few probes, so that a file that cannot be decoded fails here and
 * not at the first read. Open, Close and Activate take lock_ and then soundLock_, and code that
 * needs both must keep that order. CloseLocked brings the reader back to its empty state, also
 * after an Open that returns a failure.
 */
#include "RovaReader/import/CMCNewFileReaderBase.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaReader/delivery/FrameCount.h"
#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/import/ImportColourAttach.h"
#include "RovaReader/import/ImportOpenRetry.h"
#include "RovaReader/import/ImportTimecode.h"
#include "RovaReader/mp4/CVyra1Mp4FrameRateParser.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

using platform::codecsdk::ImportOpenSettings;
using platform::codecsdk::ImportSeekRecord;
using platform::codecsdk::ImportStreamInfo;

namespace {

// Stream durations, time stamps and start times are counted in these ticks; 2700000 of them are a
// tenth of a second.
constexpr INT64 kTicksPerSecond = 27000000;
constexpr INT kAudioScratchFrames = 2048;
constexpr INT kAudioCheckPoints = 8;

// The two ranges do not meet: a type of 128 to 130 is in neither, and WalkStreams passes such a
// stream over without a log line.
bool IsVideoType(std::int32_t type) { return type >= 2 && type <= 127; }
bool IsAudioType(std::int32_t type) { return type >= 131 && type <= 258; }

// The code only labels the stream. A type that ends as RovaVideo_Unknown is still opened when the
// library can decode it, but ApplyStreamColorInfo reads colour data for H.264 and HEVC alone.
INT VideoFormatCode(std::int32_t type) {
  switch (type) {
    case 2:
    case 3:
      return RovaVideo_Mpeg;
    case 10:
      return RovaVideo_H264;
    case 13:
      return RovaVideo_Hevc;
    case 14:
      return RovaVideo_ProRes1;
    case 26:
      return RovaVideo_MotionJpeg;
    default:
      return RovaVideo_Unknown;
  }
}

// RovaAudio_Pcm matters beyond the label: ParseAudioInfo then takes the bitrate from the byte rate
// instead of the stream's own field.
INT AudioFormatCode(std::int32_t type) {
  if (type == 131 || type == 132) return RovaAudio_Mpeg;
  if (type >= 140 && type <= 143) return RovaAudio_Aac;
  if (type == 150 || type == 151) return RovaAudio_Ac3;
  if ((type >= 201 && type <= 203) || (type >= 210 && type <= 214) || (type >= 230 && type <= 233) || type == 240 ||
      type == 241) {
    return RovaAudio_Pcm;
  }
  return RovaAudio_Unknown;
}

// A QuickTime movie rather than an MP4: a first box other than "ftyp", or
// the "qt  " brand. Read with one call, as a file stream's buffer and locale
// cost more than the open itself.
bool IsQuickTimeFile(const std::wstring& path) {
  const int file = ::open(platform::WideToFileName(path).c_str(), O_RDONLY | O_CLOEXEC);
  // A path that cannot be opened as a local file answers false, so ContainerCode reports it as
  // MP4.
  if (file < 0) return false;
  unsigned char head[12] = {};
  const ssize_t got = ::pread(file, head, sizeof head, 0);
  ::close(file);
  if (got < 4) return false;
  // The box size is big-endian: bytes 00 00 00 14 make 20. Sizes 0 to 3 answer false whatever the
  // box is called.
  const std::uint32_t size = std::uint32_t{head[0]} << 24 | std::uint32_t{head[1]} << 16 | head[2] << 8 | head[3];
  if (size <= 3 || got < 8) return false;
  if (std::memcmp(head + 4, "ftyp", 4) != 0) return true;
  // The brand needs all 12 bytes. A file cut off after "ftyp" counts as MP4, as does one with a
  // brand such as "isom".
  return got == 12 && std::memcmp(head + 8, "qt  ", 4) == 0;
}

UINT ContainerCode(std::int32_t type, const std::wstring& path) {
  switch (type) {
    case 3:
    case 4:
      return RovaContainer_MpegPs;
    case 5:
      return RovaContainer_MpegTs;
    case 6:
      return RovaContainer_Mxf;
    case 7:
      // Type 7 covers both kinds, so this is the one case that reads the file itself.
      return IsQuickTimeFile(path) ? RovaContainer_Mov : RovaContainer_Mp4;
    case 9:
      return RovaContainer_Matroska;
    default:
      return RovaContainer_Unknown;
  }
}

}  // namespace

CMCNewFileReaderBase::CMCNewFileReaderBase(IRovaLogger* logger) : log_(logger) {}

// ResetVideoState is not called here: the derived part is already destroyed, and a virtual call
// would no longer reach its override.
CMCNewFileReaderBase::~CMCNewFileReaderBase() { CloseLocked(); }

// The channel map is a separate object that OpenLocked makes for files with sound. The same query
// can therefore fail before an Open and succeed after it.
HRESULT CMCNewFileReaderBase::QueryInterface(REFIID iid, void** out) noexcept {
  if (iid != platform::IidOf<IRovaFileReaderAudioChannelMap>()) return ComObject::QueryInterface(iid, out);
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!channelMap_) return E_NOINTERFACE;
  return channelMap_->QueryInterface(iid, out);
}

// Wait(0) only polls and never blocks. Without an event nothing can be cancelled.
bool CMCNewFileReaderBase::CancelSignalled() const { return cancel_ && cancel_->Wait(0) == WAIT_OBJECT_0; }

// The import library calls this with the reader that OpenLocked passed as context, and 1 reports
// the cancel. It takes neither lock, as it can run inside library calls made while Open holds
// both.
int CMCNewFileReaderBase::CancelPoll(void* self) {
  auto* reader = static_cast<CMCNewFileReaderBase*>(self);
  if (!reader->CancelSignalled()) return 0;
  reader->log_.Info(L"cancel event detected");
  return 1;
}

// GuardResult turns an exception into a result code, which the noexcept signature needs. A null
// path is refused before CloseLocked, so a file that is already open stays open.
HRESULT CMCNewFileReaderBase::Open(const wchar_t* path, UINT flags, ID3D11Device*, platform::Event* cancel) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    CAutoLock sound(&soundLock_);
    log_.Info(L"CMCNewFileReaderBase::Open()");
    if (!path) return E_POINTER;
    // The variant's pictures are of the file before.
    ResetVideoState();
    CloseLocked();
    const HRESULT hr = OpenLocked(path, flags, cancel);
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

// Expects both locks held and the reader closed. An early return may leave members half set; Open
// then clears them with CloseLocked.
HRESULT CMCNewFileReaderBase::OpenLocked(const wchar_t* path, UINT flags, platform::Event* cancel) {
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get()))) return hr;
  // Set before the file object exists, because CancelPoll reads it as soon as the library starts
  // to poll.
  cancel_ = cancel;
  // The file object is built on the bridge's callbacks, so the bridge is made first and
  // CloseLocked frees it after the file.
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  log_.Info(L"mfimportCreate() call");
  file_ = std::make_unique<platform::codecsdk::ImportFile>(bridge_->Callbacks(),
                                                           platform::codecsdk::ImportCancelPoll{&CancelPoll, this});
  if (FAILED(hr = OpenFile(path, flags))) return hr;

  log_.Info(L"mfimportGetContainerInfo()");
  const platform::codecsdk::ImportContainerInfo container = file_->ContainerInfo();
  if (container.titles < 1) {
    log_.Warn(L"no title");
    return E_FAIL;
  }
  container_ = ContainerCode(container.type, path);
  if (FAILED(hr = WalkStreams())) return hr;
  if (FAILED(hr = CombineAudio())) return hr;
  // An MP4 or QuickTime file may hold sound alone (a voice memo saved as
  // ".mp4"): it opens as sound whatever the caller asked.
  const bool soundFile = container_ == RovaContainer_Mp4 || container_ == RovaContainer_Mov;
  if (!videoInfo_ && audioInfo_ && ((flags & RovaOpen_AudioOnly) || soundFile)) {
    if (FAILED(hr = CreateDummyVideoInfo())) return hr;
  }
  if (!videoInfo_) {
    log_.Error(L"no video info");
    return E_FAIL;
  }
  const UINT64 rate = videoInfo_->GetFrameRate();
  const auto numerator = static_cast<INT>(rate & 0xFFFFFFFFu);
  const auto denominator = static_cast<INT>(rate >> 32);
  // Later code divides by these values or sizes frames with them, so a zero in any one ends the
  // open.
  if (totalFrames_ == 0 || videoInfo_->GetWidth() == 0 || videoInfo_->GetHeight() == 0 || numerator == 0 ||
      denominator == 0) {
    log_.Error(L"invalid video. total frame : %d, width : %d, height : %d, frame rate : %d / %d", totalFrames_,
               videoInfo_->GetWidth(), videoInfo_->GetHeight(), numerator, denominator);
    return E_FAIL;
  }

  // ComputeDisplayFrameRate opens the file again by this member, so it has to be set by then.
  path_ = path;
  // Has to come before CheckDecoder, whose audio reads are placed with the start times and seek
  // bases found here.
  SearchStartTime();
  if (FAILED(hr = CheckDecoder())) return hr;
  // Starts again from 0 to replace CombineAudio's provisional length, which ignored the start
  // offsets. A stream of 480000 samples with offset 4800 counts 475200, one with offset -4800
  // counts 484800; the longest wins.
  audioLength_ = 0;
  for (const auto& stream : audioStreams_) {
    audioLength_ = std::max(audioLength_, stream->totalSamples - stream->startOffset);
  }
  // Without the recorder's rate the stream's own stays.
  (void)ComputeDisplayFrameRate(flags);
  ApplyStreamColorInfo();
  if (FAILED(hr = ReadStartTimecode())) return hr;
  // A file without sound returns the result of ReadStartTimecode instead, which is S_FALSE outside
  // MXF. Both are successes, so test the result with FAILED, not against S_OK.
  if (audioInfo_) return CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get());
  return hr;
}

HRESULT CMCNewFileReaderBase::OpenFile(const wchar_t* path, UINT flags) {
  ImportOpenSettings settings;
  if (flags & RovaOpen_NoIndexMode) {
    settings.noIndexMode = 1;
    log_.Info(L"not allow using index mode");
  } else {
    log_.Info(L"allow using index mode");
  }
  log_.Info(L"mfimportFileOpenW() call");
  // An address over HTTP goes through the reader's own file access whatever the flags say.
  if ((flags & RovaOpen_NativeFileAccess) || IsHttpAddress(path)) {
    log_.Info(L"use native file access");
    nativeAccess_ = std::make_unique<CMCExtIO>(log_.Get(), nullptr);
    const HRESULT hr = nativeAccess_->Init(path);
    if (FAILED(hr)) {
      nativeAccess_.reset();
      return hr;
    }
    settings.flags |= platform::codecsdk::kImportExternalIo;
    // The library now reads through nativeAccess_, which must outlive file_; CloseLocked frees
    // them in that order.
    settings.io = *nativeAccess_;
  }
  if (file_->OpenW(path, settings) != 0) {
    // A cancelled open also reports a failure. It skips the retry and ends in the cancel test
    // below as E_ABORT.
    if (!CancelSignalled()) {
      log_.Error(L"mfimportFileOpenW() failed");
      const HRESULT hr = RetryOpen(path, settings);
      if (FAILED(hr)) log_.Error(L"file open failed.");
      if (hr != S_OK) return hr;
    }
  }
  if (CancelSignalled()) {
    log_.Info(L"mfimportFileOpenW() cancelled");
    return E_ABORT;
  }
  log_.Info(L"mfimportFileOpenW() succeeded");
  if (nativeAccess_) nativeAccess_->ClearCancelEvent();
  // From here on the file counts as awake, so CloseLocked does not wake it first.
  active_ = 1;
  return S_OK;
}

HRESULT CMCNewFileReaderBase::RetryOpen(const std::wstring& path, ImportOpenSettings& settings) {
  // The retry allows the index mode; an open that had it already would only
  // read the whole file again to fail the same way.
  if (!settings.noIndexMode) return E_FAIL;
  // The retry is decided by path and size together. With native access the size is already known;
  // otherwise the file system is asked, and a size it cannot give ends the retry.
  std::uint64_t size = 0;
  if (nativeAccess_) {
    size = nativeAccess_->fileSize;
  } else {
    std::error_code error;
    size = std::filesystem::file_size(platform::WideToFileName(path), error);
    if (error) {
      log_.Warn(L"CreateFile(GENERIC_READ) failed. err : %08x", static_cast<UINT>(error.value()));
      return E_FAIL;
    }
  }
  if (!RetriesOpenWithoutIndexMode(path, size)) return E_FAIL;
  log_.Warn(L"mfimportFileOpenW() retry - no fast mode");
  // The caller's settings are changed in place, so after a retry they show the mode that was
  // really used.
  settings.noIndexMode = 0;
  const int result = file_->OpenW(path.c_str(), settings);
  // Tested before the result, since a cancelled open must give E_ABORT and not pass for a broken
  // file.
  if (CancelSignalled()) {
    log_.Info(L"mfimportFileOpenW() cancelled");
    return E_ABORT;
  }
  if (result != 0) {
    log_.Error(L"mfimportFileOpenW() failed. again");
    return E_FAIL;
  }
  return S_OK;
}

// Keeps the first decodable video stream and every usable audio stream. A video stream whose
// details cannot be read ends the open, while an audio stream in that state is merely left out.
HRESULT CMCNewFileReaderBase::WalkStreams() {
  const std::int32_t count = file_->StreamCount();
  for (std::int32_t number = 0; number < count; ++number) {
    ImportStreamInfo info;
    if (file_->GetStreamInfo(number, info) != 0) continue;
    if (IsVideoType(info.type)) {
      log_.Info(L"title is video stream : %d", info.type);
      if (info.decodable) {
        log_.Info(L"can decode");
      } else {
        log_.Info(L"cannot decode");
      }
      // Further video streams are still logged but not opened. If NewStream gives nothing,
      // videoStream_ stays empty and the next decodable video stream gets its turn.
      if (videoStream_ || !info.decodable) continue;
      videoStream_ = file_->NewStream(number);
      if (!videoStream_) continue;
      const HRESULT hr = ParseVideoInfo(info);
      if (FAILED(hr)) return hr;
    } else if (IsAudioType(info.type)) {
      log_.Info(L"title is audio stream : %d", info.type);
      if (info.decodable) {
        log_.Info(L"can decode");
      } else {
        log_.Info(L"cannot decode");
      }
      if (!info.decodable) continue;
      auto stream = std::make_shared<AudioStream>();
      stream->stream = file_->NewStream(number);
      if (!stream->stream) continue;
      const HRESULT hr = ParseAudioInfo(info, *stream);
      // Later code divides by the sample rate and sizes buffers from the channels and bits per
      // sample, so a stream with a zero in any of them is dropped here.
      if (SUCCEEDED(hr) && stream->totalSamples != 0 && stream->audioInfo->GetSamplesPerSec() != 0 &&
          stream->audioInfo->GetBitsPerSample() != 0 && stream->audioInfo->GetChannels() != 0) {
        audioStreams_.push_back(std::move(stream));
      } else if (SUCCEEDED(hr)) {
        log_.Warn(
            L"audio stream dropped. total sample : %I64d, samples_per_sec : %d, bits_per_sample : %d, "
            L"channels : %d",
            stream->totalSamples, stream->audioInfo->GetSamplesPerSec(), stream->audioInfo->GetBitsPerSample(),
            stream->audioInfo->GetChannels());
      }
    }
  }
  return S_OK;
}

HRESULT CMCNewFileReaderBase::ParseVideoInfo(const ImportStreamInfo& info) {
  log_.Info(L"ParseVideoInfo()");
  platform::ComPtr<IRovaVideoInfo> video;
  HRESULT hr = CreateRovaVideoInfo(video.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  (void)video->SetFourCC(VideoFourCC_NV12);  // a format of the table
  const auto& format = info.video;
  video->SetSize(RovaMakePair(static_cast<UINT>(format.width), static_cast<UINT>(format.height)));
  log_.Info(L"frame size (%d, %d)", format.width, format.height);
  UINT x = static_cast<UINT>(format.pictureAspectX);
  UINT y = static_cast<UINT>(format.pictureAspectY);
  // Without a stated ratio the pixels are taken as square: 1920 by 1080 has the divisor 120 and
  // gives 16:9. The divisor is 0 only when both sides are 0.
  if (x == 0 || y == 0) {
    const UINT divisor = std::gcd(static_cast<UINT>(format.width), static_cast<UINT>(format.height));
    x = divisor ? static_cast<UINT>(format.width) / divisor : 0;
    y = divisor ? static_cast<UINT>(format.height) / divisor : 0;
  }
  // Only a picture without size makes a ratio the record refuses; it then
  // keeps its own.
  (void)video->SetDisplayAspectRatio(RovaMakePair(x, y));
  log_.Info(L"display aspect ratio (%d, %d)", static_cast<INT>(x), static_cast<INT>(y));
  // The average time is in units of 100 ns: 333667 gives about 29.97 pictures a second. Without a
  // time the rate is 0, and OpenLocked refuses the file.
  const UINT64 rate =
      format.averageTimePerFrame > 0
          ? AdjustDecimalFrameRate(log_.Get(), 10000000.0 / static_cast<double>(format.averageTimePerFrame))
          : 0;
  video->SetFrameRate(rate);
  log_.Info(L"avg_time_per_frame %I64d", format.averageTimePerFrame);
  log_.Info(L"frame rate (%d, %d)", static_cast<INT>(rate & 0xFFFFFFFFu), static_cast<INT>(rate >> 32));
  if (const auto exact = platform::QueryAs<IRovaVideoInfo3>(video.Get())) {
    log_.Info(L"duration : %I64d, total samples %I64d", info.duration, info.total);
    const INT64 n = info.total * kTicksPerSecond;
    const INT64 d = info.duration;
    // The greatest common divisor reduces the fraction: 300 pictures in 270270000 ticks give
    // 8100000000/270270000, with g = 270000 that is 30000/1001. A total of 0 would make d % n
    // divide by zero, so g is then d itself; if both are 0, no exact rate is set.
    const INT64 g = n != 0 ? std::gcd(d % n, n) : d;
    if (g != 0) {
      const RovaExactFrameRate reduced{n / g, d / g};
      (void)exact->SetExactFrameRate(&reduced);  // refused only when null
      log_.Info(L"average frame rate (%I64d, %I64d) about %f", reduced.numerator, reduced.denominator,
                reduced.denominator ? static_cast<double>(reduced.numerator) / static_cast<double>(reduced.denominator)
                                    : 0.0);
    }
  }
  // The field order is 0 for top field first, 1 for bottom field first and 2 for progressive
  // pictures.
  const INT fieldOrder = format.interlaceFlags & platform::codecsdk::kMcInterlaced
                             ? ((format.interlaceFlags & platform::codecsdk::kMcBottomFieldFirst) ? 1 : 0)
                             : 2;
  video->SetFieldOrder(fieldOrder);
  log_.Info(L"field order %d", video->GetFieldOrder());
  totalFrames_ = static_cast<INT>(info.total);
  duration_ = info.duration;
  log_.Info(L"total frame %d", totalFrames_);
  // Set only once the details are complete, as OpenLocked takes a non-null videoInfo_ to mean that
  // the file has pictures.
  videoInfo_ = std::move(video);

  // The stream information is optional here: without it the pictures still play, and
  // GetVideoStreamInfo returns E_FAIL.
  if (FAILED(CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) return S_OK;
  const INT code = VideoFormatCode(info.type);
  videoStreamInfo_->SetFormatCode(code);
  videoStreamInfo_->SetBitrate(static_cast<INT>(info.bitrate ? info.bitrate : format.bitrate));
  switch (code) {
    case RovaVideo_Mpeg:
      log_.Info(L"video format MPEG");
      break;
    case RovaVideo_H264:
      log_.Info(L"video format H.264");
      break;
    case RovaVideo_Hevc:
      log_.Info(L"video format HEVC");
      break;
    case RovaVideo_ProRes1:
      log_.Info(L"video format Apple ProRes");
      break;
    case RovaVideo_MotionJpeg:
      log_.Info(L"video format Motion JPEG");
      break;
    default:
      break;
  }
  log_.Info(L"profile : %d, level : %d", INT{format.profile}, INT{format.level});
  // Kept for ApplyStreamColorInfo, which runs near the end of the open, after the test decode.
  videoColour_ = info.colour;
  return S_OK;
}

HRESULT CMCNewFileReaderBase::ParseAudioInfo(const ImportStreamInfo& info, AudioStream& stream) {
  log_.Info(L"ParseAudioInfo()");
  HRESULT hr = CreateRovaAudioInfo(stream.audioInfo.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  stream.audioInfo->SetSamplesPerSec(static_cast<INT>(info.audio.samplesPerSec));
  stream.audioInfo->SetBitsPerSample(static_cast<INT>(info.audio.bitsPerSample));
  stream.audioInfo->SetChannels(INT{info.audio.channels});
  stream.totalSamples = info.total;
  log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", static_cast<INT>(info.audio.samplesPerSec),
            static_cast<INT>(info.audio.bitsPerSample), INT{info.audio.channels});
  log_.Info(L"total sample : %I64d", info.total);
  if (FAILED(hr = CreateRovaAudioStreamInfo(stream.streamInfo.ReleaseAndGetAddressOf(), log_.Get()))) return hr;
  const INT code = AudioFormatCode(info.type);
  stream.streamInfo->SetFormatCode(code);
  // For PCM, 192000 bytes a second make 1536000 bits. For other formats the value may be 0, and
  // CheckDecoder then tries to fill it in.
  stream.streamInfo->SetBitrate(code == RovaAudio_Pcm ? static_cast<INT>(info.audio.avgBytesPerSec * 8)
                                                      : static_cast<INT>(info.bitrate));
  return CreateRovaAudioBitrateCalc(stream.bitrate.ReleaseAndGetAddressOf(), static_cast<INT>(info.audio.samplesPerSec),
                                    log_.Get());
}

HRESULT CMCNewFileReaderBase::CombineAudio() {
  if (audioStreams_.empty()) return S_OK;
  // Only streams that share the first one's rate and sample size can lie
  // side by side in one block.
  std::vector<AudioStreamShape> shapes;
  for (const auto& stream : audioStreams_) {
    shapes.push_back({static_cast<UINT>(stream->audioInfo->GetSamplesPerSec()),
                      static_cast<UINT>(stream->audioInfo->GetBitsPerSample()),
                      static_cast<UINT>(stream->audioInfo->GetChannels())});
  }
  std::vector<std::shared_ptr<AudioStream>> kept;
  // Copies shared pointers, so a stream that is not selected is released when the list is
  // replaced. The code below reads front(), so the selection has to hold at least one index.
  for (const std::size_t index : SelectInterleavedStreams(log_.Get(), shapes)) kept.push_back(audioStreams_[index]);
  audioStreams_ = std::move(kept);

  // A clone, because the channel count set below is the sum over the streams and must not change
  // the first stream's own record: stereo and mono together give 3.
  HRESULT hr = audioStreams_.front()->audioInfo->Clone(audioInfo_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  INT channels = 0;
  for (const auto& stream : audioStreams_) {
    channels += stream->audioInfo->GetChannels();
    // Provisional: start offsets are not known yet. CreateDummyVideoInfo and CheckDecoder work
    // with this value before OpenLocked replaces it.
    audioLength_ = std::max(audioLength_, stream->totalSamples);
  }
  audioInfo_->SetChannels(channels);
  if (FAILED(hr = audioStreams_.front()->streamInfo->Clone(firstAudioStreamInfo_.ReleaseAndGetAddressOf()))) return hr;
  // Allocated after SetChannels so that a block covers the combined channels: four channels of 16
  // bits take 8 bytes, or 16384 for the 2048 sample frames.
  if (FAILED(CreateRovaBuffer(audioScratch_.ReleaseAndGetAddressOf(),
                              static_cast<INT>(audioInfo_->GetBlockAlign()) * kAudioScratchFrames, log_.Get()))) {
    return E_FAIL;
  }
  return S_OK;
}

// Gives a file with sound alone a picture format, so that callers can treat it like a video. There
// is no videoStream_ behind it; the readers paint black instead of decoding.
HRESULT CMCNewFileReaderBase::CreateDummyVideoInfo() {
  log_.Info(L"CreateDummyVideoInfo()");
  HRESULT hr = CreateRovaVideoInfo(videoInfo_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // NV12 and 16:9 are formats the record takes.
  (void)videoInfo_->SetFourCC(VideoFourCC_NV12);
  videoInfo_->SetSize(RovaMakePair(1920, 1080));
  log_.Info(L"frame size (%d, %d)", 1920, 1080);
  (void)videoInfo_->SetDisplayAspectRatio(RovaMakePair(16, 9));
  log_.Info(L"display aspect ratio (%d, %d)", 16, 9);
  videoInfo_->SetFrameRate(RovaMakePair(30000, 1001));
  log_.Info(L"frame rate (%d, %d)", 30000, 1001);
  videoInfo_->SetFieldOrder(2);
  log_.Info(L"field order %d", 2);
  const double samplesPerSec = audioInfo_->GetSamplesPerSec();
  // Adding 1000 before the division by 1001 rounds up all but the smallest remainder: ten seconds
  // are 299.7 pictures, computed as 301000 / 1001 and cut to 300.
  totalFrames_ = static_cast<INT>((static_cast<double>(audioLength_) / samplesPerSec * 30000 + 1000) / 1001);
  log_.Info(L"total frame %d", totalFrames_);
  if (FAILED(hr = CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) return hr;
  videoStreamInfo_->SetFormatCode(RovaVideo_None);
  videoStreamInfo_->SetBitrate(0);
  log_.Info(L"no video");
  return S_OK;
}

void CMCNewFileReaderBase::SearchStartTime() {
  log_.Info(L"search start time");
  if (videoStream_) {
    ImportSeekRecord record{0, platform::codecsdk::kImportSeekTime};
    platform::codecsdk::ImportFrameInfo info;
    // The time stamp of the first picture becomes the zero point of the time line. If the seek
    // fails, startTime_ keeps the 0 that CloseLocked gave it.
    if (videoStream_->Seek(record, nullptr, &info) == 0) startTime_ = info.timeStamp;
    ImportSeekRecord again{startTime_, platform::codecsdk::kImportSeekTime};
    platform::codecsdk::ImportFrameInfo landed;
    // Finds out how the stream counts its seeks. With a first picture at 2700000, a seek to
    // 2700000 that lands there shows seeks by time stamp, so the base is 0. If it lands elsewhere
    // or fails, the start time is taken as base and subtracted from later seeks.
    seekBase_ = videoStream_->Seek(again, nullptr, &landed) == 0 && landed.timeStamp == startTime_ ? 0 : startTime_;
  }
  for (const auto& stream : audioStreams_) {
    // Room for one sample frame of this stream, which both probe seeks below decode into.
    std::vector<std::uint8_t> sample(static_cast<std::size_t>(stream->audioInfo->GetBlockAlign()));
    platform::codecsdk::ImportDecodeRequest request{1, nullptr, sample.data()};
    ImportSeekRecord record{0, platform::codecsdk::kImportSeekTime};
    platform::codecsdk::ImportFrameInfo info;
    if (stream->stream->Seek(record, &request, &info) == 0) stream->startTime = info.timeStamp;
    ImportSeekRecord again{stream->startTime, platform::codecsdk::kImportSeekTime};
    platform::codecsdk::ImportFrameInfo landed;
    stream->seekBase = stream->stream->Seek(again, &request, &landed) == 0 && landed.timeStamp == stream->startTime
                           ? 0
                           : stream->startTime;
    // The probes moved the stream, so the next read must seek and not carry on from here.
    stream->nextSample = -1;
  }
  // Without pictures the time line starts with the sound, as a decode of the
  // sound alone does: an encoder's priming is no silence to play.
  if (!videoStream_ && !audioStreams_.empty()) {
    startTime_ = audioStreams_.front()->startTime;
    for (const auto& stream : audioStreams_) startTime_ = std::min(startTime_, stream->startTime);
  }
  for (const auto& stream : audioStreams_) {
    // Computed last, when startTime_ is final. Sound that starts 2700000 ticks before the time
    // line has offset 4800 at 48 kHz; sound that starts as much later has -4800.
    stream->startOffset =
        ScaleTicks(startTime_ - stream->startTime, stream->audioInfo->GetSamplesPerSec(), kTicksPerSecond);
  }
}

// Reads through the same calls that callers use, so it tests the whole path and not only the
// codec. A failed probe becomes ROVA_E_NOT_SUPPORTED, a cancel E_ABORT.
HRESULT CMCNewFileReaderBase::CheckDecoder() {
  log_.Info(L"CheckDecoder()");
  platform::ComPtr<IRovaVideoFrame> frame;
  HRESULT hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), videoInfo_.Get(), nullptr);
  if (FAILED(hr)) return hr;
  if (FAILED(GetVideoBuffer(totalFrames_ >= 2 ? 1 : 0, videoInfo_->GetFourCC(), frame.Get(), 0))) {
    log_.Error(L"GetVideoBuffer() failed");
    return ROVA_E_NOT_SUPPORTED;
  }
  if (CancelSignalled()) {
    log_.Info(L"mfimportFileOpenW() cancelled");
    return E_ABORT;
  }
  if (!audioInfo_) return S_OK;
  // One sample frame of the combined format, however wide it is.
  platform::ComPtr<IRovaBuffer> probe;
  if (FAILED(CreateRovaBuffer(probe.ReleaseAndGetAddressOf(), audioInfo_->GetBlockAlign(), log_.Get()))) return E_FAIL;
  for (INT i = 0; i < kAudioCheckPoints; ++i) {
    INT delivered = 0;
    // Probes eight evenly spaced points: a length of 480000 is read at 0, 60000 and so on up to
    // 420000. Dividing first means that lengths below 8 read position 0 each time.
    if (FAILED(GetAudioBuffer(audioLength_ / kAudioCheckPoints * i, probe->GetPointer(), 1, &delivered, 0))) {
      log_.Error(L"GetAudioBuffer() failed");
      return ROVA_E_NOT_SUPPORTED;
    }
    if (CancelSignalled()) {
      log_.Info(L"mfimportFileOpenW() cancelled");
      return E_ABORT;
    }
  }
  for (const auto& stream : audioStreams_) {
    INT nominal = 0;
    INT exact = 0;
    // Only a bitrate the container left at 0 is replaced, and only when the calculator has an
    // answer after the probes.
    if (stream->streamInfo->GetBitrate() == 0 && SUCCEEDED(stream->bitrate->GetBitrate(&nominal, &exact))) {
      stream->streamInfo->SetBitrate(nominal);
    }
  }
  return S_OK;
}

// S_FALSE means that the file or the flags do not ask for this rate. On each path but the last the
// frame rate stays as it was, which is why OpenLocked can ignore the result.
HRESULT CMCNewFileReaderBase::ComputeDisplayFrameRate(UINT flags) {
  if (container_ != RovaContainer_Mp4 || !(flags & RovaOpen_RecorderFrameRate)) return S_FALSE;
  log_.Info(L"compute display frame rate for vyra-1 mp4");
  CVyra1Mp4FrameRateParser parser(log_.Get());
  log_.Info(L"CVyra1Mp4FrameRateParser::Open()");
  const HRESULT hr = parser.Open(path_.c_str());
  if (FAILED(hr)) {
    (void)parser.Close();
    return hr;
  }
  const std::optional<UINT64> rate = parser.DisplayFrameRate();
  if (!rate) return E_FAIL;
  videoInfo_->SetFrameRate(*rate);
  return S_OK;
}

void CMCNewFileReaderBase::ApplyStreamColorInfo() {
  if (!videoStreamInfo_) return;
  DecodedColourLine line{-1, -1, -1, 1, 8, 0};
  const INT code = videoStreamInfo_->GetFormatCode();
  if (code == RovaVideo_H264 || code == RovaVideo_Hevc) {
    const platform::codecsdk::ImportColourInfo& colour = videoColour_;
    AttachImportColour(colour, videoInfo_.Get(), log_, &line);
    line.bitDepth = ImportBitDepth(colour, code == RovaVideo_Hevc);
    // Only chroma formats 1 to 3 are passed on; other values become -1.
    line.colourFormat = colour.chromaFormat >= 1 && colour.chromaFormat <= 3 ? colour.chromaFormat : -1;
  }
  SetDecodedFormat(videoInfo_.Get(), log_, line);
}

HRESULT CMCNewFileReaderBase::ReadStartTimecode() {
  if (container_ != RovaContainer_Mxf) return S_FALSE;
  platform::codecsdk::ImportTimecode timecode{};
  // An MXF file without a start timecode is no error: startTimecode_ simply stays empty.
  if (file_->GetStartTimecode(timecode) != 0) return S_OK;
  log_.Info(L"timecode detected DF : %d, %02d:%02d:%02d:%02d, FC : %d, base : %d", timecode.dropFrame, timecode.hours,
            timecode.minutes, timecode.seconds, timecode.frames, timecode.frameCount, timecode.timebase);
  startTimecode_ = std::make_unique<RovaTimeCode>(StartTimecodeOf(timecode));
  return S_OK;
}

// Expects both locks held, except in the destructor. It also runs on a reader that holds nothing,
// as Open calls it before each file. proxyPath_ is not touched and carries over to the next file.
void CMCNewFileReaderBase::CloseLocked() {
  // An asleep file is woken before it is closed (not through Activate: the
  // destructor runs this after the variant is gone).
  if (file_ && !active_ && !path_.empty()) file_->Wake();
  // The streams go before the file they came from, and the file before the bridge and the native
  // access, whose callbacks it uses.
  videoStream_.reset();
  videoInfo_.Reset();
  videoStreamInfo_.Reset();
  audioStreams_.clear();
  audioInfo_.Reset();
  firstAudioStreamInfo_.Reset();
  audioScratch_.Reset();
  file_.reset();
  bridge_.reset();
  nativeAccess_.reset();
  cancel_ = nullptr;
  active_ = 0;
  container_ = RovaContainer_Unknown;
  totalFrames_ = 0;
  duration_ = 0;
  audioLength_ = 0;
  startTime_ = 0;
  seekBase_ = 0;
  // -1 makes the first picture read of the next file seek.
  nextFrame_ = -1;
  channelMap_.Reset();
  startTimecode_.reset();
  userData_.Reset();
  filler_.Reset();
  path_.clear();
  auxParsed_ = false;
}

HRESULT CMCNewFileReaderBase::Close() noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    CAutoLock sound(&soundLock_);
    log_.Info(L"CMCNewFileReaderBase::Close()");
    if (file_) {
      log_.Info(L"mfimportFileClose() call");
      log_.Info(L"mfimportFree() call");
    }
    // Called while the file is still open, so that a derived reader can let go of its pictures
    // before the streams vanish.
    ResetVideoState();
    CloseLocked();
    log_.Info(L"CMCNewFileReaderBase::Close() done");
    return S_OK;
  });
}

// The pointer leads into the reader's own string and holds only until the next Open or Close
// changes the path.
HRESULT CMCNewFileReaderBase::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = path_.c_str();
  return S_OK;
}

// Answers without an open file too, with the unknown codes.
HRESULT CMCNewFileReaderBase::GetStreamFormat(RovaStreamFormat* format) noexcept {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  format->video = videoStreamInfo_ ? static_cast<UINT>(videoStreamInfo_->GetFormatCode()) : RovaVideo_Unknown;
  format->audio = firstAudioStreamInfo_ ? static_cast<UINT>(firstAudioStreamInfo_->GetFormatCode()) : RovaAudio_Unknown;
  format->container = container_;
  return S_OK;
}

// Hands out the reader's own object with a reference added, not a copy. Without an open file the
// result is E_INVALIDARG.
HRESULT CMCNewFileReaderBase::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CMCNewFileReaderBase::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!videoStreamInfo_) return E_FAIL;
  videoStreamInfo_.CopyTo(out);
  return S_OK;
}

// Reports the count at the nominal rate, which can differ from the number of pictures in the
// stream; see PresentedFrameCount.
HRESULT CMCNewFileReaderBase::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  *frames = PresentedFrameCount();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Describes the combined sound: the channel count is the sum over the streams kept by
// CombineAudio.
HRESULT CMCNewFileReaderBase::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!audioInfo_) return E_INVALIDARG;
  audioInfo_.CopyTo(out);
  return S_OK;
}

// Gives the first stream's own record, with the bitrate CheckDecoder may have filled in. The clone
// behind GetStreamFormat was made before that.
HRESULT CMCNewFileReaderBase::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (audioStreams_.empty()) return E_FAIL;
  audioStreams_.front()->streamInfo.CopyTo(out);
  return S_OK;
}

// Counts sample frames from the start of the time line, so sound that lies before the first
// picture is not included.
HRESULT CMCNewFileReaderBase::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!audioInfo_) return E_INVALIDARG;
  *sampleFrames = audioLength_;
  return S_OK;
}

HRESULT CMCNewFileReaderBase::Activate(INT active) noexcept {
  return platform::GuardResult([&] {
    log_.Info(L"CMCNewFileReaderBase::Activate(%d)", active);
    CAutoLock hold(&lock_);
    CAutoLock sound(&soundLock_);
    if (!file_) return E_FAIL;
    // Read positions are dropped in both directions, so the first read after a sleep or a wake
    // seeks instead of reading on from an old place.
    nextFrame_ = -1;
    for (const auto& stream : audioStreams_) stream->nextSample = -1;
    ResetVideoState();
    if (active != 0) {
      CSlowCallLogger timer(log_.Get(), L"mfimportFileWake()");
      file_->Wake();
      active_ = 1;
    } else {
      CSlowCallLogger timer(log_.Get(), L"mfimportFileSleep()");
      file_->Sleep();
      active_ = 0;
    }
    return S_OK;
  });
}

HRESULT CMCNewFileReaderBase::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  userData_.CopyTo(out);
  return S_OK;
}

INT CMCNewFileReaderBase::IsActive() noexcept {
  CAutoLock hold(&lock_);
  return active_;
}

// Only stores the text for GetProxyFilePath; null clears it.
HRESULT CMCNewFileReaderBase::SetProxyFilePath(const wchar_t* path) noexcept try {
  CAutoLock hold(&lock_);
  proxyPath_ = path ? path : L"";
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCNewFileReaderBase::GetProxyFilePath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = proxyPath_.c_str();
  return S_OK;
}

// Both parts must be nonzero because PresentedFrameCount divides by the numerator, and a stream
// without a duration is stored with denominator 0.
bool CMCNewFileReaderBase::ExactRate(RovaExactFrameRate& rate) const {
  const auto exact = platform::QueryAs<IRovaVideoInfo3>(videoInfo_.Get());
  return exact && SUCCEEDED(exact->GetExactFrameRate(&rate)) && rate.numerator != 0 && rate.denominator != 0;
}

bool CMCNewFileReaderBase::IsPlaceholderVideo() const {
  return videoStreamInfo_ && videoStreamInfo_->GetFormatCode() == RovaVideo_None;
}

INT CMCNewFileReaderBase::PresentedFrameCount() const {
  RovaExactFrameRate exact{};
  const UINT64 nominal = NominalRate();
  const double numerator = static_cast<double>(nominal & 0xFFFFFFFFu);
  const double denominator = static_cast<double>(nominal >> 32);
  if (!videoInfo_ || !ExactRate(exact) || denominator == 0) return totalFrames_;
  // Length in seconds times the nominal rate: 300 pictures at an exact 24000/1001 and a nominal
  // 30000/1001 are presented as 375. When one of the rates is missing, the stream's own count is
  // returned.
  return WholeFrameCount(numerator * totalFrames_ * static_cast<double>(exact.denominator) / denominator /
                         static_cast<double>(exact.numerator));
}

INT64 CMCNewFileReaderBase::PeriodTicks() const {
  const UINT64 nominal = NominalRate();
  const INT64 numerator = static_cast<INT64>(nominal & 0xFFFFFFFFu);
  const INT64 denominator = static_cast<INT64>(nominal >> 32);
  // The length of one picture at the nominal rate: 30000/1001 gives 900900 ticks. The division
  // cuts off any remainder, and a missing rate gives 0.
  return numerator ? denominator * kTicksPerSecond / numerator : 0;
}

HRESULT CMCNewFileReaderBase::PaintBlack(const FrameDescriptor& destination) {
  // The filler exists only between Open and Close. It is handed the address and stride of the
  // first plane alone.
  if (!filler_) return E_FAIL;
  return filler_->FillRaw(destination.fourCC, destination.plane[0], static_cast<INT>(destination.width),
                          destination.stride[0], static_cast<INT>(destination.height), nullptr);
}

HRESULT CMCNewFileReaderBase::PaintBlackAtTheEnd(const FrameDescriptor& destination) {
  const HRESULT painted = PaintBlack(destination);
  // S_FALSE is still a success, so callers get a usable black picture and can tell it from a
  // decoded one. A failure to paint is passed on as it is.
  return FAILED(painted) ? painted : S_FALSE;
}

// The stand-in's stream information already carries the aspect ratio and
// field order that the first picture's sequence header gives.
void CMCNewFileReaderBase::ParseFrameAuxInfo() { auxParsed_ = true; }
