/*
 * Serves pictures and sound of an AVI file through one parser, one decoder and one read buffer.
 * Opening parses the file, derives the video and audio records, picks a decoder from the stream's
 * format code and decodes frame 0 as proof before the open can succeed. A picture request then
 * runs from DeliverFrame through the delivery callback into DecodeFrame, which reads the stored
 * bytes and hands them to the decoder. Sound goes from the parser into the caller's buffer and
 * through the channel map. The public calls that touch this state hold the reader's lock, since
 * the buffer and decoder are shared.
 */
#include "RovaReader/avi/CAviReader.h"

#include <cstring>
#include <limits>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/avi/AviFrameInfo.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "common/media/DisplayAspect.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT kBitmapRgb = 0;
constexpr INT kTopFieldFirst = 0;
constexpr INT kBottomFieldFirst = 1;
constexpr INT kProgressive = 2;
// Added to four bytes per pixel when the read buffer is sized. HasUsableStreams takes the same
// margin off its limit, so a change here keeps both in step.
constexpr std::int64_t kReadBufferMargin = 8192;
// The two pixel aspect values lie at bytes 12 and 16 and end at byte 20; a shorter chunk leaves
// the default aspect in force.
constexpr std::size_t kPrmAFieldsEnd = 20;
constexpr std::size_t kCtsIFieldOrder = 24;

struct StreamCode {
  UINT fourCC;
  RovaMediaFormatCode code;
};

// The code found here selects the decoder in PrepareDecoder. An entry marked uncompressed must
// also be a layout that CreateAviUncompressDecoder accepts, or the open fails. A FourCC missing
// from the table becomes unknown and goes to the codec decoder.
constexpr StreamCode kStreamCodes[] = {
    {kBitmapRgb, RovaVideo_Uncompressed},
    {VideoFourCC_v210, RovaVideo_Uncompressed},
    {VideoFourCC_I420, RovaVideo_Uncompressed},
    {VideoFourCC_NV12, RovaVideo_Uncompressed},
    {VideoFourCC_YV12, RovaVideo_Uncompressed},
    {VideoFourCC_YUY2, RovaVideo_Uncompressed},
    {VideoFourCC_YVYU, RovaVideo_Uncompressed},
    {VideoFourCC_IYUV, RovaVideo_Uncompressed},
    {VideoFourCC_UYVY, RovaVideo_Uncompressed},
    {RovaFourCC("MJPG"), RovaVideo_MotionJpeg},
    {RovaFourCC("dvsd"), RovaVideo_Dv},
    {RovaFourCC("CDVC"), RovaVideo_GrassValleyDv},
    {RovaFourCC("CUVC"), RovaVideo_GrassValleyHq},
    {RovaFourCC("CLLC"), RovaVideo_GrassValleyLossless},
    {RovaFourCC("CDV5"), RovaVideo_DvcPro50},
    {RovaFourCC("CDVH"), RovaVideo_DvcProHd},
    {RovaFourCC("CHQX"), RovaVideo_GrassValleyHqx},
};

RovaMediaFormatCode StreamCodeOf(UINT fourCC) {
  for (const StreamCode& entry : kStreamCodes) {
    if (entry.fourCC == fourCC) return entry.code;
  }
  return RovaVideo_Unknown;
}

// PrmA values are read big-endian and the CtsI value little-endian: the bytes 00 00 00 0A give 10
// here and 0x0A000000 in Le32. Widening each byte to DWORD before the shift keeps a top byte of
// 0x80 or more from overflowing a signed int.
DWORD Be32(const BYTE* p) { return DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | DWORD(p[3]); }
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// For these codecs OpenFile reads frame 0 once more after the test decode, to let its "INFO"
// header correct the video format.
bool CarriesFrameInfo(UINT fourCC) {
  return fourCC == RovaFourCC("CLLC") || fourCC == RovaFourCC("CUVC") || fourCC == RovaFourCC("CHQX");
}

// The smallest INT has no positive counterpart, so it becomes 0, which HasUsableStreams then
// rejects as a height.
INT Magnitude(INT value) { return value == std::numeric_limits<INT>::min() ? 0 : (value < 0 ? -value : value); }

}  // namespace

HRESULT CAviReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CAviReader>(
      out, [](CAviReader&) { return S_OK; }, logger);
}

