/*
 * Feeds pictures and PCM buffers to the Windows Media writer, which does the compressing. For each
 * stream, Configure adds a stream to the writer's profile; once the writer has that profile,
 * SetInputProps describes the uncompressed input and notes its number; after that each frame or
 * buffer becomes a command that fills one sample and writes it while its sender waits. ResetWriter
 * repeats the configuring on a new writer with the kept parameters. Both classes borrow the
 * command invoker and the receiver of written times as raw pointers, so these must outlive the
 * encoders' use.
 */
#include "TeskEncEngine/wmencoder/CWmvStreamEncoders.h"

#include <cstring>

#include "RovaD3D11TextureVideoFrame.h"
#include "RovaVideoFrame.h"
#include "TeskEncEngine/wmencoder/CWmvCommand.h"
#include "TeskEncEngine/wmencoder/WmvPictureCopy.h"
#include "TeskEncEngine/wmencoder/WmvStreamFormats.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

using namespace platform::wmf;

namespace {

constexpr INT64 kTicksPerSecond = 27000000;
// In units of 100 ns, thus 3 seconds.
constexpr REFERENCE_TIME kKeyFrameSpacing = 30000000;

// Turns 27 MHz ticks into the writer's 100 ns units, multiplying first so that the division loses
// less than one unit: 900900 ticks give 333666. A negative time becomes 0, because the unsigned
// result would otherwise be a huge one.
QWORD SampleTime(INT64 time) { return static_cast<QWORD>(time < 0 ? 0 : time * 10000000 / kTicksPerSecond); }

// Names for the log line. The same numbers steer the code: Configure sets 2 when deinterlacing,
// and CarriesContentType tests for 0 and 2.
const wchar_t* FieldOrderName(INT fieldOrder) {
  switch (fieldOrder) {
    case 0:
      return L"TFF";
    case 1:
      return L"BFF";
    case 2:
      return L"Progressive";
    default:
      return L"unknown";
  }
}

}  // namespace

CWmvVideoEncoder::CWmvVideoEncoder(ITeskLogger* logger, CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                   IRovaVideoInfo* format)
    : log_(logger), invoker_(invoker), written_(written), format_(format) {}

// The converter is null when Configure failed before it was made.
CWmvVideoEncoder::~CWmvVideoEncoder() {
  if (converter_) platform::codecsdk::UCC_Destroy(converter_);
}

// The caller's pointer is replaced after Configure succeeded, so on a failure it keeps what it
// held. The profile must exist already, since configuring adds a stream to it.
HRESULT CWmvVideoEncoder::CreateInstance(platform::ComPtr<CWmvVideoEncoder>& out, ITeskLogger* logger,
                                         CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                         const WmvWriterSet& writer, IRovaVideoInfo* format,
                                         const TeskWmvEncodeParam& param) {
  if (!format || !writer.profile) return TESK_E_INVALID_PARAMETER;
  platform::ComPtr<CWmvVideoEncoder> encoder(new (std::nothrow) CWmvVideoEncoder(logger, invoker, written, format));
  if (!encoder) return E_OUTOFMEMORY;
  encoder->writer_ = writer;
  if (const HRESULT configured = encoder->Configure(param); FAILED(configured)) return configured;
  out = std::move(encoder);
  return S_OK;
}

// Asked in three places that must agree: Configure declares the content type extension,
// SetInputProps makes the matching input setting and WriteFrame attaches the byte to each sample.
// It reads fieldOrder_, so Configure has to set that first.
bool CWmvVideoEncoder::CarriesContentType() const { return param_.bUseWVC1 && (fieldOrder_ == 0 || fieldOrder_ == 2); }

