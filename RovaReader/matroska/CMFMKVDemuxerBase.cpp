/*
 * Reads a Matroska file through two source readers, one for pictures and one for sound, and serves
 * audio samples, frame times and stream facts from them. Open sets up the readers, the video
 * decoder and the sound, then settles the frame rate; the decoders pull coded samples back through
 * ReadVideoSample and ReadAudioSample. Reader times are 100 ns units and decoder times 27 MHz
 * ticks, both from the file's time zero, while frame numbers and audio positions count from the
 * first video sample. Once the video decoder exists, its reader is moved and read only under
 * videoReaderLock_.
 */
#include "RovaReader/matroska/CMFMKVDemuxerBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "RovaReader/matroska/MkvPauseGrid.h"
#include "RovaReader/matroska/MkvPictureTimes.h"
#include "RovaReader/matroska/MkvSegmentEnd.h"
#include "RovaReader/matroska/MkvStreamFormat.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "common/media/DisplayAspect.h"
#include "platform/com/Boundary.h"
#include "platform/text/Format.h"

namespace mf = platform::mf;
using platform::ComPtr;
using platform::codecsdk::McAudioFormat;
using platform::codecsdk::McVideoFormat;

namespace {

constexpr INT64 kUnitsPerSecond = 10'000'000;  // 100 ns
constexpr INT64 kTicksPerSecond = 27'000'000;
// 10,000,000 / 60, cut to whole units. It gives the decoder a rate to start from when the
// container names none, until MeasureFrameRate has looked at the pictures.
constexpr INT64 kDefaultTimePerFrame = 166666;  // 60 fps
constexpr INT64 kBitrateWindow = 3 * kUnitsPerSecond;
constexpr INT kMeasuredPictures = 10;
// An audio decoder started at a packet needs what came before it to give
// that packet's sound: AAC one frame, Opus much more, as it predicts each
// frame's band energies from the frame before and settles only gradually.
// A read that moves starts decoding this far ahead of its position, so it
// gives the samples a read from the start gives.
constexpr INT64 kAudioPreRoll = kUnitsPerSecond;
// Samples read from the last key frame on: a file with very few key frames
// is not read through for its last sample, which is then taken as unknown.
constexpr INT kLastSampleSearch = 2000;

// Media Foundation packs two 32-bit values in one attribute: width or numerator in the high half,
// height or denominator in the low.
UINT High(UINT64 pair) { return static_cast<UINT>(pair >> 32); }
UINT Low(UINT64 pair) { return static_cast<UINT>(pair & 0xFFFFFFFFu); }

// One second is 10,000,000 units and 27,000,000 ticks, hence 27/10. The division cuts: 333,333
// units give 899,999 ticks, not 900,000, so comparisons with exact tick times need some slack.
INT64 TicksFromUnits(INT64 units) { return CMFMKVDemuxerBase::Scale(units, 27, 10); }

// to - from, held within the demuxer's time limit.
INT64 Elapsed(INT64 to, INT64 from) {
  // The difference is taken in 128 bits, as two 64-bit times far apart could overflow before the
  // clamp is reached.
  constexpr INT64 limit = CMFMKVDemuxerBase::kTimeLimit;
  return static_cast<INT64>(std::clamp<__int128>(static_cast<__int128>(to) - from, -limit, limit));
}

// A subtype as Media Foundation's logs write it: upper case, no braces.
std::wstring SubtypeText(REFGUID g) {
  return platform::FormatWide(L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.Data1, UINT{g.Data2},
                              UINT{g.Data3}, UINT{g.Data4[0]}, UINT{g.Data4[1]}, UINT{g.Data4[2]}, UINT{g.Data4[3]},
                              UINT{g.Data4[4]}, UINT{g.Data4[5]}, UINT{g.Data4[6]}, UINT{g.Data4[7]});
}

// The time is in 27 MHz ticks. A missing stamp also returns 0, which can be a real time, so found
// has to be checked first.
INT64 PictureTime(IRovaVideoFrame* frame, bool* found) {
  ComPtr<IRovaUserData> userData;
  UINT64 value = 0;
  *found = SUCCEEDED(frame->GetUserData(userData.ReleaseAndGetAddressOf())) && userData &&
           SUCCEEDED(userData->GetValue(ROVA_USERDATA_PRESENTATION_TIME, &value));
  return static_cast<INT64>(value);
}

// The latest of the sample times; in a file cut off while it was written,
// the latest before the first picture missing from the run of those shown
// one period apart: the pictures coded after the cut but shown before the
// last one the file holds leave a hole the frame numbers cannot bridge.
// period: the track's frame period, 0 when it gives none; the closest two
// pictures read count when closer.
INT64 LastOfUnbrokenRun(std::vector<INT64> times, bool cut, INT64 period) {
  // Samples arrive in coding order, where a picture shown later can come before one shown earlier,
  // so the times are sorted first. The list must not be empty; LastSampleTime checks that.
  std::sort(times.begin(), times.end());
  if (!cut || times.size() < 2) return times.back();
  if (period <= 0) period = INT64_MAX;
  // Equal times are passed over, or the period would become 0 and the first real step would look
  // like a hole.
  for (std::size_t i = 1; i < times.size(); ++i)
    if (times[i] > times[i - 1]) period = std::min(period, times[i] - times[i - 1]);
  if (period == INT64_MAX) return times.back();
  // A step of more than one and a half periods is a hole; smaller deviations pass as rounding.
  // With period 333,333 the times 0, 333,333, 666,666 and 1,333,333 end the run at 666,666, since
  // 666,667 * 2 exceeds 999,999.
  for (std::size_t i = 1; i < times.size(); ++i)
    if ((times[i] - times[i - 1]) * 2 > period * 3) return times[i - 1];
  return times.back();
}

}  // namespace