// The steps depend on each other: the stream check comes before the parser's optionals are
// dereferenced, the video records exist before the decoder writes its FourCC into them, and
// PrepareDecoder sizes the read buffer that the header read below fills. S_OK means that audio or
// a frame header was found, S_FALSE that the file opened with neither.
HRESULT CAviReader::OpenFile(const wchar_t* path, UINT, platform::Event*) {
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  parser_ = std::make_unique<CAviParser>(log_.Get());
  hr = parser_->Open(path);
  if (FAILED(hr)) return hr;
  if (!HasUsableStreams()) return E_FAIL;
  path_ = path;
  if (FAILED(hr = CreateVideoInfo())) return hr;
  if (FAILED(hr = CreateAudioInfo())) return hr;
  if (FAILED(hr = PrepareDecoder())) return hr;
  bool described = false;
  if (CarriesFrameInfo(parser_->VideoFormat()->compression)) {
    INT bytes = 0;
    hr = parser_->ReadVideoFrame(0, readBuffer_.data(), static_cast<INT>(readBuffer_.size()), &bytes);
    if (FAILED(hr)) return hr;
    described = ApplyFrameInfoHeader({readBuffer_.data(), static_cast<std::size_t>(bytes)});
  }
  if (audioInfo_) {
    hr = CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get());
    if (FAILED(hr)) return hr;
    described = true;
  }
  return described ? S_OK : S_FALSE;
}

bool CAviReader::HasUsableStreams() const {
  const auto& format = parser_->VideoFormat();
  const auto& header = parser_->VideoStreamHeader();
  if (!format || !header || header->length == 0 || format->width <= 0 || Magnitude(format->height) == 0) return false;
  // The read buffer holds the largest picture a frame can decode to, and
  // its size is an INT.
  const std::int64_t pixels = std::int64_t{format->width} * Magnitude(format->height);
  // The limit works out at 536868863 pixels. A picture of 16384 by 32768 has 536870912 and is
  // refused, while 7680 by 4320 has 33177600 and passes. The product is formed in 64 bits, so it
  // cannot wrap before the comparison.
  return pixels <= (std::numeric_limits<INT>::max() - kReadBufferMargin) / 4;
}