// Runs at creation and again for each new writer. It must finish before the profile is given to
// the writer, whose inputs come from the streams added here.
HRESULT CWmvVideoEncoder::Configure(const TeskWmvEncodeParam& param) {
  log_.Info(L"SetWmvEncodeParam()");
  param_ = param;
  const INT width = format_->GetWidth();
  const INT height = format_->GetHeight();
  // With deinterlacing on, the stream counts as progressive whatever the source's own field order
  // is.
  fieldOrder_ = param.bDeinterlace ? 2 : format_->GetFieldOrder();
  const UINT64 display = format_->GetDisplayAspectRatio();
  const auto [aspectX, aspectY] =
      WmvPixelAspectRatio(static_cast<UINT>(width), static_cast<UINT>(height),
                          static_cast<UINT>(RovaPairFirst(display)), static_cast<UINT>(RovaPairSecond(display)));
  aspect_[0] = aspectX;
  aspect_[1] = aspectY;
  const UINT64 rate = format_->GetFrameRate();
  input_ =
      WmvInputVideoInfo(width, height, static_cast<UINT>(RovaPairFirst(rate)), static_cast<UINT>(RovaPairSecond(rate)));

  std::unique_ptr<WmProfileManager> manager;
  if (FAILED(WMCreateProfileManager(manager))) {
    log_.Error(L"WMCreateProfileManager() error");
    return TESK_E_WM_VIDEO_CODEC;
  }
  WmStreamConfig config;
  // The chosen codec format serves as a template; size, rate, quality and key frame spacing are
  // filled in below.
  if (const HRESULT chosen = ChooseWmvVideoFormat(*manager, param.bUseWVC1 != 0, log_.Get(), &config); FAILED(chosen))
    return chosen;
  // A reference into config, so the assignments below change the very media type that AddStream
  // receives.
  VIDEOINFOHEADER& coded = *config.mediaType.videoInfo;
  coded.rcSource = input_.rcSource;
  coded.rcTarget = input_.rcTarget;
  coded.bmiHeader.biWidth = width;
  coded.bmiHeader.biHeight = height;
  coded.AvgTimePerFrame = input_.AvgTimePerFrame;
  coded.dwBitRate = static_cast<DWORD>(WmvVideoBitrate(param.Bitrate, height));
  config.quality = WmvQualityOfEncodeQuality(param.EncodeQuality);
  config.maxKeyFrameSpacing = kKeyFrameSpacing;

  // A new stream is asked for just to get its number; the configuration that is added is the one
  // built from the codec's format.
  WmStreamConfig numbered;
  if (const HRESULT made = writer_.profile->CreateNewStream(WMMEDIATYPE_Video, &numbered); FAILED(made)) return made;
  config.streamNumber = numbered.streamNumber;
  config.streamName = L"Video Stream";
  config.connectionName = L"Video";
  config.bitrate = coded.dwBitRate;
  // With both maxima at zero the stream has no peak limit, and the quality value decides how many
  // bits are spent.
  if (param.bUseQualityBasedVBR) {
    config.properties[L"_VBRENABLED"] = 1;
    config.properties[L"_VBRQUALITY"] = WmvVbrQuality(param.VBRQuality);
    config.properties[L"_RMAX"] = 0;
    config.properties[L"_BMAX"] = 0;
  }
  // The sizes in bytes of the extra data each sample will carry. They have to match what
  // WriteFrame attaches: two bytes of pixel aspect ratio and, where it applies, one of content
  // type.
  config.dataUnitExtensions[WM_SampleExtensionGUID_PixelAspectRatio] = 2;
  if (CarriesContentType()) config.dataUnitExtensions[WM_SampleExtensionGUID_ContentType] = 1;
  if (const HRESULT added = writer_.profile->AddStream(config); FAILED(added)) {
    log_.Error(L"m_pWMProfile->AddStream() error");
    return added;
  }
  // The field order shown is the source's, so an interlaced source that gets deinterlaced is still
  // logged as TFF or BFF. A frame rate with a zero denominator prints as 0.00 instead of dividing
  // by it.
  log_.Info(L"video info - format %s, width %d, height %d, field order %s, dar(%d, %d), frame rate %.02f, bitrate %d",
            param.bUseWVC1 ? L"WVC1" : L"WMV3", width, height, FieldOrderName(format_->GetFieldOrder()),
            RovaPairFirst(display), RovaPairSecond(display),
            RovaPairSecond(rate) ? static_cast<double>(RovaPairFirst(rate)) / RovaPairSecond(rate) : 0.0,
            static_cast<INT>(coded.dwBitRate));

  // A split comes through here again and keeps the converter it has; making another would lose the
  // first one undestroyed.
  if (!converter_) converter_ = platform::codecsdk::UCC_Create(nullptr);
  if (!converter_) {
    log_.Error(L"UCC_Create error");
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  return S_OK;
}

HRESULT CWmvVideoEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  format_.CopyTo(out);
  return S_OK;
}