CMFMKVDemuxerBase::CMFMKVDemuxerBase(IRovaLogger* logger) : log_(logger) {}

// The 128-bit product keeps value * multiplier from overflowing before the division, which cuts
// toward zero. A zero divisor gives 0, so FrameTime with a zero numerator falls back to the start
// time.
INT64 CMFMKVDemuxerBase::Scale(INT64 value, INT64 multiplier, INT64 divisor) {
  if (divisor == 0) return 0;
  const __int128 scaled = static_cast<__int128>(value) * multiplier / divisor;
  return static_cast<INT64>(std::clamp<__int128>(scaled, -kTimeLimit, kTimeLimit));
}

CMFMKVDemuxerBase::~CMFMKVDemuxerBase() { CloseStreams(); }

HRESULT CMFMKVDemuxerBase::Init() {
  log_.Info(L"CMFMKVDemuxerBase::Init()");
  return CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
}

HRESULT CMFMKVDemuxerBase::Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event*) noexcept try {
  log_.Info(L"CMFMKVDemuxerBase::Open()");
  HRESULT hr = platform::GuardResult([&] {
    // The order matters: OpenReaders sets cut_, which SetupVideo needs to find the last picture,
    // and PlacePauses compares the picture times with a rate that must be settled by then.
    HRESULT result = OpenReaders(path);
    if (FAILED(result)) return result;
    result = SetupVideo(flags, device);
    if (FAILED(result)) return result == ROVA_E_NOT_SUPPORTED ? result : E_FAIL;
    (void)SetupAudio();  // without usable audio the file opens as video only
    if (!videoDecoder_) {
      log_.Warn(L"no video stream");
      return ROVA_E_NOT_SUPPORTED;
    }
    result = containerFrameRate_ ? S_OK : MeasureFrameRate();
    if (SUCCEEDED(result)) PlacePauses();
    return result;
  });
  // Whatever was opened before the failure is released here, so no half-built set of readers and
  // decoders stays behind.
  if (FAILED(hr)) Close();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMFMKVDemuxerBase::OpenReaders(const wchar_t* path) {
  std::unique_ptr<mf::SourceReader>* readers[] = {&videoReader_, &audioReader_};
  std::unique_ptr<CMCExtIO>* ios[] = {&videoIo_, &audioIo_};
  // Each reader has its own IO on the same path, so a seek for sound does not move the pictures.
  // The IO is made first because the reader is handed callbacks that point at it; CloseStreams
  // frees the readers before the IOs for the same reason.
  for (int i = 0; i < 2; ++i) {
    *ios[i] = std::make_unique<CMCExtIO>(log_.Get(), nullptr);
    CMCExtIO& io = **ios[i];
    HRESULT hr = io.Init(path);
    if (SUCCEEDED(hr)) {
      const mf::ByteSource bytes{&io, {&CMCExtIO::CancelInterrupt, &io}, {&CMCExtIO::ReadFailed, &io}};
      hr = mf::MFCreateSourceReaderFromURL(path, bytes, *readers[i]);
    }
    if (FAILED(hr)) {
      log_.Error(L"MFCreateSourceReaderFromURL() failed : %08x", static_cast<UINT>(hr));
      return hr;
    }
  }
  // Both scans read through the video IO, before a decoder exists that would be using it.
  cut_ = EndsBeforeItsSegment(*videoIo_, path);
  if (cut_) log_.Warn(L"the file ends before its segment");
  pictureTimes_ = ReadMkvPictureTimes(*videoIo_, path);
  return S_OK;
}

// Keeps the picture times only for a file with pauses. grid_ and pictureTimes_ go together: while
// grid_ has gaps the times must stay, since ShownTime indexes them; without gaps the list is
// dropped and frames are spaced evenly by the rate.
void CMFMKVDemuxerBase::PlacePauses() {
  ComPtr<IRovaVideoInfo> info;
  if (FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) {
    pictureTimes_ = {};
    return;
  }
  std::vector<INT64> elapsed(pictureTimes_.size());
  for (std::size_t i = 0; i < elapsed.size(); ++i) elapsed[i] = Elapsed(pictureTimes_[i], videoStart_);
  const UINT64 declared = info->GetFrameRate();
  MkvPauseGrid placed = PlaceMkvPauses(elapsed, declared, log_.Get());
  grid_ = std::move(placed.grid);
  if (!grid_.HasGaps()) {
    pictureTimes_ = {};
    return;
  }
  if (placed.rate == declared) return;
  log_.Info(L"the frame rate of the container (%d/%d) spans the pause, so the pictures' own (%d/%d) is taken.",
            RovaPairFirst(declared), RovaPairSecond(declared), RovaPairFirst(placed.rate), RovaPairSecond(placed.rate));
  // FrameRate reads the rate back from the decoder's info, so this change reaches GetTotalFrames
  // and HeldDuration only if GetVideoInfo hands out the same object each time.
  info->SetFrameRate(placed.rate);
}

HRESULT CMFMKVDemuxerBase::SetupVideo(UINT flags, ID3D11Device* device) {
  mf::MediaType type;
  HRESULT hr = videoReader_->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type);
  if (FAILED(hr)) {
    log_.Error(L"IMFSourceReader::GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM) failed : %08x",
               static_cast<UINT>(hr));
    return hr;
  }
  GUID major{};
  if (FAILED(hr = type.GetGUID(mf::MF_MT_MAJOR_TYPE, &major))) {
    log_.Error(L"IMFMediaType::GetGUID(MF_MT_MAJOR_TYPE) failed : %08x", static_cast<UINT>(hr));
    return hr;
  }
  if (major != mf::MFMediaType_Video) {
    log_.Error(L"Video stream couldn't be found");
    return E_FAIL;
  }
  McVideoFormat format{};
  // FillVideoFormat has to come first, as it decides containerFrameRate_, on which the period
  // given to LastSampleTime depends. These steps leave the reader wherever they stopped, so
  // reading pictures from the start takes a seek first.
  if (FAILED(hr = FillVideoFormat(type, &format))) return hr;
  // Read before the decoder's thread exists, which reads this reader too.
  if (FAILED(hr = ReadStartTime(*videoReader_, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &videoStart_))) return hr;
  lastVideoTime_ = LastSampleTime(*videoReader_, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM,
                                  containerFrameRate_ ? format.averageTimePerFrame : 0, videoStart_);
  ComPtr<IRovaVideoColorDescriptionInfo> colour;
  ComPtr<IRovaVideoRangeInfo> range;
  if (FAILED(hr = DescribeColour(type, colour.ReleaseAndGetAddressOf(), range.ReleaseAndGetAddressOf()))) return hr;

  GUID subtype{};
  if (FAILED(hr = type.GetGUID(mf::MF_MT_SUBTYPE, &subtype))) {
    log_.Error(L"IMFMediaType::GetGUID(MF_MT_SUBTYPE) failed : %08x", static_cast<UINT>(hr));
    return hr;
  }
  log_.Info(L"video subtype : %s", SubtypeText(subtype).c_str());
  const UINT formatCode = MkvVideoFormatCode(subtype);
  if (formatCode == 0) {
    log_.Warn(L"unknown subtype");
    return ROVA_E_NOT_SUPPORTED;
  }
  // The request passes this as the source of coded samples. From here on the decoder's thread may
  // call ReadVideoSample, so the video reader must no longer be read or moved without
  // videoReaderLock_.
  const VideoDecoderRequest request{formatCode, &format, nullptr, 0, flags, device, this, log_.Get()};
  if (FAILED(hr = CreateVideoDecoder(request, videoDecoder_.ReleaseAndGetAddressOf()))) return hr;

  ComPtr<IRovaVideoInfo> info;
  if (FAILED(hr = videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return hr;
  info->SetColorDescriptionInfo(colour.Get());
  info->SetRangeInfo(range.Get());
  return S_OK;
}

// Finds when the last picture is shown: seeks to the end, which lands on a key frame before it,
// reads until the stream ends and takes the highest time. The sample read last will not do, since
// coding order can end with a picture shown earlier. A failure, or no end within kLastSampleSearch
// reads, gives fallback.
INT64 CMFMKVDemuxerBase::LastSampleTime(mf::SourceReader& reader, UINT stream, INT64 period, INT64 fallback) {
  INT64 duration = 0;
  if (FAILED(Duration(&duration)) || FAILED(reader.SetCurrentPosition(duration))) return fallback;
  std::vector<INT64> times;
  for (INT read = 0; read < kLastSampleSearch; ++read) {
    UINT flags = 0;
    INT64 time = 0;
    std::unique_ptr<mf::MediaSample> sample;
    if (FAILED(reader.ReadSample(stream, &flags, &time, &sample))) return fallback;
    // A successful read without a sample is the end of the stream. std::max keeps the result from
    // lying before fallback, here the start time, so the span between the first and last picture
    // is not negative.
    if (!sample)
      return times.empty() ? fallback : std::max(fallback, LastOfUnbrokenRun(std::move(times), cut_, period));
    times.push_back(time);
  }
  return fallback;
}

HRESULT CMFMKVDemuxerBase::FillVideoFormat(const mf::MediaType& type, McVideoFormat* format) {
  UINT64 pair = 0;
  if (FAILED(type.GetUINT64(mf::MF_MT_FRAME_SIZE, &pair))) {
    log_.Error(L"MF_MT_FRAME_SIZE cannot get");
    return E_FAIL;
  }
  format->width = static_cast<INT>(High(pair));
  format->height = static_cast<INT>(Low(pair));
  log_.Info(L"MF_MT_FRAME_SIZE : %d x %d", format->width, format->height);

  format->averageTimePerFrame = kDefaultTimePerFrame;
  if (SUCCEEDED(type.GetUINT64(mf::MF_MT_FRAME_RATE, &pair))) {
    const UINT numerator = High(pair);
    const UINT denominator = Low(pair);
    log_.Info(L"MF_MT_FRAME_RATE : %d / %d", static_cast<INT>(numerator), static_cast<INT>(denominator));
    if (numerator != 0 && denominator != 0) {
      // 30000/1001 gives 1001 * 10,000,000 / 30000 = 333,666, cut down. Only a rate with both
      // halves non-zero counts as given; otherwise the default stays and Open measures the rate.
      format->averageTimePerFrame = static_cast<INT64>(denominator) * kUnitsPerSecond / numerator;
      containerFrameRate_ = true;
    }
  } else {
    log_.Info(L"MF_MT_FRAME_RATE cannot get");
  }

  UINT interlace = 0;
  format->interlaceFlags = 0x2;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_INTERLACE_MODE, &interlace))) {
    log_.Info(L"MF_MT_INTERLACE_MODE : %d", static_cast<INT>(interlace));
    if (interlace == mf::MFVideoInterlace_FieldInterleavedUpperFirst) format->interlaceFlags = 0x11;
    if (interlace == mf::MFVideoInterlace_FieldInterleavedLowerFirst) format->interlaceFlags = 0x21;
  } else {
    log_.Info(L"MF_MT_INTERLACE_MODE cannot get");
  }

  if (SUCCEEDED(type.GetUINT64(mf::MF_MT_PIXEL_ASPECT_RATIO, &pair))) {
    log_.Info(L"MF_MT_PIXEL_ASPECT_RATIO : %d x %d", static_cast<INT>(High(pair)), static_cast<INT>(Low(pair)));
    const DisplayAspect display = DisplayAspectFromPixelAspect(format->width, format->height, High(pair), Low(pair));
    format->pictureAspectX = display.Known() ? display.x : 0;
    format->pictureAspectY = display.Known() ? display.y : 0;
  } else {
    log_.Info(L"MF_MT_PIXEL_ASPECT_RATIO cannot get");
  }

  UINT bitrate = 0;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_AVG_BITRATE, &bitrate))) {
    log_.Info(L"MF_MT_AVG_BITRATE : %d", static_cast<INT>(bitrate));
  } else {
    log_.Info(L"MF_MT_AVG_BITRATE cannot get");
  }
  // Estimating reads through part of the file, so it is done only when the container gives no
  // bitrate or 0. The estimate is capped before the cast, which would otherwise keep just its low
  // 32 bits.
  format->bitrate =
      bitrate != 0 ? bitrate : static_cast<std::uint32_t>(std::min<INT64>(ApproximateBitrate(), UINT32_MAX));
  return S_OK;
}

