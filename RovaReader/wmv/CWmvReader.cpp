/*
 * Reads Windows Media files through two SDK readers opened on the same path, one for pictures and
 * one for sound, so that a seek in one does not move the other. OpenFile runs its steps in a fixed
 * order, each building on members set by those before it. GetVideoBuffer reaches GetFrame, which
 * looks in pictures_ and has DecodeToFrame read on or seek when the picture is not there;
 * GetAudioBuffer does the same with audioCache_. Frame numbers and sample positions both count
 * from videoStart_, the first picture's time. The query and delivery methods hold lock_ while they
 * use this shared state.
 */
#include "RovaReader/wmv/CWmvReader.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "RovaReader/wmv/WmvAspectRatio.h"
#include "RovaReader/wmv/WmvPictureCopy.h"
#include "platform/com/Boundary.h"

namespace wmf = platform::wmf;
namespace codecsdk = platform::codecsdk;

namespace {

// File times count 100 ns units.
constexpr INT64 kUnitsPerSecond = 10'000'000;
// DecodeToFrame decodes forward to a target nearer than this and seeks to one further on.
constexpr INT64 kReadAheadUnits = 2 * kUnitsPerSecond;
// How far before the file's end the last picture is looked for.
constexpr INT64 kVideoEndSearchUnits = kUnitsPerSecond;
// Comes to 29.97 pictures a second, which AdjustDecimalFrameRate turns into 30000/1001.
constexpr INT64 kFallbackTimePerFrame = 333667;
// Asking for this frame makes the reader pass several pictures, whose spacing then gives the rate.
constexpr INT kProbeFrame = 10;
constexpr INT kProgressive = 2;
// Larger pictures are refused before any buffer is made for them.
constexpr LONG kLargestSide = 16384;

// Format tag 1 is plain PCM. Two channels of 16 bits make 4 bytes per sample frame, the size
// GetAudioBuffer counts with.
bool IsCommonPcm(const wmf::WAVEFORMATEX& format) {
  return format.wFormatTag == 1 && format.nChannels == 2 && format.nSamplesPerSec == 48000 &&
         format.wBitsPerSample == 16;
}

INT ClampedInt(std::uint64_t value) {
  return value > static_cast<std::uint64_t>(std::numeric_limits<INT>::max()) ? std::numeric_limits<INT>::max()
                                                                             : static_cast<INT>(value);
}

}  // namespace

// The audio reader's samples, as the audio cache takes them.
class CWmvReader::AudioSamples final : public WmvAudioSamples {
 public:
  AudioSamples(wmf::SyncReader& reader, WORD stream) : reader_(reader), stream_(stream) {}

  // A duration of 0 sets no end, so reading can run on to the end of the file.
  HRESULT Seek(std::uint64_t time) override { return reader_.SetRange(time, 0); }

  HRESULT Next(std::uint64_t* time, std::span<const BYTE>* bytes) override {
    HRESULT hr = reader_.GetNextSample(stream_, &sample_, time, nullptr);
    if (FAILED(hr)) return hr;
    const BYTE* data = nullptr;
    DWORD length = 0;
    if (FAILED(hr = sample_->GetBufferAndLength(&data, &length))) return hr;
    *bytes = {data, length};
    return S_OK;
  }

 private:
  wmf::SyncReader& reader_;
  const WORD stream_;
  // Owns the buffer that the span from Next points into; the span is good until the following Next
  // replaces it.
  std::shared_ptr<wmf::NssBuffer> sample_;
};

HRESULT CWmvReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CWmvReader>(
      out, [](CWmvReader&) { return S_OK; }, logger);
}

CWmvReader::~CWmvReader() { CloseLocked(); }

