#include "platform/hw/NvEncoder.h"

#include <cstring>

#include "platform/hw/EmulatedGpuDriver.h"

namespace platform::hw {

namespace {

// Turns a status other than success into an exception with the call's name and the raw status, so
// the callers need no error paths of their own.
void Check(NVENCSTATUS status, const char* call) {
  if (status != NV_ENC_SUCCESS) throw NVENCException(std::string(call) + " failed", status);
}

}  // namespace

DXGI_FORMAT TextureFormatOf(std::uint32_t bufferFormat) {
  switch (bufferFormat) {
    case kNvEncBufferNv12:
      return DXGI_FORMAT_NV12;
    case kNvEncBufferYuv420_10Bit:
      return DXGI_FORMAT_P010;
    case kNvEncBufferP210:
      return DXGI_FORMAT_Y216;
    default:
      // The constructor reads this answer as an unsupported buffer format, so a new format has to
      // be added here before a session can use it.
      return DXGI_FORMAT_UNKNOWN;
  }
}

NvEncoder::NvEncoder(void* device, int width, int height, int darWidth, int darHeight, int rateNum, int rateDen,
                     std::uint32_t bufferFormat)
    : width_(width),
      height_(height),
      bufferFormat_(bufferFormat),
      darWidth_(darWidth),
      darHeight_(darHeight),
      rateNum_(rateNum),
      rateDen_(rateDen) {
  if (!device) throw NVENCException("no encode device", kNvEncNoEncodeDevice);
  if (TextureFormatOf(bufferFormat) == DXGI_FORMAT_UNKNOWN)
    throw NVENCException("buffer format is not supported", kNvEncInvalidParam);
  if (width <= 0 || height <= 0) throw NVENCException("invalid encode size", kNvEncInvalidParam);
  const NvEncodeEntryPoints entry = CurrentNvEncodeEntryPoints();
  if (!entry.getMaxSupportedVersion || !entry.createInstance)
    throw NVENCException("NVENC runtime is not installed", kNvEncNoEncodeDevice);
  std::uint32_t version = 0;
  Check(entry.getMaxSupportedVersion(&version), "NvEncodeAPIGetMaxSupportedVersion");
  if (version < kNvEncApiVersion13)
    throw NVENCException("current driver version does not support this NvEncodeAPI version", kNvEncInvalidVersion);
  functions_.version = kNvEncFunctionListVer;
  Check(entry.createInstance(&functions_), "NvEncodeAPICreateInstance");
  if (!functions_.nvEncOpenEncodeSessionEx) throw NVENCException("EncodeAPI not found", kNvEncNoEncodeDevice);
  if (!NvEncodeSessionsTakeD3D11Devices())
    throw NVENCException("the NVENC runtime needs a CUDA device for its sessions", kNvEncUnsupportedDevice);
  NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS open{};
  open.version = kNvEncOpenSessionExParamsVer;
  open.deviceType = NV_ENC_DEVICE_TYPE_DIRECTX;
  open.device = device;
  open.apiVersion = kNvEncSessionApiVersion;
  Check(functions_.nvEncOpenEncodeSessionEx(&open, &session_), "nvEncOpenEncodeSessionEx");
  const EmulatedGpuDriver* emulated = ActiveEmulatedGpuDriver();
  pictures_ = emulated ? emulated->nvEncPictureEncoder(session_) : nullptr;
  if (!pictures_) {
    functions_.nvEncDestroyEncoder(session_);
    session_ = nullptr;
    throw NVENCException("the session cannot encode host pictures", kNvEncUnsupportedDevice);
  }
}

// Closes a session that DestroyEncoder has not closed already; the derived part, and with it the
// input ring, is gone by now.
NvEncoder::~NvEncoder() {
  if (session_ && functions_.nvEncDestroyEncoder) functions_.nvEncDestroyEncoder(session_);
}

int NvEncoder::GetCapabilityValue(const GUID& codec, int capability) const {
  if (!session_ || !functions_.nvEncGetEncodeCaps) return 0;
  NV_ENC_CAPS_PARAM parameter{};
  parameter.version = kNvEncCapsParamVer;
  parameter.capsToQuery = static_cast<NV_ENC_CAPS>(capability);
  int value = 0;
  if (functions_.nvEncGetEncodeCaps(session_, codec, &parameter, &value) != NV_ENC_SUCCESS) return 0;
  return value;
}

// Fills in the sizes and rates given to the constructor, replaces the caller's whole config with
// the preset's and then sets the codec's own fields on top. What the config held before is lost,
// so the caller's own settings belong after this call.
void NvEncoder::CreateDefaultEncoderParams(NV_ENC_INITIALIZE_PARAMS* parameters, const GUID& codec,
                                           const GUID& preset) {
  if (!parameters || !parameters->encodeConfig)
    throw NVENCException("invalid initialize parameters", kNvEncInvalidParam);
  NV_ENC_CONFIG* config = parameters->encodeConfig;
  parameters->encodeGUID = codec;
  parameters->presetGUID = preset;
  parameters->encodeWidth = static_cast<std::uint32_t>(width_);
  parameters->encodeHeight = static_cast<std::uint32_t>(height_);
  parameters->darWidth = static_cast<std::uint32_t>(darWidth_);
  parameters->darHeight = static_cast<std::uint32_t>(darHeight_);
  parameters->frameRateNum = static_cast<std::uint32_t>(rateNum_);
  parameters->frameRateDen = static_cast<std::uint32_t>(rateDen_);
  // With picture type decision on, the encoder itself chooses the I, P and B pictures.
  parameters->enablePTD = 1;
  parameters->enableEncodeAsync =
      static_cast<std::uint32_t>(GetCapabilityValue(codec, NV_ENC_CAPS_ASYNC_ENCODE_SUPPORT));
  parameters->maxEncodeWidth = static_cast<std::uint32_t>(width_);
  parameters->maxEncodeHeight = static_cast<std::uint32_t>(height_);
  parameters->tuningInfo = NV_ENC_TUNING_INFO_HIGH_QUALITY;
  NV_ENC_PRESET_CONFIG presetConfig{};
  presetConfig.version = NV_ENC_PRESET_CONFIG_VER;
  presetConfig.presetCfg.version = kNvEncConfigVer;
  Check(functions_.nvEncGetEncodePresetConfigEx(session_, codec, preset, parameters->tuningInfo, &presetConfig),
        "nvEncGetEncodePresetConfigEx");
  *config = presetConfig.presetCfg;
  config->version = kNvEncConfigVer;
  const bool tenBit = bufferFormat_ == kNvEncBufferYuv420_10Bit || bufferFormat_ == kNvEncBufferP210;
  if (codec == NV_ENC_CODEC_H264_GUID) {
    // One IDR picture per GOP, and with the parameter sets repeated a decoder can join the stream
    // at such a picture.
    config->encodeCodecConfig.h264Config.idrPeriod = config->gopLength;
    config->encodeCodecConfig.h264Config.repeatSPSPPS = 1;
  } else if (codec == NV_ENC_CODEC_HEVC_GUID) {
    NV_ENC_CONFIG_HEVC& hevc = config->encodeCodecConfig.hevcConfig;
    // The field holds the depth less eight: 10-bit input gives 2, 8-bit input 0.
    hevc.pixelBitDepthMinus8 = tenBit ? 2 : 0;
    // 2 stands for 4:2:2 and 1 for 4:2:0.
    hevc.chromaFormatIDC = bufferFormat_ == kNvEncBufferP210 ? 2 : 1;
    hevc.idrPeriod = config->gopLength;
    hevc.repeatSPSPPS = 1;
  } else if (codec == kNvEncCodecAv1Guid) {
    NvEncConfigAv1& av1 = Av1ConfigOf(*config);
    av1.inputBitDepth = av1.outputBitDepth = bufferFormat_ == kNvEncBufferYuv420_10Bit ? 10 : 8;
    av1.chromaFormatIDC = 1;
    av1.idrPeriod = config->gopLength;
  }
}

// Initialises the session, then the picture encoder with the same parameters, and allocates the
// ring last. created_ is set only after all three, so a failure on the way leaves EncodeFrame
// refusing to run.
void NvEncoder::CreateEncoder(const NV_ENC_INITIALIZE_PARAMS* parameters) {
  if (!session_) throw NVENCException("encoder session is not open", kNvEncNoEncodeDevice);
  if (!parameters || !parameters->encodeConfig)
    throw NVENCException("invalid initialize parameters", kNvEncInvalidParam);
  if (created_) throw NVENCException("encoder is initialised already", static_cast<NVENCSTATUS>(9));
  Check(functions_.nvEncInitializeEncoder(session_, const_cast<NV_ENC_INITIALIZE_PARAMS*>(parameters)),
        "nvEncInitializeEncoder");
  Check(pictures_->Initialize(*parameters, bufferFormat_), "nvEncInitializeEncoder");
  AllocateInputBuffers(kInputRing);
  created_ = true;
}

void NvEncoder::EncodeFrame(std::vector<NvEncPacket>& packets, NV_ENC_PIC_PARAMS* parameters) {
  packets.clear();
  if (!created_) throw NVENCException("encoder is not initialised", static_cast<NVENCSTATUS>(11));
  // Works on a copy: the caller's structure stays as it was, the fields set below override its
  // values, and a null pointer means zeros for the rest.
  NV_ENC_PIC_PARAMS picture = parameters ? *parameters : NV_ENC_PIC_PARAMS{};
  picture.version = kNvEncPicParamsVer;
  picture.inputWidth = static_cast<std::uint32_t>(width_);
  picture.inputHeight = static_cast<std::uint32_t>(height_);
  picture.bufferFmt = static_cast<NV_ENC_BUFFER_FORMAT>(bufferFormat_);
  picture.frameIdx = static_cast<std::uint32_t>(submitted_);
  EncodeInputBuffer(NextInputIndex(), picture, packets);
  // Counted only after success, so when the encode throws, the next call uses the same slot and
  // frame number. Pictures 0 to 4 go to slots 0, 1, 2, 3 and 0.
  ++submitted_;
}

void NvEncoder::EncodePicture(const std::uint8_t* picture, std::uint32_t pitch, const NV_ENC_PIC_PARAMS& parameters,
                              std::vector<NvEncPacket>& packets) {
  Check(pictures_->Encode(picture, pitch, parameters, packets), "nvEncEncodePicture");
}

void NvEncoder::EndEncode(std::vector<NvEncPacket>& packets) {
  packets.clear();
  // Without an initialised encoder there is nothing to flush: the caller gets an empty list, not
  // an error.
  if (!created_) return;
  Check(pictures_->End(packets), "nvEncEncodePicture (end of stream)");
}

// A second call returns at once because session_ is cleared. The input buffers are released while
// the session is still open.
void NvEncoder::DestroyEncoder() {
  if (!session_) return;
  ReleaseInputBuffers();
  functions_.nvEncDestroyEncoder(session_);
  session_ = nullptr;
  // This pointer came from the session, so it is forgotten together with it and not deleted here.
  pictures_ = nullptr;
  created_ = false;
}

NvEncoderD3D11::NvEncoderD3D11(ID3D11Device* device, int width, int height, int darWidth, int darHeight, int rateNum,
                               int rateDen, std::uint32_t bufferFormat)
    : NvEncoder(device, width, height, darWidth, darHeight, rateNum, rateDen, bufferFormat), device_(device) {
  // The base constructor has refused a null device already, so device_ holds one here.
  device_->GetImmediateContext(context_.ReleaseAndGetAddressOf());
}

// Has to happen in this destructor, while this class's ReleaseInputBuffers can still be reached
// through the virtual call.
NvEncoderD3D11::~NvEncoderD3D11() { DestroyEncoder(); }

ID3D11Texture2D* NvEncoderD3D11::GetNextInputTexture() const {
  // The ring is filled by CreateEncoder and emptied by DestroyEncoder; outside that span there is
  // no texture to give.
  if (inputs_.empty()) return nullptr;
  return inputs_[static_cast<std::size_t>(NextInputIndex())].Get();
}

void NvEncoderD3D11::AllocateInputBuffers(int count) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = static_cast<UINT>(width_);
  desc.Height = static_cast<UINT>(height_);
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = TextureFormatOf(bufferFormat_);
  desc.SampleDesc.Count = 1;
  // The host device has no processor of its own: the session reads its
  // input textures from host memory.
  desc.Usage = D3D11_USAGE_STAGING;
  // Read access is what lets EncodeInputBuffer map the textures. A staging texture cannot be bound
  // to the pipeline, so pictures get into it by copying.
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  for (int i = 0; i < count; ++i) {
    ComPtr<ID3D11Texture2D> texture;
    if (FAILED(device_->CreateTexture2D(&desc, nullptr, texture.ReleaseAndGetAddressOf())))
      throw NVENCException("input texture cannot be created", kNvEncOutOfMemory);
    inputs_.push_back(texture);
  }
}

void NvEncoderD3D11::ReleaseInputBuffers() { inputs_.clear(); }

void NvEncoderD3D11::EncodeInputBuffer(int index, const NV_ENC_PIC_PARAMS& parameters,
                                       std::vector<NvEncPacket>& packets) {
  ID3D11Texture2D* texture = inputs_[static_cast<std::size_t>(index)].Get();
  D3D11_MAPPED_SUBRESOURCE mapped{};
  if (FAILED(context_->Map(texture, 0, D3D11_MAP_READ, 0, &mapped)))
    throw NVENCException("input texture cannot be read", static_cast<NVENCSTATUS>(13));
  // EncodePicture throws on failure, and a texture left mapped could not take its next picture, so
  // both ways out unmap it.
  try {
    // Rows in a mapped texture may be longer than the picture is wide, so the row pitch travels
    // with the pointer.
    EncodePicture(static_cast<const std::uint8_t*>(mapped.pData), mapped.RowPitch, parameters, packets);
  } catch (...) {
    context_->Unmap(texture, 0);
    throw;
  }
  context_->Unmap(texture, 0);
}

}  // namespace platform::hw