// Adds up the coded bytes of the first three seconds and turns them into bits per second:
// 1,500,000 bytes give 4,000,000. The sample that passes the window ends the loop uncounted, and
// the reader is left behind it.
INT64 CMFMKVDemuxerBase::ApproximateBitrate() {
  INT64 bytes = 0;
  if (SUCCEEDED(videoReader_->SetCurrentPosition(0))) {
    INT64 first = -1;
    for (;;) {
      UINT flags = 0;
      INT64 time = 0;
      std::unique_ptr<mf::MediaSample> sample;
      if (FAILED(videoReader_->ReadSample(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags, &time, &sample)) || !sample)
        break;
      if (first < 0) first = time;
      if (time - first > kBitrateWindow) break;
      bytes += static_cast<INT64>(sample->bytes.size());
    }
  }
  const INT64 bitrate = bytes * 8 / 3;
  log_.Info(L"approximate video bitrate : %I64d", bitrate);
  return bitrate;
}

// Both objects are created whatever the file states, so the caller can attach them in any case. A
// missing attribute is no error: its field keeps the value the new object came with.
HRESULT CMFMKVDemuxerBase::DescribeColour(const mf::MediaType& type, IRovaVideoColorDescriptionInfo** colour,
                                          IRovaVideoRangeInfo** range) {
  HRESULT hr = CreateRovaVideoColorDescriptionInfo(colour, log_.Get());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = CreateRovaVideoRangeInfo(range, log_.Get()))) return hr;
  UINT value = 0;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_VIDEO_PRIMARIES, &value))) {
    log_.Info(L"MF_MT_VIDEO_PRIMARIES : %d", static_cast<INT>(value));
    (*colour)->SetColorPrimaries(PrimariesFromMF(value));
  } else {
    log_.Info(L"MF_MT_VIDEO_PRIMARIES cannot get");
  }
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_TRANSFER_FUNCTION, &value))) {
    log_.Info(L"MF_MT_TRANSFER_FUNCTION : %d", static_cast<INT>(value));
    (*colour)->SetTransferCharacteristics(TransferFromMF(value));
  }
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_YUV_MATRIX, &value))) {
    log_.Info(L"MF_MT_YUV_MATRIX : %d", static_cast<INT>(value));
    (*colour)->SetMatrixCoefficients(MatrixFromMF(value));
  } else {
    log_.Info(L"MF_MT_YUV_MATRIX cannot get");
  }
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_VIDEO_NOMINAL_RANGE, &value))) {
    log_.Info(L"MF_MT_VIDEO_NOMINAL_RANGE : %d", static_cast<INT>(value));
    (*range)->SetRange(RangeFromMF(value));
  } else {
    log_.Info(L"MF_MT_VIDEO_NOMINAL_RANGE cannot get");
  }
  return S_OK;
}