HRESULT CWmvReader::OpenFile(const wchar_t* path, UINT, platform::Event*) {
  // The converter receives the bridge's callbacks, so the bridge comes first and stays in a
  // member; GetFrame hands out the same callbacks again.
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = codecsdk::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = OpenSdkReader(path, video_)) || FAILED(hr = OpenSdkReader(path, audio_))) return hr;
  if (FAILED(hr = ReadDuration())) return hr;
  if (FAILED(hr = SelectStreams())) return hr;
  if (FAILED(hr = ChooseOutputFormats())) return hr;
  path_ = path;
  // GetFrame shifts its target by videoStart_, so the start is read before the probe asks for
  // frames. ReadVideoEnd comes last because it adds the time per frame that the probe may have to
  // measure; when it finds no picture, opening goes on and GetTotalFrames uses the duration alone.
  if (FAILED(hr = ReadVideoStart()) || FAILED(hr = ProbeFrameRate())) return hr;
  ReadVideoEnd();
  // A file without usable sound opens as well; it has no cache, and GetAudioBuffer then fails.
  if (!audioInfo_) return S_OK;
  audioCache_ = std::make_unique<WmvAudioCache>();
  return CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get());
}

HRESULT CWmvReader::OpenSdkReader(const wchar_t* path, SdkReader& sdk) {
  sdk.io = std::make_unique<CMCExtIO>(log_.Get(), nullptr);
  HRESULT hr = sdk.io->Init(path);
  if (SUCCEEDED(hr)) hr = wmf::WMCreateSyncReader(sdk.reader);
  if (SUCCEEDED(hr)) {
    // The source and both callbacks hold bare pointers to the io object, so sdk.io must not be
    // replaced or freed while sdk.reader still reads through it.
    const wmf::ByteSource bytes{
        sdk.io.get(), {&CMCExtIO::CancelInterrupt, sdk.io.get()}, {&CMCExtIO::ReadFailed, sdk.io.get()}};
    hr = sdk.reader->Open(path, bytes);
  }
  // Logged for a failure of any of the three steps, not just of Open.
  if (FAILED(hr)) log_.Error(L"IWMSyncReader::Open() failed : %08x", static_cast<UINT>(hr));
  return hr;
}

HRESULT CWmvReader::ReadDuration() {
  WORD stream = 0;
  wmf::WMT_ATTR_DATATYPE type{};
  WORD length = sizeof(duration_);
  const HRESULT hr = video_.reader->GetAttributeByName(&stream, wmf::g_wszWMDuration, &type,
                                                       reinterpret_cast<BYTE*>(&duration_), &length);
  if (FAILED(hr)) return hr;
  // The frame count and the audio length are both measured against the duration, so a file that
  // reports none is refused.
  if (duration_ == 0) return E_FAIL;
  log_.Info(L"total duration %.02f sec", static_cast<double>(duration_) / kUnitsPerSecond);
  return S_OK;
}

// Takes the first video and the first audio stream; 0xFFFF stands for none yet. A failed step ends
// the search, and the outcome then depends only on whether a video stream was taken by that point.
HRESULT CWmvReader::SelectStreams() {
  DWORD count = 0;
  HRESULT hr = video_.reader->GetStreamCount(&count);
  if (FAILED(hr)) return hr;
  for (DWORD i = 0; i < count; ++i) {
    wmf::StreamConfig stream{};
    if (FAILED(video_.reader->GetStream(i, &stream))) break;
    const WORD number[] = {stream.streamNumber};
    const wmf::WMT_STREAM_SELECTION on[] = {wmf::WMT_ON};
    if (stream.streamType == wmf::WMMEDIATYPE_Video && videoStream_ == 0xFFFF) {
      if (FAILED(ParseVideoInfo(stream))) break;
      // Stored after parsing succeeds, so a stream in an unsupported format leaves 0xFFFF and the
      // open fails.
      videoStream_ = stream.streamNumber;
      if (FAILED(video_.reader->SetStreamsSelected(1, number, on))) break;
      const BOOL allow = TRUE;
      if (FAILED(video_.reader->SetOutputSetting(stream.streamNumber, wmf::g_wszAllowInterlacedOutput,
                                                 wmf::WMT_TYPE_BOOL, reinterpret_cast<const BYTE*>(&allow),
                                                 sizeof(allow))))
        break;
    } else if (stream.streamType == wmf::WMMEDIATYPE_Audio && audioStream_ == 0xFFFF) {
      if (FAILED(ParseAudioInfo(stream))) break;
      audioStream_ = stream.streamNumber;
      // The stream was listed by the video reader but is switched on in the audio reader; both
      // have the same file open, so the number holds for either.
      if (FAILED(audio_.reader->SetStreamsSelected(1, number, on))) break;
    }
  }
  return videoStream_ == 0xFFFF ? E_FAIL : S_OK;
}

