/*
 * Decodes a compressed stream through an AMF component and returns each decoded surface as planes
 * in host memory. CreateInstance turns away a known format that has no component, OpenDecoder
 * parses the codec configuration, and InitAmf then builds the helper, the context and the
 * component, each from the one before. SendPacket parks a packet in held_ and ResendHeldData
 * submits it, while TakePicture collects output. The two directions share pictureSinceRefusal_,
 * which tells a decoder that is merely full from one that makes no progress. Planes handed out
 * point into surface_, so they last only as long as it does.
 */
#include "RovaReader/hardwaredecoders/CVCEDecoder.h"

#include <cstring>

#include "RovaFileReader.h"
#include "RovaReader/videoformat/ParameterSets.h"

namespace hw = platform::hw;

// Called twice for a stream: by CreateInstance to refuse early and by InitAmf to get the name and
// surface format. On false, choice is left untouched.
bool ChooseAmfComponent(UINT formatCode, INT profile, AmfComponentChoice* choice) {
  switch (formatCode) {
    case 0x10000001:
      *choice = {L"AMFVideoDecoderUVD_MPEG2", hw::kAmfSurfaceNV12};
      return true;
    // Only profile 2, Main 10, gets the 10-bit component and P010 surfaces. Every other value,
    // including the 0 that CreateInstance passes when there is no format, gets the NV12 one.
    case 0x10000015:
      *choice = profile == 2 ? AmfComponentChoice{L"AMFVideoDecoderHW_H265_MAIN10", hw::kAmfSurfaceP010}
                             : AmfComponentChoice{L"AMFVideoDecoderHW_H265_HEVC", hw::kAmfSurfaceNV12};
      return true;
    case 0x10000018:
      *choice = {L"AMFVideoDecoderHW_AV1", hw::kAmfSurfaceNV12};
      return true;
    case 0x10000002:
      *choice = {L"AMFVideoDecoderUVD_H264_AVC", hw::kAmfSurfaceNV12};
      return true;
    default:
      // VP8, VP9 and the rest have no component here; handing them to the
      // H.264 one would only fail later, on the first picture.
      return false;
  }
}

HRESULT CVCEDecoder::CreateInstance(IMCLLVideoDecoder** out, UINT formatCode,
                                    const platform::codecsdk::McVideoFormat* format, const BYTE* configuration,
                                    INT configurationLength, UINT, ID3D11Device* device, IMCLLDemuxerCallback* source,
                                    IRovaLogger* logger) {
  AmfComponentChoice choice{};
  // Refusing here reports an unsupported format before a decoder object exists. Without a format
  // the check is skipped, and InitAmf makes the choice from the stored code and profile.
  if (format && !ChooseAmfComponent(formatCode, format->profile, &choice)) {
    const CRovaLog log(logger);
    log.Info(L"CVCEDecoder::CreateInstance()");
    log.Error(L"no AMF decoder for format 0x%08x", formatCode);
    return ROVA_E_NOT_SUPPORTED;
  }
  std::vector<BYTE> bytes;
  // The decoder gets its own copy, so the caller's bytes need not outlive this call. A null
  // pointer or a length of 0 or less gives an empty vector, which later skips both the parsing and
  // the ExtraData property.
  if (configuration && configurationLength > 0) bytes.assign(configuration, configuration + configurationLength);
  return CreateSoftwareVideoDecoder<CVCEDecoder>(out, format, source, logger, L"CVCEDecoder", formatCode,
                                                 format ? INT{format->profile} : 0, bytes, device);
}