// S_FALSE means no audio stream was found, an error that its sound cannot be used; Open goes on in
// both cases. Later calls go by audioDecoder_, where null means no audio.
HRESULT CMFMKVDemuxerBase::SetupAudio() {
  mf::MediaType type;
  HRESULT hr = audioReader_->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type);
  if (FAILED(hr)) {
    log_.Warn(L"IMFSourceReader::GetNativeMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM) failed : %08x",
              static_cast<UINT>(hr));
    return S_FALSE;
  }
  GUID major{};
  if (FAILED(type.GetGUID(mf::MF_MT_MAJOR_TYPE, &major)) || major != mf::MFMediaType_Audio) {
    log_.Warn(L"Audio stream couldn't be found");
    return S_FALSE;
  }
  McAudioFormat format{};
  UINT value = 0;
  if (FAILED(type.GetUINT32(mf::MF_MT_AUDIO_NUM_CHANNELS, &value))) {
    log_.Error(L"MF_MT_AUDIO_NUM_CHANNELS cannot get");
    return E_FAIL;
  }
  log_.Info(L"MF_MT_AUDIO_NUM_CHANNELS : %d", static_cast<INT>(value));
  format.channels = static_cast<std::uint16_t>(value);
  if (FAILED(type.GetUINT32(mf::MF_MT_AUDIO_SAMPLES_PER_SECOND, &value))) {
    log_.Error(L"MF_MT_AUDIO_SAMPLES_PER_SECOND cannot get");
    return E_FAIL;
  }
  log_.Info(L"MF_MT_AUDIO_SAMPLES_PER_SECOND : %d", static_cast<INT>(value));
  format.samplesPerSec = value;
  // Stands when the container gives no sample depth, as is common for compressed audio.
  format.bitsPerSample = 16;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, &value))) {
    log_.Info(L"MF_MT_AUDIO_BITS_PER_SAMPLE : %d", static_cast<INT>(value));
    format.bitsPerSample = value;
  } else {
    log_.Info(L"MF_MT_AUDIO_BITS_PER_SAMPLE cannot get");
  }
  GUID subtype{};
  if (FAILED(hr = type.GetGUID(mf::MF_MT_SUBTYPE, &subtype))) return hr;
  log_.Info(L"audio subtype : %s", SubtypeText(subtype).c_str());
  if (FAILED(hr = CreateAudioDecoder(subtype, format))) return hr;
  hr = ReadStartTime(*audioReader_, mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &audioStart_);
  if (FAILED(hr)) {
    // Without a start time the samples cannot be placed against the pictures, so the decoder is
    // dropped and the file counts as one without sound.
    audioDecoder_.Reset();
    return hr;
  }
  return S_OK;
}