HRESULT CWmvReader::ParseVideoInfo(const wmf::StreamConfig& stream) {
  log_.Info(L"ParseVideoInfo()");
  const wmf::WM_MEDIA_TYPE& type = stream.mediaType;
  if (type.formattype != wmf::WMFORMAT_VideoInfo || !type.videoInfo) {
    log_.Error(L"unsupported video format : %d", static_cast<INT>(type.formattype.Data1));
    return ROVA_E_NOT_SUPPORTED;
  }
  // Kept as a copy because the time per frame in it is corrected later, here and in SetFrameRate.
  header_ = *type.videoInfo;
  const LONG width = header_.bmiHeader.biWidth;
  const LONG height = header_.bmiHeader.biHeight;
  // A negative height, which bitmap headers use for top-down rows, is refused too. At the largest
  // size an NV12 picture takes 16384 x 16384 x 1.5 = 402653184 bytes, still within an INT.
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    log_.Error(L"unsupported frame size (%d, %d)", width, height);
    return ROVA_E_NOT_SUPPORTED;
  }
  platform::ComPtr<IRovaVideoInfo> info;
  HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  (void)info->SetFourCC(VideoFourCC_NV12);  // a format of the table
  info->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  info->SetChromaFormat(1);
  info->SetBitDepth(8);
  log_.Info(L"frame size (%d, %d)", width, height);

  UINT pixelX = PixelAspectTerm(wmf::g_wszAspectRatioX);
  UINT pixelY = PixelAspectTerm(wmf::g_wszAspectRatioY);
  // One missing term makes the other meaningless, so both fall back to square samples.
  if (pixelX == 0 || pixelY == 0) pixelX = pixelY = 1;
  UINT64 display = WmvDisplayAspectFromPixelAspect(width, height, pixelX, pixelY);
  // A shape that is no broadcast one is replaced by a guess from the height: 720 lines or more
  // count as 16:9, fewer as 4:3. A ratio carried by a sample can still override this in
  // ApplySampleProperties, where this test is not made.
  if (!IsBroadcastDisplayAspect(display)) display = height >= 720 ? RovaMakePair(16, 9) : RovaMakePair(4, 3);
  (void)info->SetDisplayAspectRatio(display);  // a broadcast shape, never a zero term
  log_.Info(L"display aspect ratio (%d, %d)", RovaPairFirst(display), RovaPairSecond(display));

  if (header_.AvgTimePerFrame > 0) {
    log_.Info(L"AvgTimePerFrame %I64d", header_.AvgTimePerFrame);
    const UINT64 rate = AdjustDecimalFrameRate(
        log_.Get(), static_cast<double>(kUnitsPerSecond) / static_cast<double>(header_.AvgTimePerFrame));
    info->SetFrameRate(rate);
    log_.Info(L"frame rate (%d, %d)", RovaPairFirst(rate), RovaPairSecond(rate));
  } else {
    // 0 tells ProbeFrameRate to measure the rate. A negative value has to become 0 as well, since
    // the probe takes anything else as a known time.
    header_.AvgTimePerFrame = 0;
    log_.Info(L"AvgTimePerFrame not found");
  }
  // Holds until ApplySampleProperties meets a sample marked as interlaced.
  info->SetFieldOrder(kProgressive);
  videoInfo_ = std::move(info);
  // This record is optional: if it cannot be made, the video stream is still accepted.
  if (SUCCEEDED(CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) {
    videoStreamInfo_->SetFormatCode(static_cast<INT>(RovaVideo_WindowsMedia));
    videoStreamInfo_->SetBitrate(ClampedInt(header_.dwBitRate));
  }
  return S_OK;
}