// Has to run between setting the profile and BeginWriting. The pictures are announced as I420, the
// layout in which the samples are then handed over.
HRESULT CWmvVideoEncoder::SetInputProps(DWORD input, WmWriter& writer) {
  WM_MEDIA_TYPE type{};
  type.majortype = WMMEDIATYPE_Video;
  type.subtype = WMMEDIASUBTYPE_I420;
  type.formattype = WMFORMAT_VideoInfo;
  type.videoInfo = input_;
  if (const HRESULT set = writer.SetInputProps(input, type); FAILED(set)) return set;
  // Noted once the writer accepted the format; WriteFrame sends its samples to this input.
  inputNumber_ = input;
  if (param_.bDeinterlace) {
    const DWORD mode = 1;
    if (const HRESULT set = writer.SetInputSetting(input, L"DeinterlaceMode", WMT_TYPE_DWORD,
                                                   reinterpret_cast<const BYTE*>(&mode), sizeof mode);
        FAILED(set))
      return set;
  }
  if (CarriesContentType()) {
    const BOOL interlaced = TRUE;
    return writer.SetInputSetting(input, L"InterlacedCoding", WMT_TYPE_BOOL, reinterpret_cast<const BYTE*>(&interlaced),
                                  sizeof interlaced);
  }
  return S_OK;
}

// The new profile has no streams yet, so the whole configuration is repeated. The input number
// stays that of the old writer until SetInputProps runs for the new one.
HRESULT CWmvVideoEncoder::ResetWriter(const WmvWriterSet& writer) {
  writer_ = writer;
  return Configure(param_);
}

// Needs a texture the CPU can map. E_FAIL when the frame is no D3D11 texture frame or yields no
// texture, device or context.
HRESULT CWmvVideoEncoder::CopyTexture(IRovaVideoFrame* frame, BYTE* destination) {
  const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
  if (!texture) return E_FAIL;
  platform::ComPtr<ID3D11Texture2D> image;
  platform::ComPtr<ID3D11Device> device;
  if (FAILED(texture->GetTexture(image.ReleaseAndGetAddressOf())) ||
      FAILED(texture->GetDevice(device.ReleaseAndGetAddressOf())) || !image || !device)
    return E_FAIL;
  platform::ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  if (!context) return E_FAIL;
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (const HRESULT mapping = context->Map(image.Get(), 0, D3D11_MAP_WRITE, 0, &mapped); FAILED(mapping))
    return mapping;
  // The row pitch is passed along because a mapped row can be longer than the picture is wide. The
  // result is held back until after Unmap, so a failed copy does not leave the texture mapped.
  const HRESULT copied =
      CopyVideoFrameToSampleBuffer(converter_, log_.Get(), format_.Get(), static_cast<const BYTE*>(mapped.pData),
                                   static_cast<INT>(mapped.RowPitch), param_, destination);
  context->Unmap(image.Get(), 0);
  return copied;
}

// Kind 1 is a D3D11 texture and kind 0 is system memory; another kind gives E_FAIL. For system
// memory the copy gets the start of the buffer and the pitch of its first plane.
HRESULT CWmvVideoEncoder::CopyPicture(IRovaVideoFrame* frame, BYTE* destination) {
  if (frame->GetMemoryKind() == 1) return CopyTexture(frame, destination);
  if (frame->GetMemoryKind() != 0) return E_FAIL;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  if (!memory) return E_FAIL;
  INT planeWidth = 0;
  INT pitch = 0;
  INT planeHeight = 0;
  if (FAILED(memory->GetPlaneLayout(0, &planeWidth, &pitch, &planeHeight))) return E_FAIL;
  return CopyVideoFrameToSampleBuffer(converter_, log_.Get(), format_.Get(), memory->GetBufferPointer(), pitch, param_,
                                      destination);
}