CVCEDecoder::CVCEDecoder(UINT formatCode, INT profile, std::vector<BYTE> configuration, ID3D11Device* device,
                         IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CSoftwareVideoDecoderBase(L"CVCEDecoder", L"VCE DecodeThread", static_cast<INT>(formatCode), source, logger),
      formatCode_(formatCode),
      profile_(profile),
      configuration_(std::move(configuration)),
      device_(device) {}

// The thread has to end here and not in the base class: it calls this class's overrides and uses
// its members, which are gone by the time the base destructor runs.
CVCEDecoder::~CVCEDecoder() {
  StopDecodeThread();
  Uninit();
}

// Releases in the reverse order of InitAmf: surface and packet buffer first, then the component,
// the context, and last the helper through which both were created. The null checks let it run
// after an InitAmf that stopped halfway.
void CVCEDecoder::Uninit() {
  surface_.reset();
  held_.reset();
  if (component_) component_->Terminate();
  component_.reset();
  if (context_) context_->Terminate();
  context_.reset();
  helper_.reset();
}

// The parameter sets are parsed into videoInfo_ before InitAmf, which takes the frame size from
// there for its range check and for Init. For other formats, or without a configuration, the size
// already in videoInfo_ is used.
HRESULT CVCEDecoder::OpenDecoder() {
  if (!configuration_.empty()) {
    const auto length = static_cast<INT>(configuration_.size());
    if (formatCode_ == 0x10000002) ParseH264ParameterSets(log_.Get(), configuration_.data(), length, videoInfo_.Get());
    if (formatCode_ == 0x10000015) ParseHevcParameterSets(log_.Get(), configuration_.data(), length, videoInfo_.Get());
  }
  return InitAmf();
}

// A failure returns at once and leaves what was built so far in the members, for Uninit to
// release. HasDecoder looks at component_ alone, so it can be true even though a later step here
// failed.
HRESULT CVCEDecoder::InitAmf() {
  log_.Info(L"InitAmf()");
  helper_ = std::make_unique<CAMFFactoryHelper>(log_.Get());
  if (helper_->AMFInit() != 0) {
    log_.Error(L"AMF Failed to initialize");
    return E_FAIL;
  }
  if (helper_->Factory()->CreateContext(&context_) != hw::kAmfOk || !context_) {
    log_.Error(L"CreateContext() failed");
    return E_FAIL;
  }
  if (context_->InitDX11(device_.Get()) != hw::kAmfOk) {
    log_.Error(L"InitDX11(nullptr)");
    return E_FAIL;
  }
  if (component_) return S_FALSE;
  AmfComponentChoice choice{};
  if (!ChooseAmfComponent(formatCode_, profile_, &choice)) return ROVA_E_NOT_SUPPORTED;
  if (helper_->Factory()->CreateComponent(*context_, choice.name, &component_) != hw::kAmfOk || !component_) {
    log_.Error(L"CreateComponent(%s) failed", choice.name);
    return E_FAIL;
  }
  std::unique_ptr<hw::AmfCaps> caps;
  hw::AmfResult result = component_->GetCaps(&caps);
  if (result != hw::kAmfOk || !caps) {
    log_.Error(L"GetCaps() failed : %d", result);
    return E_FAIL;
  }
  hw::AmfSizeRange width{};
  hw::AmfSizeRange height{};
  if ((result = caps->GetInputCaps(&width, &height)) != hw::kAmfOk) {
    log_.Error(L"GetInputCaps() failed : %d", result);
    return E_FAIL;
  }
  log_.Info(L"decoder support frame size. W : %d - %d, H : %d - %d", width.minimum, width.maximum, height.minimum,
            height.maximum);
  const INT videoWidth = videoInfo_->GetWidth();
  const INT videoHeight = videoInfo_->GetHeight();
  // Both ends of each range are allowed. With a reported width of 64 to 4096, for example, 4096
  // passes and 4098 is refused, before Init is tried with it.
  if (videoWidth < width.minimum || videoWidth > width.maximum || videoHeight < height.minimum ||
      videoHeight > height.maximum) {
    log_.Error(L"not supported frame size. actual size is (%d, %d)", videoWidth, videoHeight);
    return E_FAIL;
  }
  // Properties that shape the decoder, this one and ExtraData, are set before Init, which builds
  // the decoder from them.
  component_->SetProperty(L"SurfacePoolSize", std::int64_t{16});
  if (!configuration_.empty()) {
    std::shared_ptr<hw::AmfBuffer> extra;
    if (context_->AllocBuffer(hw::kAmfMemoryHost, configuration_.size(), &extra) == hw::kAmfOk && extra) {
      std::memcpy(extra->Native(), configuration_.data(), configuration_.size());
      component_->SetProperty(L"ExtraData", extra);
    } else {
      // Not fatal: Init still runs, only without the configuration.
      log_.Warn(L"the codec configuration could not be handed to the decoder");
    }
  }
  if ((result = component_->Init(choice.format, videoWidth, videoHeight)) != hw::kAmfOk) {
    log_.Error(L"decoder->Init() failed : %d", result);
    return E_FAIL;
  }
  return S_OK;
}

// Size 0 marks the end of the stream: Drain makes the component give out the pictures it still
// holds, after which TakePicture sees the end. Any other packet is copied into an AMF buffer,
// because it may be submitted again after this call has returned.
HRESULT CVCEDecoder::SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) {
  if (size == 0) {
    component_->Drain();
    return S_OK;
  }
  std::shared_ptr<hw::AmfBuffer> buffer;
  const hw::AmfResult allocated = context_->AllocBuffer(hw::kAmfMemoryHost, size, &buffer);
  // The packet is dropped with a warning and S_OK is returned, so decoding goes on with the next
  // one. held_ is not set, so nothing is sent again.
  if (allocated != hw::kAmfOk || !buffer) {
    log_.Warn(L"m_pAmfContext->AllocBuffer() failed : %d", allocated);
    return S_OK;
  }
  std::memcpy(buffer->Native(), data, size);
  buffer->SetPts(time);
  held_ = std::move(buffer);
  // A new packet starts with the flag set, so its first refusal is always tolerated.
  pictureSinceRefusal_ = true;
  return ResendHeldData();
}