// Asks for a file-level attribute (stream 0) and returns 0 when it is absent or not four bytes
// long, which the caller treats as unknown.
UINT CWmvReader::PixelAspectTerm(const wchar_t* name) const {
  WORD stream = 0;
  wmf::WMT_ATTR_DATATYPE type{};
  DWORD value = 0;
  WORD length = sizeof(value);
  const HRESULT hr = video_.reader->GetAttributeByName(&stream, name, &type, reinterpret_cast<BYTE*>(&value), &length);
  return SUCCEEDED(hr) && length == sizeof(value) ? value : 0;
}

HRESULT CWmvReader::ParseAudioInfo(const wmf::StreamConfig& stream) {
  log_.Info(L"ParseAudioInfo()");
  const wmf::WM_MEDIA_TYPE& type = stream.mediaType;
  if (type.formattype != wmf::WMFORMAT_WaveFormatEx || !type.waveFormat) {
    log_.Error(L"unsupported audio format : %d", static_cast<INT>(type.formattype.Data1));
    return ROVA_E_NOT_SUPPORTED;
  }
  platform::ComPtr<IRovaAudioInfo> info;
  HRESULT hr = CreateRovaAudioInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // The record describes the sound as it is handed out, not as the file stores it; of the stream's
  // own format only the byte rate is used, for the bitrate.
  info->SetSamplesPerSec(static_cast<INT>(WmvAudioCache::kRate));
  info->SetBitsPerSample(16);
  info->SetChannels(2);
  log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", info->GetSamplesPerSec(),
            info->GetBitsPerSample(), info->GetChannels());
  platform::ComPtr<IRovaAudioStreamInfo> streamInfo;
  if (FAILED(hr = CreateRovaAudioStreamInfo(streamInfo.ReleaseAndGetAddressOf(), log_.Get()))) return hr;
  streamInfo->SetFormatCode(static_cast<INT>(RovaAudio_WindowsMedia));
  // Widened before the multiplication so that it cannot wrap: 16000 bytes a second give 128000
  // bits.
  streamInfo->SetBitrate(ClampedInt(std::uint64_t{type.waveFormat->nAvgBytesPerSec} * 8));
  // Both members are set after both records exist, so audioInfo_ alone can tell the other methods
  // whether there is sound.
  audioInfo_ = std::move(info);
  audioStreamInfo_ = std::move(streamInfo);
  return S_OK;
}

// Lists the outputs through the video reader and takes the first fitting format of each. NV12 is
// set on the video reader and is required; 48 kHz 16-bit stereo PCM is set on the audio reader
// under the same output number and is optional.
HRESULT CWmvReader::ChooseOutputFormats() {
  DWORD outputs = 0;
  HRESULT hr = video_.reader->GetOutputCount(&outputs);
  if (FAILED(hr)) return hr;
  bool videoSet = false;
  bool audioSet = false;
  for (DWORD output = 0; output < outputs; ++output) {
    DWORD formats = 0;
    if (FAILED(hr = video_.reader->GetOutputFormatCount(output, &formats))) return hr;
    for (DWORD i = 0; i < formats; ++i) {
      wmf::WM_MEDIA_TYPE type{};
      if (FAILED(hr = video_.reader->GetOutputFormat(output, i, &type))) return hr;
      if (type.formattype == wmf::WMFORMAT_VideoInfo && type.subtype == wmf::WMMEDIASUBTYPE_NV12) {
        if (FAILED(hr = video_.reader->SetOutputProps(output, type))) return hr;
        videoSet = true;
        break;
      }
      if (type.formattype == wmf::WMFORMAT_WaveFormatEx && type.waveFormat && IsCommonPcm(*type.waveFormat)) {
        if (FAILED(hr = audio_.reader->SetOutputProps(output, type))) return hr;
        audioSet = true;
        break;
      }
    }
  }
  if (!videoSet) return E_FAIL;
  if (!audioSet && audioInfo_) {
    // Sound the SDK cannot hand out as 48 kHz stereo is not offered at all.
    log_.Warn(L"no 48 kHz stereo output for the audio stream");
    audioInfo_.Reset();
    audioStreamInfo_.Reset();
  }
  return S_OK;
}