HRESULT CMFMKVDemuxerBase::CreateAudioDecoder(REFGUID subtype, const McAudioFormat& format) {
  const AudioCoding coding = MkvAudioCoding(subtype);
  if (coding == AudioCoding::Unsupported) {
    if (subtype == mf::MFAudioFormat_Dolby_AC3)
      log_.Warn(L"media foundation AC3 is not supported");
    else
      log_.Warn(L"unknown subtype");
    return ROVA_E_NOT_SUPPORTED;
  }
  const AudioDecoderRequest request{coding, 0, false, &format, 0, this, nullptr, log_.Get()};
  // The leading :: picks the free function; inside the class the plain name would find this method
  // instead.
  return ::CreateAudioDecoder(request, audioDecoder_.ReleaseAndGetAddressOf());
}

// Takes the time of the first sample read as the stream's start, which need not be 0. The reader
// is left after that sample, not at the beginning.
HRESULT CMFMKVDemuxerBase::ReadStartTime(mf::SourceReader& reader, UINT stream, INT64* start) {
  UINT flags = 0;
  std::unique_ptr<mf::MediaSample> sample;
  if (FAILED(reader.SetCurrentPosition(0)) || FAILED(reader.ReadSample(stream, &flags, start, &sample)) || !sample)
    return E_FAIL;
  return S_OK;
}

// Works out the rate from the presentation times of the first decoded pictures, for a container
// that states none. GetTotalFrames still counts with the assumed rate at this point; the total
// serves only to ask a short clip for fewer pictures.
HRESULT CMFMKVDemuxerBase::MeasureFrameRate() {
  log_.Info(L"compute display frame rate");
  INT total = 0;
  HRESULT hr = GetTotalFrames(&total);
  if (FAILED(hr)) return hr;
  // A total of 8 asks for 4 pictures, 20 or more for 10. Below 4, fewer than two stamps can be
  // gathered and the file is refused further down.
  const INT wanted = std::min(total / 2, kMeasuredPictures);
  ComPtr<IRovaVideoInfo> info;
  if (FAILED(hr = videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return hr;
  ComPtr<IRovaVideoFrame> frame;
  if (FAILED(hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), log_.Get()))) return hr;

  // The pictures after the first, in the order the decoder hands them out:
  // their spacing is the rate, whatever rate frame numbers assume so far.
  if (FAILED(hr = SeekVideo(videoStart_))) return hr;
  ForgetVideoPosition();
  std::vector<INT64> stamps;
  // Runs to wanted inclusive: picture 0 is decoded but not stamped, so up to wanted stamps come
  // out.
  for (INT picture = 0; picture <= wanted; ++picture) {
    hr = videoDecoder_->GetNextVideoFrame(0, frame.Get());
    if (hr == ROVA_E_END_OF_STREAM) break;
    if (FAILED(hr)) {
      log_.Error(L"GetVideoBuffer(%d) failed", picture);
      return hr;
    }
    if (picture == 0) continue;
    bool found = false;
    const INT64 stamp = PictureTime(frame.Get(), &found);
    if (!found) break;
    log_.Info(L"frame : %d, time stamp : %I64d", picture, stamp);
    stamps.push_back(stamp);
  }
  // The decoder now stands some pictures into the stream, so a position remembered from before
  // would not fit the next frame request.
  ForgetVideoPosition();
  const auto count = static_cast<INT>(stamps.size());
  if (count < std::max(2, wanted)) {
    log_.Warn(L"result pts count is %d. too small", count);
    return ROVA_E_NOT_SUPPORTED;
  }
  // Ten stamps span nine periods. At 25 fps they lie 9 * 1,080,000 ticks apart, so the mean is
  // 1,080,000 and 27,000,000 / 1,080,000 gives 25. A mean of 0 or less is refused, since it is the
  // divisor of the rate.
  const INT64 mean = (stamps.back() - stamps.front()) / (count - 1);
  if (mean <= 0) {
    log_.Warn(L"result pts count is %d. too small", count);
    return ROVA_E_NOT_SUPPORTED;
  }
  const UINT64 rate =
      AdjustDecimalFrameRate(log_.Get(), static_cast<double>(kTicksPerSecond) / static_cast<double>(mean));
  const UINT64 container = info->GetFrameRate();
  if (rate != container) {
    log_.Info(
        L"the frame rate of the container (%d/%d) does not match the frame rate of the decoder (%d/%d), so it will be "
        L"overwritten by the decoder's one.",
        static_cast<INT>(RovaPairFirst(container)), static_cast<INT>(RovaPairSecond(container)),
        static_cast<INT>(RovaPairFirst(rate)), static_cast<INT>(RovaPairSecond(rate)));
    info->SetFrameRate(rate);
  }
  return S_OK;
}