// Submits the held packet. A full decoder keeps it, to be sent again once
// its pictures were taken; a full decoder that gave no picture since the
// last refusal fails the request.
HRESULT CVCEDecoder::ResendHeldData() {
  const hw::AmfResult result = component_->SubmitInput(held_);
  // Traced for one packet: the first refusal clears the flag and returns S_OK with held_ kept. If
  // TakePicture then gets a surface, the flag is set again and another refusal is tolerated; if
  // not, the second refusal returns E_FAIL, which keeps the packet from being offered forever.
  if (result == hw::kAmfInputFull || result == hw::kAmfDecoderNoFreeSurfaces) {
    if (!pictureSinceRefusal_) return E_FAIL;
    pictureSinceRefusal_ = false;
    return S_OK;
  }
  // Any other error costs just this packet: it is released like an accepted one, and
  // HoldsUnsentData turns false.
  if (result != hw::kAmfOk) log_.Warn(L"m_pAmfDecoder->SubmitInput() failed : %d", result);
  held_.reset();
  return S_OK;
}

// Returns S_OK with a picture, S_FALSE when none is ready yet, and the end-of-stream code once a
// drained component has run empty.
HRESULT CVCEDecoder::TakePicture(SoftwarePicture* picture) {
  std::unique_ptr<hw::AmfSurface> output;
  const hw::AmfResult result = component_->QueryOutput(&output);
  if (result == hw::kAmfEof) return ROVA_E_END_OF_STREAM;
  if (result != hw::kAmfOk || !output) return S_FALSE;
  // Set before the checks below, since the surface has left the component and made room there even
  // if the picture then fails.
  pictureSinceRefusal_ = true;
  const hw::AmfSurfaceFormat format = output->Format();
  if (format != hw::kAmfSurfaceNV12 && format != hw::kAmfSurfaceP010) return E_FAIL;
  // Until the conversion succeeds the planes are GPU memory: the picture
  // fails rather than be read from there.
  const hw::AmfResult converted = output->Convert(hw::kAmfMemoryHost);
  if (converted != hw::kAmfOk) {
    log_.Warn(L"pDecodedData->Convert() failed : %d", converted);
    return E_FAIL;
  }
  const hw::AmfPlane luma = output->Plane(0);
  const hw::AmfPlane chroma = output->Plane(1);
  const bool wide = format == hw::kAmfSurfaceP010;
  picture->sourceFourCC = RovaFourCC(wide ? "P010" : "NV12");
  picture->infoFourCC = picture->sourceFourCC;
  picture->colourFormat = 1;
  picture->bitDepth = wide ? 10 : 8;
  // The size comes from the stream's format, but the strides come from the planes, because the
  // rows of a surface may be padded beyond the picture's width.
  picture->width = videoInfo_->GetWidth();
  picture->height = videoInfo_->GetHeight();
  picture->plane[0] = luma.data;
  picture->plane[1] = chroma.data;
  picture->stride[0] = luma.horizontalPitch;
  picture->stride[1] = chroma.horizontalPitch;
  // Colour and range are optional. Where the format has none, the values already in picture stay.
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(videoInfo_->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    picture->primaries = colour->GetColorPrimaries();
    picture->transfer = colour->GetTransferCharacteristics();
    picture->matrix = colour->GetMatrixCoefficients();
  }
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(videoInfo_->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) {
    picture->fullRange = range->GetRange() == 1;
  }
  picture->time = output->Pts();
  // Keeps the surface alive for the plane pointers taken above. ReleasePicture, a flush or the
  // next picture ends their validity.
  surface_ = std::move(output);
  return S_OK;
}

// The held packet and the current surface belong to the position before the flush, so they go
// first. ReInit then readies the component again at the stream's size; a failure is only logged,
// as there is no result to return.
void CVCEDecoder::FlushDecoder() {
  held_.reset();
  surface_.reset();
  component_->Flush();
  const hw::AmfResult result = component_->ReInit(videoInfo_->GetWidth(), videoInfo_->GetHeight());
  if (result != hw::kAmfOk) log_.Warn(L"m_pAmfDecoder->ReInit() failed : %d", result);
}