// Fills the video records from the stream headers, then lets the PrmA and CtsI chunks override the
// guessed aspect and field order. The FourCC and chroma format set here are starting values that
// the decoder may replace. Both members are assigned at the end, so a failure part way leaves them
// as they were.
HRESULT CAviReader::CreateVideoInfo() {
  log_.Info(L"CreateVideoInfo()");
  const AviBitmapInfo& format = *parser_->VideoFormat();
  const AviStreamHeader& header = *parser_->VideoStreamHeader();
  platform::ComPtr<IRovaVideoInfo> info;
  HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  const UINT codec = format.compression;
  log_.Info(L"codec : %c%c%c%c", static_cast<wchar_t>(codec & 0xFF), static_cast<wchar_t>(codec >> 8 & 0xFF),
            static_cast<wchar_t>(codec >> 16 & 0xFF), static_cast<wchar_t>(codec >> 24));
  (void)info->SetFourCC(VideoFourCC_YUY2);  // a format of the table
  // A negative height marks a top-down picture, not a smaller one.
  const INT width = format.width;
  const INT height = Magnitude(format.height);
  info->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  log_.Info(L"frame size (%d, %d)", width, height);

  // Without a usable PrmA chunk the aspect is a guess from the height: 1920 by 1080 is taken as
  // 16:9, 720 by 480 as 4:3.
  DisplayAspect display = height >= 720 ? DisplayAspect{16, 9} : DisplayAspect{4, 3};
  const std::vector<BYTE>& prmA = parser_->PrmA();
  if (prmA.size() >= kPrmAFieldsEnd) {
    const DisplayAspect ratio = DisplayAspectFromPixelAspect(width, height, Be32(&prmA[12]), Be32(&prmA[16]));
    if (ratio.Known()) display = ratio;
  }
  // Only a picture without width makes a ratio the record refuses; it then
  // keeps its own.
  (void)info->SetDisplayAspectRatio(RovaMakePair(static_cast<UINT>(display.x), static_cast<UINT>(display.y)));
  log_.Info(L"display aspect ratio (%d, %d)", display.x, display.y);

  UINT64 rate = kFallbackFrameRate;
  // Both fields must be nonzero, which also rules out a division by zero. A rate of 30000 over a
  // scale of 1001 gives about 29.97, which AdjustDecimalFrameRate turns into the packed pair the
  // record takes.
  if (header.scale != 0 && header.rate != 0) {
    rate = AdjustDecimalFrameRate(log_.Get(), static_cast<double>(header.rate) / header.scale);
  } else {
    log_.Warn(L"video stream header without a frame rate (rate %d, scale %d)", static_cast<INT>(header.rate),
              static_cast<INT>(header.scale));
  }
  info->SetFrameRate(rate);
  log_.Info(L"frame rate (%d, %d)", RovaPairFirst(rate), RovaPairSecond(rate));

  INT fieldOrder = kProgressive;
  // Field order by codec, used when CtsI holds no valid one. Codecs not named here count as
  // progressive.
  if (codec == RovaFourCC("CDV5") || codec == RovaFourCC("CDVC") || codec == RovaFourCC("dvsd")) {
    fieldOrder = kBottomFieldFirst;
  } else if (codec == RovaFourCC("CDVH")) {
    fieldOrder = kTopFieldFirst;
  }
  const std::vector<BYTE>& ctsI = parser_->CtsI();
  if (ctsI.size() >= kCtsIFieldOrder + 4) {
    const DWORD stored = Le32(&ctsI[kCtsIFieldOrder]);
    // The comparison is unsigned, so a stored 0, 1 or 2 replaces the codec's default and larger
    // values, including those with the top bit set, are ignored.
    if (stored <= kProgressive) fieldOrder = static_cast<INT>(stored);
  }
  info->SetFieldOrder(fieldOrder);
  log_.Info(L"field order %d", fieldOrder);
  info->SetChromaFormat(2);
  info->SetBitDepth(8);

  platform::ComPtr<IRovaVideoStreamInfo> streamInfo;
  hr = CreateRovaVideoStreamInfo(streamInfo.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  streamInfo->SetFormatCode(static_cast<INT>(StreamCodeOf(codec)));
  videoInfo_ = std::move(info);
  videoStreamInfo_ = std::move(streamInfo);
  return S_OK;
}

// Missing or unusable sound does not fail the open: the method returns S_OK without making audio
// records. A failure comes back just when a record cannot be created.
HRESULT CAviReader::CreateAudioInfo() {
  const auto& format = parser_->AudioFormat();
  if (!format || !parser_->AudioStreamHeader()) return S_OK;
  // Sound without a rate, sample size or channel count cannot be played;
  // the pictures still can.
  if (format->samplesPerSec == 0 || format->bitsPerSample == 0 || format->channels == 0) {
    log_.Warn(L"audio stream ignored. samples per sec : %d, bits per sample : %d, channels : %d",
              static_cast<INT>(format->samplesPerSec), static_cast<INT>(format->bitsPerSample),
              static_cast<INT>(format->channels));
    return S_OK;
  }
  platform::ComPtr<IRovaAudioInfo> info;
  HRESULT hr = CreateRovaAudioInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  info->SetSamplesPerSec(static_cast<INT>(format->samplesPerSec));
  info->SetBitsPerSample(format->bitsPerSample);
  info->SetChannels(format->channels);
  platform::ComPtr<IRovaAudioStreamInfo> streamInfo;
  hr = CreateRovaAudioStreamInfo(streamInfo.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  streamInfo->SetFormatCode(static_cast<INT>(RovaAudio_Pcm));
  // Multiplied in 64 bits and held to the INT range: 192000 bytes per second give 1536000 bits,
  // and anything above 268435455 bytes per second is reported as the largest INT.
  const std::uint64_t bitrate = std::uint64_t{format->avgBytesPerSec} * 8;
  streamInfo->SetBitrate(bitrate > std::numeric_limits<INT>::max() ? std::numeric_limits<INT>::max()
                                                                   : static_cast<INT>(bitrate));
  audioInfo_ = std::move(info);
  audioStreamInfo_ = std::move(streamInfo);
  return S_OK;
}

// Creates the decoder, sizes the read buffer and decodes frame 0 into a temporary frame, so a
// stream whose codec accepts the format but cannot decode it fails at open instead of at the first
// request.
HRESULT CAviReader::PrepareDecoder() {
  const AviBitmapInfo& format = *parser_->VideoFormat();
  HRESULT hr = S_OK;
  switch (videoStreamInfo_->GetFormatCode()) {
    case RovaVideo_Uncompressed:
      hr = CreateAviUncompressDecoder(decoder_.ReleaseAndGetAddressOf(), format, videoInfo_.Get(), log_.Get());
      break;
    case RovaVideo_MotionJpeg:
      hr = CreateAviMFMJPGDecoder(decoder_.ReleaseAndGetAddressOf(), videoInfo_.Get(), log_.Get());
      break;
    default:
      hr = CreateAviVfwDecoder(decoder_.ReleaseAndGetAddressOf(), format, videoInfo_.Get(), log_.Get());
  }
  // Callers can tell an unsupported codec from other trouble; the remaining creation failures are
  // folded into E_FAIL.
  if (FAILED(hr)) return hr == ROVA_E_NOT_SUPPORTED ? hr : E_FAIL;
  // No frame is larger than the file that holds it.
  const std::int64_t pictureBytes =
      std::int64_t{videoInfo_->GetWidth()} * videoInfo_->GetHeight() * 4 + kReadBufferMargin;
  // Has to precede the test decode, which reads into this buffer. For 1920 by 1080 the picture
  // bound is 8294400 + 8192 = 8302592 bytes, or the file's size if that is smaller.
  readBuffer_.assign(static_cast<std::size_t>(std::min(pictureBytes, std::max<INT64>(parser_->FileSize(), 0))), 0);
  platform::ComPtr<IRovaVideoFrame> frame;
  hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), videoInfo_.Get(), log_.Get());
  // A FourCC of 0 asks for the one the new decoder has just put into the video format.
  if (SUCCEEDED(hr)) hr = DeliverFrame(0, 0, frame.Get());
  if (FAILED(hr)) {
    log_.Error(L"CAviParser()::PrepareDecoder() test decode failed. proper codec couldn't be found");
    readBuffer_.clear();
  }
  return hr;
}