HRESULT CMFMKVDemuxerBase::Close() noexcept try {
  log_.Info(L"CMFMKVDemuxerBase::Close()");
  ForgetVideoPosition();
  CloseStreams();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Works on members that are already null, so Close may run twice and the destructor may follow it.
void CMFMKVDemuxerBase::CloseStreams() {
  nextAudioSample_ = -1;
  audioEnded_ = false;
  // kTimeLimit stands for an end of the sound that has not been found yet.
  audioEnd_ = kTimeLimit;
  // The decoders pull through this object and the readers: they go first.
  if (videoDecoder_) videoDecoder_->Close();
  if (audioDecoder_) audioDecoder_->Close();
  videoDecoder_.Reset();
  audioDecoder_.Reset();
  // The decoders were given pointers into these samples' bytes, so the samples are freed only
  // after them.
  videoSample_.reset();
  audioSample_.reset();
  videoReader_.reset();
  audioReader_.reset();
  videoIo_.reset();
  audioIo_.reset();
  pictureTimes_ = {};
  grid_ = {};
}

// E_INVALIDARG here and in the four methods below means there is no such decoder: nothing is open,
// or the file has no usable sound.
HRESULT CMFMKVDemuxerBase::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  return videoDecoder_ ? videoDecoder_->GetVideoInfo(out) : E_INVALIDARG;
}

HRESULT CMFMKVDemuxerBase::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  return audioDecoder_ ? audioDecoder_->GetAudioInfo(out) : E_INVALIDARG;
}

HRESULT CMFMKVDemuxerBase::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  return videoDecoder_ ? videoDecoder_->GetVideoStreamInfo(out) : E_INVALIDARG;
}

HRESULT CMFMKVDemuxerBase::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  return audioDecoder_ ? audioDecoder_->GetAudioStreamInfo(out) : E_INVALIDARG;
}

HRESULT CMFMKVDemuxerBase::UpdateAudioBitrate() noexcept {
  return audioDecoder_ ? audioDecoder_->UpdateBitrate() : E_INVALIDARG;
}

HRESULT CMFMKVDemuxerBase::Duration(INT64* duration) const {
  if (!videoReader_) return E_FAIL;
  return FAILED(videoReader_->GetDuration(duration)) ? E_FAIL : S_OK;
}

// A cut file can still declare its full duration, so its end is taken as one frame period after
// the last picture held: with that picture at 50,000,000 and 25 fps, 50,400,000. An unknown rate
// adds nothing, and the declared duration stays the upper limit.
HRESULT CMFMKVDemuxerBase::HeldDuration(INT64* duration) {
  if (FAILED(Duration(duration))) return E_FAIL;
  if (!cut_) return S_OK;
  const UINT64 rate = FrameRate();
  const auto numerator = static_cast<INT64>(RovaPairFirst(rate));
  const auto denominator = static_cast<INT64>(RovaPairSecond(rate));
  const INT64 period = numerator > 0 ? Scale(denominator, kUnitsPerSecond, numerator) : 0;
  *duration = std::min(*duration, lastVideoTime_ + period);
  return S_OK;
}

bool CMFMKVDemuxerBase::EndTime(INT64* ticks) {
  INT64 duration = 0;
  if (FAILED(HeldDuration(&duration))) return false;
  *ticks = TicksFromUnits(duration);
  return true;
}

// Gives 0 without a decoder or its info, which GetTotalFrames refuses and HeldDuration treats as a
// period of 0.
UINT64 CMFMKVDemuxerBase::FrameRate() {
  ComPtr<IRovaVideoInfo> info;
  if (!videoDecoder_ || FAILED(videoDecoder_->GetVideoInfo(info.ReleaseAndGetAddressOf()))) return 0;
  return info->GetFrameRate();
}

// Counted from the first video sample, and never fewer than the pictures
// up to the last video sample: a file whose blocks carry no duration ends
// its duration at the last picture's start.
HRESULT CMFMKVDemuxerBase::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_POINTER;
  if (!videoDecoder_) return E_INVALIDARG;
  INT64 duration = 0;
  if (FAILED(HeldDuration(&duration))) return E_FAIL;
  const UINT64 rate = FrameRate();
  const auto numerator = static_cast<INT64>(RovaPairFirst(rate));
  const auto denominator = static_cast<INT64>(RovaPairSecond(rate));
  if (numerator <= 0 || denominator <= 0) return E_FAIL;
  // With pauses the grid does the counting, because frames and stored pictures no longer run one
  // to one.
  if (grid_.HasGaps()) {
    *frames = grid_.FrameCount(static_cast<std::int32_t>(std::min<std::size_t>(pictureTimes_.size(), INT32_MAX)));
    return S_OK;
  }
  const INT64 span = std::max<INT64>(duration - videoStart_, 0);
  const INT64 byDuration = Scale(numerator, span, denominator * kUnitsPerSecond);
  // Rounds to the nearest frame by doubling, adding 1 and halving. At 30000/1001 a second picture
  // at 333,666 units lies 0.999998 periods in: plain division gives 0, while doubled it gives 1,
  // and (1 + 1) / 2 is 1, so two frames are counted.
  const INT64 lastPicture =
      (Scale(numerator, (lastVideoTime_ - videoStart_) * 2, denominator * kUnitsPerSecond) + 1) / 2;
  *frames = static_cast<INT>(std::min<INT64>(std::max(byDuration, lastPicture + 1), INT32_MAX));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Sound is measured over the same span as the pictures, from the first video sample: a 10 s file