// Runs on the command thread. Each step is taken if the ones before it succeeded, so a failure
// falls through to the single exit below; the step's own code goes to the log, and the caller gets
// TESK_E_FRAME_NOT_SUBMITTED.
HRESULT CWmvVideoEncoder::WriteFrame(INT64 time, IRovaVideoFrame* frame) {
  HRESULT result = frame ? S_OK : E_POINTER;
  std::shared_ptr<NssBuffer> sample;
  if (SUCCEEDED(result) && !writer_.writer) result = E_FAIL;
  if (SUCCEEDED(result)) result = writer_.writer->AllocateSample(input_.bmiHeader.biSizeImage, &sample);
  BYTE* bytes = nullptr;
  if (SUCCEEDED(result)) result = sample->GetBuffer(&bytes);
  if (SUCCEEDED(result)) {
    result = CopyPicture(frame, bytes);
    if (FAILED(result))
      log_.Error(L"CWmvVideoEncoder::CopyVideoFrameToSampleBuffer() failed %08x", static_cast<UINT>(result));
  }
  if (SUCCEEDED(result)) {
    sample->SetProperty(WM_SampleExtensionGUID_PixelAspectRatio, {aspect_[0], aspect_[1]});
    if (CarriesContentType()) sample->SetProperty(WM_SampleExtensionGUID_ContentType, {BYTE{192}});
    result = writer_.writer->WriteSample(inputNumber_, SampleTime(time), 0, *sample);
  }
  if (FAILED(result)) {
    log_.Error(L"CWmvVideoEncoder::SetVideoFrame() failed %08x", static_cast<UINT>(result));
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  // Told after the writer took the sample, so a refused frame does not lengthen the reported
  // duration. The receiver gets the time in the caller's ticks, the writer the converted one.
  if (written_) written_->VideoWritten(time);
  return S_OK;
}

// The frame is borrowed without a reference of its own: the call returns after WriteFrame has
// copied the picture into the sample. An exception becomes an HRESULT, as none may leave a
// noexcept method.
HRESULT CWmvVideoEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  return SubmitWmvCommand(*invoker_, [this, time, frame] { return WriteFrame(time, frame); });
} catch (...) {
  return platform::ResultOfCurrentException();
}

CWmvAudioEncoder::CWmvAudioEncoder(ITeskLogger* logger, CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                   IRovaAudioInfo* format)
    : log_(logger), invoker_(invoker), written_(written), format_(format) {}

// Follows the video side: the profile must exist, and the caller's pointer is replaced once the
// stream has been added.
HRESULT CWmvAudioEncoder::CreateInstance(platform::ComPtr<CWmvAudioEncoder>& out, ITeskLogger* logger,
                                         CWmvCommandInvoker* invoker, WmvUnitWritten* written,
                                         const WmvWriterSet& writer, IRovaAudioInfo* format,
                                         const TeskWmaEncodeParam& param) {
  if (!format || !writer.profile) return TESK_E_INVALID_PARAMETER;
  platform::ComPtr<CWmvAudioEncoder> encoder(new (std::nothrow) CWmvAudioEncoder(logger, invoker, written, format));
  if (!encoder) return E_OUTOFMEMORY;
  encoder->writer_ = writer;
  if (const HRESULT configured = encoder->Configure(param); FAILED(configured)) return configured;
  out = std::move(encoder);
  return S_OK;
}

HRESULT CWmvAudioEncoder::Configure(const TeskWmaEncodeParam& param) {
  log_.Info(L"SetWmaEncodeParam()");
  param_ = param;
  input_ = WAVEFORMATEX{};
  input_.wFormatTag = 1;
  input_.nChannels = static_cast<WORD>(format_->GetChannels());
  input_.nSamplesPerSec = static_cast<DWORD>(format_->GetSamplesPerSec());
  input_.wBitsPerSample = static_cast<WORD>(format_->GetBitsPerSample());
  // The bytes of one sample across all channels, from which the byte rate follows: 16 bits and 2
  // channels give 4, and at 48000 Hz that makes 192000 bytes a second.
  input_.nBlockAlign = static_cast<WORD>(input_.wBitsPerSample * input_.nChannels / 8);
  input_.nAvgBytesPerSec = input_.nBlockAlign * input_.nSamplesPerSec;

  std::unique_ptr<WmProfileManager> manager;
  if (FAILED(WMCreateProfileManager(manager))) {
    log_.Error(L"WMCreateProfileManager() error");
    return TESK_E_WM_AUDIO_CODEC;
  }
  WmStreamConfig config;
  // The choice depends on the PCM format, so input_ has to be complete by now.
  if (const HRESULT chosen = ChooseWmaFormat(*manager, input_, param.Bitrate, &config); FAILED(chosen)) {
    log_.Error(L"WindowMedia audio codec not installed");
    return chosen;
  }
  WmStreamConfig numbered;
  if (const HRESULT made = writer_.profile->CreateNewStream(WMMEDIATYPE_Audio, &numbered); FAILED(made)) return made;
  config.streamNumber = numbered.streamNumber;
  config.streamName = L"Audio Stream";
  config.connectionName = L"Audio";
  // The header counts bytes and the profile bits: 16000 bytes a second become 128000. This is the
  // rate of the chosen codec format, which need not equal the one asked for.
  config.bitrate = config.mediaType.waveFormat->nAvgBytesPerSec * 8;
  if (const HRESULT added = writer_.profile->AddStream(config); FAILED(added)) {
    log_.Error(L"m_pWMProfile->AddStream() error");
    return added;
  }
  log_.Info(L"audio info - channel %d, samples per sec %d, bits per samples %d, bitrate %d",
            static_cast<INT>(input_.nChannels), static_cast<INT>(input_.nSamplesPerSec),
            static_cast<INT>(input_.wBitsPerSample), static_cast<INT>(config.bitrate));
  return S_OK;
}