// Lets the frame's own header override the field order and aspect taken from the container. The
// result says whether a header was found, even if its aspect was unusable.
bool CAviReader::ApplyFrameInfoHeader(std::span<const BYTE> frame) {
  const auto header = ParseAviFrameInfo(frame);
  if (!header) return false;
  videoInfo_->SetFieldOrder(header->fieldOrder);
  const DisplayAspect ratio = DisplayAspectFromPixelAspect(videoInfo_->GetWidth(), videoInfo_->GetHeight(),
                                                           header->pixelAspectX, header->pixelAspectY);
  if (ratio.Known())
    // As at the open, a refused ratio leaves the record's own.
    (void)videoInfo_->SetDisplayAspectRatio(RovaMakePair(static_cast<UINT>(ratio.x), static_cast<UINT>(ratio.y)));
  return true;
}

// Dropping the parser is what makes later picture and audio reads fail, since they test for it.
// Clearing the buffer alone would keep its capacity, so shrink_to_fit asks for the memory back.
void CAviReader::CloseFile() {
  parser_.reset();
  readBuffer_.clear();
  readBuffer_.shrink_to_fit();
}

HRESULT CAviReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  format->video = videoStreamInfo_ ? static_cast<UINT>(videoStreamInfo_->GetFormatCode()) : RovaVideo_None;
  format->audio = audioStreamInfo_ ? static_cast<UINT>(audioStreamInfo_->GetFormatCode()) : RovaAudio_None;
  format->container = RovaContainer_Avi;
  return S_OK;
}

HRESULT CAviReader::GetTotalFrames(INT* frames) noexcept try {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  if (!parser_ || !parser_->VideoStreamHeader()) return E_FAIL;
  const DWORD length = parser_->VideoStreamHeader()->length;
  *frames = length > static_cast<DWORD>(std::numeric_limits<INT>::max()) ? std::numeric_limits<INT>::max()
                                                                         : static_cast<INT>(length);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviReader::GetAudioLength(INT64* sampleFrames) noexcept try {
  if (!sampleFrames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  // Without audio the caller's value is left untouched, and S_FALSE is the sign of that.
  if (!parser_ || !parser_->AudioStreamHeader() || !audioInfo_) return S_FALSE;
  *sampleFrames = parser_->AudioStreamHeader()->length;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAviReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    // Held through the whole decode, because another call would overwrite the read buffer the
    // decoder is reading from.
    CAutoLock hold(&lock_);
    if (!videoInfo_ || !parser_) return E_FAIL;
    return DeliverFrame(frame, fourCC, destination);
  });
}