// whose video starts at 0.5 s has 456,000 sample frames at 48,000 Hz, even if its audio ends
// sooner.
HRESULT CMFMKVDemuxerBase::GetAudioLength(INT64* sampleFrames) noexcept try {
  if (!sampleFrames) return E_POINTER;
  if (!audioDecoder_) return E_INVALIDARG;
  ComPtr<IRovaAudioInfo> info;
  INT64 duration = 0;
  if (FAILED(audioDecoder_->GetAudioInfo(info.ReleaseAndGetAddressOf())) || FAILED(HeldDuration(&duration)))
    return E_FAIL;
  *sampleFrames = Scale(info->GetSamplesPerSec(), std::max<INT64>(duration - videoStart_, 0), kUnitsPerSecond);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The time in ticks, computed from the frame number itself so that rounding does not add up from
// frame to frame: frame 30 at 30000/1001 lies 27,027,000 ticks after the start.
INT64 CMFMKVDemuxerBase::FrameTime(INT frame, UINT64 rate) const {
  const auto numerator = static_cast<INT64>(RovaPairFirst(rate));
  const auto denominator = static_cast<INT64>(RovaPairSecond(rate));
  return TicksFromUnits(videoStart_) + Scale(frame, denominator * kTicksPerSecond, numerator);
}

// With pauses a frame takes the stored time of the picture the grid assigns to it. The clamp keeps
// the index inside pictureTimes_, which must not be empty while the grid has gaps.
INT64 CMFMKVDemuxerBase::ShownTime(INT frame, UINT64 rate) const {
  if (!grid_.HasGaps()) return FrameTime(frame, rate);
  const auto last = static_cast<std::int32_t>(std::min<std::size_t>(pictureTimes_.size() - 1, INT32_MAX));
  return TicksFromUnits(pictureTimes_[static_cast<std::size_t>(std::clamp(grid_.PictureOf(frame), 0, last))]);
}

// True when decoding on from frame next reaches frame with one new picture per frame. For next 5
// and frame 7, the grid must lie three pictures further at frame 7 than at frame 4; otherwise
// counting decoded pictures would end on the wrong one. next must be above 0 because frame next -
// 1 is looked up.
bool CMFMKVDemuxerBase::DecodesOnTo(INT next, INT frame) const {
  if (!grid_.HasGaps()) return true;
  return next > 0 && grid_.PictureOf(frame) - grid_.PictureOf(next - 1) == frame - next + 1;
}

// time is in 100 ns units, not ticks. Flush runs before the lock is taken, because ReadVideoSample
// needs the same lock: a Flush that waits for the decoder's thread could not finish while it was
// held here.
HRESULT CMFMKVDemuxerBase::SeekVideo(INT64 time) {
  videoDecoder_->Flush();
  const std::lock_guard<std::mutex> hold(videoReaderLock_);
  videoSample_.reset();
  const CSlowCallLogger timer(log_.Get(), L"SetCurrentPosition(VIDEO)");
  return videoReader_->SetCurrentPosition(time);
}

// position counts sample frames from the first video sample. The result is put together from up to
// three parts: silence before the sound starts, decoded samples, and silence after the sound ends;
// delivered counts them all. A short delivery without an error returns S_FALSE.
HRESULT CMFMKVDemuxerBase::GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered,
                                           INT) noexcept try {
  if (!delivered) return E_POINTER;
  *delivered = 0;
  if (!audioDecoder_) return E_FAIL;
  if (!destination) return E_POINTER;
  ComPtr<IRovaAudioInfo> info;
  INT64 length = 0;
  if (FAILED(audioDecoder_->GetAudioInfo(info.ReleaseAndGetAddressOf())) || FAILED(GetAudioLength(&length)))
    return E_FAIL;
  if (position < 0) return E_FAIL;
  const INT64 rate = info->GetSamplesPerSec();
  const INT blockAlign = info->GetBlockAlign();
  if (rate <= 0 || blockAlign <= 0) return E_FAIL;
  const auto asked = static_cast<INT>(std::min<UINT>(wanted, INT32_MAX));
  // Clearing the whole buffer first means a short read leaves silence behind it, not stale bytes.
  std::memset(destination, 0, static_cast<std::size_t>(asked) * static_cast<std::size_t>(blockAlign));
  // Past the end of the sound there is only silence.
  auto count = static_cast<INT>(std::clamp<INT64>(length - position, 0, asked));
  if (count == 0) return S_FALSE;

  // From here on positions count from the file's time zero.
  INT64 at = position + Scale(videoStart_, rate, kUnitsPerSecond);
  // Before the first audio sample there is silence, not a seek before the
  // stream's start.
  const INT64 audioFirst = Scale(audioStart_, rate, kUnitsPerSecond);
  INT silent = 0;
  if (at < audioFirst) {
    // With sound starting at 480 and a request for 1024 from 0, 480 sample frames are silence and
    // the decoder is asked for 544 from 480 on.
    silent = static_cast<INT>(std::min<INT64>(count, audioFirst - at));
    std::memset(destination, 0, static_cast<std::size_t>(silent) * static_cast<std::size_t>(blockAlign));
    at += silent;
    count -= silent;
  }
  BYTE* const rest = destination + static_cast<std::ptrdiff_t>(silent) * blockAlign;
  const bool afterTheSound = at >= audioEnd_;
  INT got = 0;
  HRESULT hr = S_OK;
  if (count > 0 && !afterTheSound) {
    hr = ReadAudio(at, rest, count, blockAlign, rate, &got);
    nextAudioSample_ = at + got;
  }
  // A sound that ends before the pictures do is silence after its end, not
  // a failure.
  if (FAILED(hr) && audioEnded_) audioEnd_ = std::min(audioEnd_, at + got);
  // A failed read sets the end only if the reader had run out of samples, so other read errors are
  // passed on. The end found is kept until CloseStreams. nextAudioSample_ is cleared because the
  // decoder does not stand behind the added silence; the next read before the end then seeks.
  if (got < count && at + got >= audioEnd_) {
    std::memset(rest + static_cast<std::ptrdiff_t>(got) * blockAlign, 0,
                static_cast<std::size_t>(count - got) * static_cast<std::size_t>(blockAlign));
    got = count;
    hr = S_OK;
    nextAudioSample_ = -1;
  }
  *delivered = static_cast<UINT>(silent + got);
  return hr == S_OK && silent + got < asked ? S_FALSE : hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Goes on decoding when position is where the last read stopped; otherwise it flushes, seeks and
// lets the decoder find the sample. Going on spares each read in a row the seek and the pre-roll.
HRESULT CMFMKVDemuxerBase::ReadAudio(INT64 position, BYTE* destination, INT wanted, INT blockAlign, INT64 rate,
                                     INT* delivered) {
  INT got = 0;
  HRESULT hr = S_OK;
  if (position == nextAudioSample_) {
    const CSlowCallLogger timer(log_.Get(), L"m_pAudioDecoder->GetNextAudioSample()");
    hr = audioDecoder_->GetNextAudioSample(destination, wanted, &got);
  } else {
    audioDecoder_->Flush();
    audioSample_.reset();
    // The seek may go back to before the end, so an end seen earlier no longer holds.
    audioEnded_ = false;
    {
      const CSlowCallLogger timer(log_.Get(), L"SetCurrentPosition(AUDIO)");
      hr = audioReader_->SetCurrentPosition(Scale(position, kUnitsPerSecond, rate) - kAudioPreRoll);
    }
    if (FAILED(hr)) return hr;
    // Position 48,000 at 48,000 Hz asks for tick 27,000,281, half of the frame's 562.5 ticks past
    // its start.
    const CSlowCallLogger timer(log_.Get(), L"m_pAudioDecoder->GetTargetAudioFrame()");
    // The middle of the sample frame: packet times went through 100 ns
    // units on their way to ticks and may lie a few ticks off the frame.
    hr = audioDecoder_->GetTargetAudioFrame(Scale(2 * position + 1, kTicksPerSecond, 2 * rate), rate * 10, destination,
                                            wanted, &got);
  }
  // A short first delivery without an error gets one more call, written behind what is already
  // there. What is missing after that is left to GetAudioSamples.
  if (got < wanted && SUCCEEDED(hr)) {
    INT more = 0;
    const CSlowCallLogger timer(log_.Get(), L"m_pAudioDecoder->GetNextAudioSample()");
    hr = audioDecoder_->GetNextAudioSample(destination + static_cast<std::ptrdiff_t>(got) * blockAlign, wanted - got,
                                           &more);
    got += more;
  }
  *delivered = got;
  return hr;
}

HRESULT CMFMKVDemuxerBase::Activate(INT on) noexcept try {
  log_.Info(L"CMFMKVDemuxerBase::Activate(%d)", on);
  return S_FALSE;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Reads one coded sample for a decoder. The record is given held's own buffer, so held has to live
// as long as the decoder uses it; the next read of the stream frees it. A failure gives -1, while
// the end of the stream gives 0 with an empty record.
INT CMFMKVDemuxerBase::ReadSample(mf::SourceReader* reader, UINT stream, std::unique_ptr<mf::MediaSample>& held,
                                  McSampleRecord* sample) {
  held.reset();
  if (!sample) return -1;
  *sample = McSampleRecord{};
  if (!reader) return -1;
  UINT flags = 0;
  INT64 time = 0;
  if (FAILED(reader->ReadSample(stream, &flags, &time, &held))) return -1;
  if (!held) return 0;  // the end of the stream: an empty sample
  sample->SetData(held->bytes.data());
  sample->SetSize(static_cast<std::uint32_t>(held->bytes.size()));
  sample->SetTimeStamp(TicksFromUnits(time));
  return 0;
}

INT CMFMKVDemuxerBase::ReadVideoSample(McSampleRecord* sample) noexcept try {
  // SeekVideo can run on another thread; the lock keeps it from moving the reader or dropping
  // videoSample_ halfway through a read.
  const std::lock_guard<std::mutex> hold(videoReaderLock_);
  return ReadSample(videoReader_.get(), mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, videoSample_, sample);
} catch (...) {
  return 1;
}

INT CMFMKVDemuxerBase::ReadAudioSample(void*, McSampleRecord* sample) noexcept try {
  const INT result = ReadSample(audioReader_.get(), mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, audioSample_, sample);
  // Only a read that succeeds without a sample sets the flag; a failed one returns -1 and does
  // not. GetAudioSamples relies on this to tell sound that has ended from sound that could not be
  // read.
  if (result == 0 && !audioSample_) audioEnded_ = true;
  return result;
} catch (...) {
  return 1;
}