// Keeps the record and the time per frame in step. 25/1 gives 400000; 30000/1001 gives 333666,
// rounded down. The numerator must not be 0, which ProbeFrameRate makes sure of.
void CWmvReader::SetFrameRate(UINT64 rate) {
  videoInfo_->SetFrameRate(rate);
  header_.AvgTimePerFrame =
      static_cast<INT64>(static_cast<UINT>(RovaPairSecond(rate))) * kUnitsPerSecond / RovaPairFirst(rate);
  log_.Info(L"frame rate (%d, %d)", RovaPairFirst(rate), RovaPairSecond(rate));
}

HRESULT CWmvReader::ReadVideoStart() {
  HRESULT hr = video_.reader->SetRange(0, 0);
  if (FAILED(hr)) return hr;
  std::shared_ptr<wmf::NssBuffer> sample;
  std::uint64_t time = 0;
  if (FAILED(hr = video_.reader->GetNextSample(videoStream_, &sample, &time, nullptr))) return hr;
  // Held to half the 64-bit range so that adding to the start later has room before it overflows.
  videoStart_ = static_cast<INT64>(std::min<std::uint64_t>(time, std::numeric_limits<INT64>::max() / 2));
  // Reads the sample before the append below moves it away.
  ApplySampleProperties(*sample);
  pictures_.Clear();
  pictures_.Append({videoStart_, std::move(sample)});
  // The reader now stands just behind this picture, so a request for one shortly after it can read
  // on without seeking.
  lastVideoTime_ = videoStart_;
  return S_OK;
}

// Frame 0 is decoded and converted into scratch memory even when the rate is known, so a file
// whose first picture cannot be delivered fails at opening. Only an unknown rate leads on to the
// measurement.
HRESULT CWmvReader::ProbeFrameRate() {
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  codecsdk::UccFrameDescriptor layout{};
  if (DescribeWmvSample(&layout, width, height) != 0) return E_FAIL;
  std::vector<BYTE> scratch(static_cast<std::size_t>(layout.size));
  Destination destination{};
  destination.width = static_cast<std::uint32_t>(width);
  destination.height = static_cast<std::uint32_t>(height);
  destination.fourCC = VideoFourCC_NV12;
  for (int i = 0; i < 2; ++i) {
    destination.plane[i] = scratch.data() + layout.offset[i];
    destination.stride[i] = layout.stride[i];
  }
  HRESULT hr = GetFrame(0, destination);
  if (FAILED(hr)) return hr;
  if (header_.AvgTimePerFrame != 0) return S_OK;
  // The probe only gathers picture intervals.
  (void)GetFrame(kProbeFrame, destination);
  const std::optional<INT64> interval = pictures_.MeanInterval();
  UINT64 rate = 0;
  // Pictures 400000 units apart give 25.0 and so 25/1. A mean of 0 or less is skipped, leaving
  // rate at 0 for the fallback below.
  if (interval && *interval > 0)
    rate = AdjustDecimalFrameRate(log_.Get(), static_cast<double>(kUnitsPerSecond) / static_cast<double>(*interval));
  // A spacing that gives no rate (too wide, or none) counts as NTSC video.
  if (RovaPairFirst(rate) == 0 || RovaPairSecond(rate) == 0)
    rate = AdjustDecimalFrameRate(log_.Get(),
                                  static_cast<double>(kUnitsPerSecond) / static_cast<double>(kFallbackTimePerFrame));
  SetFrameRate(rate);
  return S_OK;
}