// Clears the frame's time code first, so a failed delivery cannot leave the one of an earlier
// picture, and stores the new one after the picture has arrived. DeliverPicture supplies the
// planes to the callback, which decodes straight into them.
HRESULT CAviReader::DeliverFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination) {
  const INT kind = destination->GetMemoryKind();
  if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;
  // A frame refuses only a null time code.
  (void)destination->SetTimeCode(&kNoTimeCode);
  RovaTimeCode timeCode = kNoTimeCode;
  // The callback can report just 0 or 1, so the decoder's HRESULT is kept here. It starts as a
  // failure: if delivery fails before the callback runs, the caller gets E_FAIL, and delivery's
  // own error is returned when the decode itself succeeded.
  HRESULT decoded = E_FAIL;
  const HRESULT hr = DeliverPicture(videoInfo_.Get(), fourCC != 0 ? fourCC : videoInfo_->GetFourCC(), destination,
                                    [&](platform::codecsdk::McFrameDescriptor& planes) -> std::uint32_t {
                                      decoded = DecodeFrame(frame, planes, &timeCode);
                                      return SUCCEEDED(decoded) ? 0 : 1;
                                    });
  if (FAILED(hr)) return FAILED(decoded) ? decoded : hr;
  (void)destination->SetTimeCode(&timeCode);
  return S_OK;
}

HRESULT CAviReader::DecodeFrame(INT frame, const platform::codecsdk::McFrameDescriptor& destination,
                                RovaTimeCode* timeCode) {
  INT bytes = 0;
  const HRESULT hr = parser_->ReadVideoFrame(frame, readBuffer_.data(), static_cast<INT>(readBuffer_.size()), &bytes);
  if (FAILED(hr)) {
    log_.Error(L"CAviParser()::GetVideoBuffer() failed : %08x", static_cast<UINT>(hr));
    return hr;
  }
  const std::span<const BYTE> stored(readBuffer_.data(), static_cast<std::size_t>(bytes));
  // Tried on the frames of any codec, unlike the read at open. A header without a time code leaves
  // the caller's "none" record as it is, and the header stays in the bytes passed to the decoder.
  if (const auto header = ParseAviFrameInfo(stored)) {
    const UINT64 rate = videoInfo_->GetFrameRate();
    (void)DecodeSmpteTimeCode(header->timeCode, static_cast<UINT>(RovaPairFirst(rate)),
                              static_cast<UINT>(RovaPairSecond(rate)), timeCode);
  }
  if (!decoder_) return ROVA_E_NOT_SUPPORTED;
  return decoder_->Decode(readBuffer_.data(), bytes, destination);
}

HRESULT CAviReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (delivered) *delivered = 0;
    if (!audioInfo_ || !parser_) return E_FAIL;
    if (count < 0 || position < 0) return E_INVALIDARG;
    if (!buffer && count > 0) return E_POINTER;
    const INT blockAlign = audioInfo_->GetBlockAlign();
    // Clearing the whole request first makes whatever the parser does not fill silence. With a
    // block align of 4, a count of 1024 clears 4096 bytes, so the buffer must hold count whole
    // blocks.
    if (count > 0) std::memset(buffer, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(blockAlign));
    INT read = 0;
    const HRESULT hr = parser_->ReadAudioSamples(position, buffer, count, &read);
    if (delivered) *delivered = read;
    // Applied to the blocks that were read; the silent rest needs no mapping.
    if (SUCCEEDED(hr) && read > 0) ApplyChannelMap(channelMap_.Get(), buffer, read, log_);
    // A read that cannot be served is silence, never a failure; whole or
    // not, the count tells the caller how much was.
    return S_FALSE;
  });
}

// Has no state to switch: IsActive reports 1 whatever is passed here.
HRESULT CAviReader::Activate(INT) noexcept { return S_OK; }