HRESULT CWmvAudioEncoder::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  format_.CopyTo(out);
  return S_OK;
}

// Nothing is left to open: the stream was added in Configure, and the composite encoder starts the
// writer.
HRESULT CWmvAudioEncoder::Open() noexcept {
  log_.Info(L"CWmvAudioEncoder::Open()");
  return S_OK;
}

// As for video, this belongs between setting the profile and BeginWriting, and the input number is
// noted once the writer accepted the PCM format.
HRESULT CWmvAudioEncoder::SetInputProps(DWORD input, WmWriter& writer) {
  WM_MEDIA_TYPE type{};
  type.majortype = WMMEDIATYPE_Audio;
  type.subtype = WMMEDIASUBTYPE_PCM;
  type.formattype = WMFORMAT_WaveFormatEx;
  type.waveFormat = input_;
  if (const HRESULT set = writer.SetInputProps(input, type); FAILED(set)) return set;
  inputNumber_ = input;
  return S_OK;
}

// The kept parameters add the same audio stream to the new, still empty profile.
HRESULT CWmvAudioEncoder::ResetWriter(const WmvWriterSet& writer) {
  writer_ = writer;
  return Configure(param_);
}

// Null data is accepted when the length is 0 and gives an empty sample; null with a length is
// E_POINTER. A failure at any step is logged with its own code and returned as
// TESK_E_AUDIO_ENCODE.
HRESULT CWmvAudioEncoder::WriteBuffer(INT64 time, const BYTE* data, UINT length) {
  HRESULT result = data || length == 0 ? S_OK : E_POINTER;
  std::shared_ptr<NssBuffer> sample;
  if (SUCCEEDED(result) && !writer_.writer) result = E_FAIL;
  if (SUCCEEDED(result)) result = writer_.writer->AllocateSample(length, &sample);
  BYTE* bytes = nullptr;
  if (SUCCEEDED(result)) result = sample->GetBuffer(&bytes);
  if (SUCCEEDED(result)) {
    // Skipped for an empty buffer, whose pointer may be null: memcpy requires valid pointers even
    // for zero bytes.
    if (length > 0) std::memcpy(bytes, data, length);
    result = sample->SetLength(length);
  }
  if (SUCCEEDED(result)) result = writer_.writer->WriteSample(inputNumber_, SampleTime(time), 0, *sample);
  if (FAILED(result)) {
    log_.Error(L"CWmvAudioEncoder::SetAudioBuffer() failed %08x", static_cast<UINT>(result));
    return TESK_E_AUDIO_ENCODE;
  }
  if (written_) written_->AudioWritten(time);
  return S_OK;
}

// The bytes are in the sample by the time this returns, so the caller may reuse its buffer at
// once.
HRESULT CWmvAudioEncoder::SetAudioBuffer(INT64 time, const BYTE* data, UINT length) noexcept try {
  return SubmitWmvCommand(*invoker_, [this, time, data, length] { return WriteBuffer(time, data, length); });
} catch (...) {
  return platform::ResultOfCurrentException();
}