void CWmvReader::ReadVideoEnd() {
  const auto duration = static_cast<INT64>(std::min<std::uint64_t>(duration_, std::numeric_limits<INT64>::max() / 2));
  // With a duration of 100000000 and a start of 0 the search begins at 90000000. In a file shorter
  // than the search span the difference is negative and the first picture's time is used.
  const INT64 from = std::max(videoStart_, duration - kVideoEndSearchUnits);
  INT64 last = -1;
  if (SUCCEEDED(video_.reader->SetRange(static_cast<std::uint64_t>(from), 0))) {
    std::shared_ptr<wmf::NssBuffer> sample;
    std::uint64_t time = 0;
    // Reads until the SDK has no more samples. The greatest time is kept, so the result does not
    // depend on the order in which they arrive.
    while (SUCCEEDED(video_.reader->GetNextSample(videoStream_, &sample, &time, nullptr)))
      last = std::max(last, static_cast<INT64>(std::min<std::uint64_t>(time, std::numeric_limits<INT64>::max() / 2)));
  }
  // The next picture asked for seeks.
  pictures_.Clear();
  // The reader has run to the end of the file; a valid time here could let DecodeToFrame read on
  // from there and find nothing.
  lastVideoTime_ = -1;
  // The last picture lasts one frame: a start of 99600000 at 400000 per frame ends at 100000000.
  // -1 means no picture was found.
  videoEnd_ = last >= 0 ? last + header_.AvgTimePerFrame : -1;
}

HRESULT CWmvReader::GetFrame(INT frame, const Destination& destination) {
  std::optional<WmvFrameTarget> target = WmvFrameTargetOf(frame, videoInfo_->GetFrameRate());
  if (!target) return E_FAIL;
  // Frame 0 is the first picture, wherever the file's clock starts it.
  target->time = target->time > std::numeric_limits<INT64>::max() - videoStart_ ? std::numeric_limits<INT64>::max()
                                                                                : target->time + videoStart_;
  const DECODE_FRAME* picture = pictures_.Find(*target, true);
  if (!picture) {
    const HRESULT hr = DecodeToFrame(*target);
    if (FAILED(hr)) return hr;
    // DecodeToFrame also succeeds when the stream ends before the target, so this second lookup
    // decides whether there is a picture to deliver.
    picture = pictures_.Find(*target, false);
  }
  if (!picture) return E_FAIL;
  const WmvConverter converter{converter_, bridge_->Callbacks(), log_.Get()};
  // The field order is asked for after decoding, because reading samples may have changed it.
  return CopyWmvPicture(*picture->sample, videoInfo_->GetWidth(), videoInfo_->GetHeight(),
                        videoInfo_->GetFieldOrder() == kProgressive, converter, destination);
}

HRESULT CWmvReader::DecodeToFrame(const WmvFrameTarget& target) {
  // With the last picture at 30000000, a target of 30400000 is reached by reading on. 30000000
  // itself, anything earlier and anything from 50000000 up needs a seek, as does the -1 left when
  // no position is known.
  if (lastVideoTime_ >= 0 && lastVideoTime_ < target.time && target.time < lastVideoTime_ + kReadAheadUnits) {
    // The last picture stays because the target may fall between it and the next one.
    pictures_.KeepOnly(lastVideoTime_);
  } else {
    pictures_.Clear();
    if (const HRESULT sought = video_.reader->SetRange(static_cast<std::uint64_t>(target.time), 0); FAILED(sought))
      return sought;
  }
  std::shared_ptr<wmf::NssBuffer> sample;
  std::uint64_t time = 0;
  while (SUCCEEDED(video_.reader->GetNextSample(videoStream_, &sample, &time, nullptr))) {
    lastVideoTime_ = static_cast<INT64>(std::min<std::uint64_t>(time, std::numeric_limits<INT64>::max()));
    // Has to come before the append, which moves the sample out.
    ApplySampleProperties(*sample);
    pictures_.Append({lastVideoTime_, std::move(sample)});
    // Stops at the first picture at or past the target, so the cache also holds the pictures read
    // on the way there.
    if (lastVideoTime_ >= target.time) break;
  }
  // The end of the stream is no error here; GetFrame finds out whether a picture fits.
  return S_OK;
}

// Lets the properties of a decoded sample override what the stream header gave. Each is used only
// if it has exactly the expected size, and a pixel ratio only if neither term is 0.
void CWmvReader::ApplySampleProperties(const wmf::NssBuffer& sample) {
  BYTE aspect[2] = {};
  DWORD size = sizeof(aspect);
  if (SUCCEEDED(sample.GetProperty(wmf::WM_SampleExtensionGUID_PixelAspectRatio, aspect, &size)) &&
      size == sizeof(aspect) && aspect[0] != 0 && aspect[1] != 0) {
    // Only a picture without size makes a ratio the record refuses; it then
    // keeps its own.
    (void)videoInfo_->SetDisplayAspectRatio(
        WmvDisplayAspectFromPixelAspect(videoInfo_->GetWidth(), videoInfo_->GetHeight(), aspect[0], aspect[1]));
  }
  BYTE content = 0;
  // The call above may have written its own length here, so the capacity is set anew.
  size = sizeof(content);
  if (SUCCEEDED(sample.GetProperty(wmf::WM_SampleExtensionGUID_ContentType, &content, &size)) &&
      size == sizeof(content) && (content & wmf::WM_CT_INTERLACED)) {
    // A sample without the interlaced flag changes nothing, so once a stream has shown interlaced
    // pictures its record stays interlaced.
    videoInfo_->SetFieldOrder((content & wmf::WM_CT_BOTTOM_FIELD_FIRST) ? 1 : 0);
  }
}

void CWmvReader::CloseFile() {
  // Each SDK reader goes before the file access it reads through.
  for (SdkReader* sdk : {&video_, &audio_}) {
    sdk->reader.reset();
    sdk->io.reset();
  }
  pictures_.Clear();
  lastVideoTime_ = -1;
  videoStart_ = 0;
  // -1 marks an unknown end, for which GetTotalFrames takes the duration.
  videoEnd_ = -1;
  audioCache_.reset();
  header_ = {};
  duration_ = 0;
  videoStream_ = audioStream_ = 0xFFFF;
  // The bridge is left alone here, so the callbacks the converter was given outlive it.
  if (converter_) codecsdk::UCC_Destroy(converter_);
  converter_ = nullptr;
}

HRESULT CWmvReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  format->video = RovaVideo_WindowsMedia;
  // Also none when the file has sound but ChooseOutputFormats dropped it.
  format->audio = audioInfo_ ? RovaAudio_WindowsMedia : RovaAudio_None;
  format->container = RovaContainer_WindowsMedia;
  return S_OK;
}

HRESULT CWmvReader::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  if (header_.AvgTimePerFrame <= 0) return E_FAIL;
  // Counted from the first picture to the end of the last, within the
  // file's duration: the sound may start before the pictures and end after
  // them. The duration is kept in whole milliseconds; a last frame it cuts
  // short by that rounding still counts.
  const auto frameTime = static_cast<std::uint64_t>(header_.AvgTimePerFrame);
  // Suppose frames of 400000, a start of 0, an end of 100000000 and a duration cut to 99990000.
  // The span holds 249 whole frames and 390000 more, at least half a frame, so 250 are reported.
  const std::uint64_t end = videoEnd_ >= 0 ? std::min(duration_, static_cast<std::uint64_t>(videoEnd_)) : duration_;
  // Subtracting at most end keeps the unsigned difference from wrapping when the first picture
  // lies past it; the count is then 0.
  const std::uint64_t span = end - std::min(end, static_cast<std::uint64_t>(videoStart_));
  *frames = ClampedInt(span / frameTime + (span % frameTime >= frameTime / 2 ? 1 : 0));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CWmvReader::GetAudioLength(INT64* sampleFrames) noexcept try {
  if (!sampleFrames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  if (!audioInfo_) return E_FAIL;
  *sampleFrames = AudioLengthLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The caller holds the lock and has checked audioInfo_. With a duration of 100000000 and a first
// picture at 5000000, 95000000 units at 48000 a second give 456000 sample frames. The product is
// formed in 128 bits because a long duration could overflow 64.
INT64 CWmvReader::AudioLengthLocked() const {
  const std::uint64_t span = duration_ - std::min(duration_, static_cast<std::uint64_t>(videoStart_));
  const unsigned __int128 frames =
      static_cast<unsigned __int128>(audioInfo_->GetSamplesPerSec()) * span / kUnitsPerSecond;
  return static_cast<INT64>(std::min<unsigned __int128>(frames, std::numeric_limits<INT64>::max()));
}

// The first picture's time in sample frames, rounded down: 5000000 units give 24000. Needs
// audioInfo_, like the length above.
INT64 CWmvReader::AudioStartLocked() const { return videoStart_ * audioInfo_->GetSamplesPerSec() / kUnitsPerSecond; }

HRESULT CWmvReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!videoInfo_ || !video_.reader) return E_FAIL;
    const INT kind = destination->GetMemoryKind();
    if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;
    // The callback can answer only 0 or 1, so the result of GetFrame is carried out through this
    // variable and returned in place of DeliverPicture's when both failed.
    HRESULT read = E_FAIL;
    const HRESULT hr = DeliverPicture(videoInfo_.Get(), fourCC != 0 ? fourCC : videoInfo_->GetFourCC(), destination,
                                      [&](Destination& planes) -> std::uint32_t {
                                        read = GetFrame(frame, planes);
                                        return SUCCEEDED(read) ? 0 : 1;
                                      });
    return FAILED(hr) && FAILED(read) ? read : hr;
  });
}

HRESULT CWmvReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept {
  if (!delivered) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    *delivered = 0;
    // The delivered count is already 0 at this point, so a refused call reports no sound.
    if (!audioInfo_ || !audioCache_ || !audio_.reader) return E_FAIL;
    if (count < 0 || position < 0) return E_INVALIDARG;
    if (!buffer && count > 0) return E_POINTER;
    // The decoder runs on past the file's duration; what lies beyond it is
    // not part of the sound, so the read stops at the reported length.
    const auto within = static_cast<INT>(std::clamp<INT64>(AudioLengthLocked() - position, 0, count));
    // The whole request is silenced first, 4 bytes per sample frame, so whatever is not delivered
    // plays as silence. With a length of 456000, a read of 2000 at 455000 delivers at most 1000
    // and leaves the rest at zero.
    std::fill_n(buffer, static_cast<std::size_t>(count) * 4, BYTE{0});
    // Sample 0 is the sound at the first picture's time, so that sound and
    // pictures keep together.
    const INT64 at = position + AudioStartLocked();
    // The cache is tried alone first and the SDK reader is used only if that fails. Past the end
    // nothing is read and the call ends as S_FALSE with 0 delivered.
    HRESULT hr = within > 0 ? audioCache_->Read(at, buffer, within, delivered, true) : S_OK;
    if (FAILED(hr)) {
      AudioSamples samples(*audio_.reader, audioStream_);
      (void)audioCache_->Fill(at, within, samples);  // the read after it answers
      hr = audioCache_->Read(at, buffer, within, delivered, false);
    }
    // S_FALSE tells the caller that the buffer holds less sound than it asked for.
    if (hr == S_OK && *delivered < count) hr = S_FALSE;
    // Only the delivered part is mapped; the silence behind it stays as it is.
    if (SUCCEEDED(hr) && *delivered > 0) ApplyChannelMap(channelMap_.Get(), buffer, *delivered, log_);
    return hr;
  });
}

HRESULT CWmvReader::Activate(INT) noexcept { return S_OK; }
