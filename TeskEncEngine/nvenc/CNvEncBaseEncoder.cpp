/*
 * Feeds raw video frames to an NVENC session on a Direct3D 11 device and passes the packets to a
 * multiplexer. CreateNvEncoder picks the input format and settings the card can do, then Open
 * creates a fixed set of staging pictures and starts one encode thread. SetVideoFrame converts a
 * frame into a free picture on the caller's thread and queues it; the encode thread encodes,
 * delivers and gives the picture back. The threads share the picture pool, the device context
 * under deviceLock_, and encodeStatus_, through which an encode error reaches a later
 * SetVideoFrame or Flush. Flush ends and joins the thread before anything it uses is released.
 */
#include "TeskEncEngine/nvenc/CNvEncBaseEncoder.h"

#include <pthread.h>

#include <chrono>
#include <string>
#include <system_error>

#include "TeskEncEngine/videoencoder/VideoEsDelivery.h"
#include "platform/com/Boundary.h"
#include "platform/hw/GpuAdapters.h"
#include "platform/text/Utf.h"

namespace {

INT PictureTypeOf(std::uint32_t nvencType) {
  switch (nvencType) {
    case NV_ENC_PIC_TYPE_P:
      return 1;
    case NV_ENC_PIC_TYPE_B:
      return 2;
    case NV_ENC_PIC_TYPE_I:
      return 3;
    case NV_ENC_PIC_TYPE_IDR:
      return 4;
    default:
      return 0;
  }
}

// Names the layout the converter must write for the session's input format. 0 means there is none:
// ConvertInto then answers false and the frame is refused with E_FAIL.
UINT ConvertedFourCC(std::uint32_t bufferFormat) {
  switch (bufferFormat) {
    case platform::hw::kNvEncBufferNv12:
      return VideoFourCC_NV12;
    case platform::hw::kNvEncBufferYuv420_10Bit:
      return VideoFourCC_P010;
    case platform::hw::kNvEncBufferP210:
      return VideoFourCC_Y210;
    default:
      return 0;
  }
}

// Copies the fields the codec records have in common into the one record the shared code works on.
// useCavlc is passed separately because only the H.264 overload has such a setting to give.
template <typename Record>
NvEncRecord RecordFields(const Record& record, INT useCavlc) {
  // The values are matched by position, so this order must follow NvEncRecord. Most neighbours are
  // plain numbers, and two of them swapped would still compile.
  return {record.RateControlMode,
          record.Bitrate,
          record.MaxBitrate,
          record.Profile,
          record.Level,
          record.EncodeDevice,
          record.EncodeQuality,
          useCavlc,
          record.GopNum,
          record.bConvertVideoRange,
          record.VideoRangeFull,
          record.bConvertColorDescription,
          record.ColorPrimaries,
          record.TransferCharacteristics,
          record.MatrixCoefficients,
          record.ConstantQP,
          record.BitDepth,
          record.SliceNum};
}

// The VUI colour fields shared by the H.264 and HEVC configurations.
template <typename Vui>
void SetVui(Vui& vui, std::uint32_t full, std::uint32_t present, INT primaries, INT transfer, INT matrix) {
  // Set even when no colour description is present, because the full range flag is part of the
  // signal type block and would not be written without it.
  vui.videoSignalTypePresentFlag = 1;
  vui.videoFormat = 5;
  vui.videoFullRangeFlag = full;
  vui.colourDescriptionPresentFlag = present;
  vui.colourPrimaries = static_cast<std::uint32_t>(primaries);
  vui.transferCharacteristics = static_cast<std::uint32_t>(transfer);
  vui.colourMatrix = static_cast<std::uint32_t>(matrix);
}

}  // namespace

// H.264 alone brings its own entropy coding choice; the overload below passes 0 for the other
// records.
NvEncRecord NvEncRecordOf(const TeskAvcEncodeParam& record) { return RecordFields(record, record.bUseCavlc); }
NvEncRecord NvEncRecordOf(const TeskVideoEncodeParam& record) { return RecordFields(record, 0); }

CNvEncBaseEncoder::CNvEncBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
    : log_(logger), format_(format), converter_(logger), watchdog_(std::make_shared<CCallStatusMonitor>(logger)) {
  // Without the watchdog thread the calls run unwatched.
  (void)watchdog_->Start();
}

// CloseBase joins the encode thread, which must not be joinable when its std::thread is destroyed.
// The watchdog goes last because CloseBase and the thread both still report their status to it.
CNvEncBaseEncoder::~CNvEncBaseEncoder() {
  (void)CloseBase();
  watchdog_.reset();
}

// The text names the call under way, and an empty text says that it has returned. Both the
// caller's thread and the encode thread come through here.
void CNvEncBaseEncoder::SetStatus(const wchar_t* text) const { watchdog_->SetStatus(text); }

// Takes effect at the next Open: a running encode thread holds its own reference to the
// multiplexer it was started with.
HRESULT CNvEncBaseEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  if (multiplexer != multiplexer_.Get()) multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

// The caller gets a reference of its own and must release it.
HRESULT CNvEncBaseEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  *out = format_.Get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT CNvEncBaseEncoder::BaseInit() {
  log_.Info(L"CNvEncBaseEncoder::BaseInit()");
  // Without a device the session cannot be made, which ends Init there.
  BaseInitD3D11();
  return converter_.Create();
}

// Prefers the first NVIDIA adapter and falls back to the first one listed. The choice shows in the
// log; the device below is created without naming an adapter. An empty list ends in E_FAIL with no
// device made.
HRESULT CNvEncBaseEncoder::BaseInitD3D11() {
  log_.Info(L"CNvEncBaseEncoder::BaseInitD3D11()");
  const std::vector<platform::hw::GpuAdapter> adapters = platform::hw::EnumerateGpuAdapters();
  const platform::hw::GpuAdapter* nvidia = nullptr;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    const platform::hw::GpuAdapter& adapter = adapters[i];
    // The host adapters have no LUID: the index tells them apart.
    log_.Info(L"dxgi adapter desc : %s, VendorId : %d, LUID : %08x %08x", adapter.description.c_str(),
              static_cast<int>(adapter.vendorId), 0u, static_cast<unsigned int>(i));
    if (!nvidia && adapter.vendorId == platform::hw::kNvidiaVendorId) nvidia = &adapter;
  }
  const platform::hw::GpuAdapter* chosen = nvidia ? nvidia : (adapters.empty() ? nullptr : &adapters.front());
  if (!chosen) {
    log_.Error(L"IDXGIAdapter is not found");
    return E_FAIL;
  }
  log_.Info(L"use adapter : %s", chosen->description.c_str());
  // Every adapter draws through the one host Direct3D 11 device.
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                       device_.ReleaseAndGetAddressOf(), nullptr, context_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"D3D11CreateDevice() failed");
    return hr;
  }
  return S_OK;
}

// The old helper is destroyed first, since assigning the new one directly would keep two alive for
// a moment. The input format is fixed at construction, so every later change of bufferFormat_
// needs another call.
void CNvEncBaseEncoder::NewHelper(INT darWidth, INT darHeight, INT rateNum, INT rateDen) {
  nvEncoder_.reset();
  nvEncoder_ = std::make_unique<platform::hw::NvEncoderD3D11>(device_.Get(), format_->GetWidth(), format_->GetHeight(),
                                                              darWidth, darHeight, rateNum, rateDen, bufferFormat_);
}

// Settles the input format in steps, each of which may lower the last, and writes a lowered
// profile back into the caller's record. Example: HEVC with BitDepth 10 and Profile 14 starts as
// P210; without 4:2:2 support it becomes Profile 6 with 10-bit 4:2:0; without 10-bit support as
// well it ends as Profile 5 with NV12.
HRESULT CNvEncBaseEncoder::CreateNvEncoder(NvEncCodec codec, NvEncRecord& record) {
  if (!format_) return TESK_E_INVALID_PARAMETER;
  const UINT64 display = format_->GetDisplayAspectRatio();
  const UINT64 rate = format_->GetFrameRate();
  const INT darWidth = RovaPairFirst(display);
  const INT darHeight = RovaPairSecond(display);
  const INT rateNum = RovaPairFirst(rate);
  const INT rateDen = RovaPairSecond(rate);
  const GUID& codecGuid = NvEncCodecGuid(codec);
  // H.264 keeps the format bufferFormat_ already has, whatever BitDepth says.
  if (codec != NvEncCodec::Avc && record.BitDepth == 10) bufferFormat_ = platform::hw::kNvEncBufferYuv420_10Bit;
  if (codec == NvEncCodec::Hevc && record.BitDepth == 10 && record.Profile == 14)
    bufferFormat_ = platform::hw::kNvEncBufferP210;
  try {
    NewHelper(darWidth, darHeight, rateNum, rateDen);
    // Capabilities can only be asked of an existing helper, which is why one is made before it is
    // known whether its format will do.
    const int maxWidth = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsWidthMax);
    const int maxHeight = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsHeightMax);
    const INT width = format_->GetWidth();
    const INT height = format_->GetHeight();
    if (width > maxWidth || height > maxHeight) {
      log_.Error(L"indicated frame size (%d, %d) is not supported. supported max frame size is (%d, %d)", width, height,
                 maxWidth, maxHeight);
      return TESK_E_IMAGE_SIZE;
    }
    // Kept as a member because it is needed twice: for the session's field mode and for the
    // structure of each picture.
    fieldSupported_ = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsFieldEncoding);
    if (!fieldSupported_) log_.Info(L"Interlaced encoding is not supported.");
    if (codec == NvEncCodec::Hevc) {
      yuv422Supported_ = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsYuv422Encode);
      if (!yuv422Supported_) {
        log_.Info(L"4:2:2 encoding is not supported.");
        if (record.Profile == 14) {
          record.Profile = 6;
          bufferFormat_ = platform::hw::kNvEncBufferYuv420_10Bit;
          NewHelper(darWidth, darHeight, rateNum, rateDen);
        }
      }
    }
    // Runs after the 4:2:2 check on purpose: a profile just lowered from 14 to 6 must still be
    // lowered to 5 when 10-bit input is missing too.
    if (codec != NvEncCodec::Avc) {
      tenBitSupported_ = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsTenBitEncode);
      if (!tenBitSupported_) {
        log_.Info(L"10bit encoding is not supported.");
        if (record.BitDepth == 10) {
          bufferFormat_ = platform::hw::kNvEncBufferNv12;
          // 8-bit input signalled as a 10-bit profile would misstate the
          // stream: the profile follows the input.
          if (codec == NvEncCodec::Hevc && (record.Profile == 6 || record.Profile == 14)) record.Profile = 5;
          NewHelper(darWidth, darHeight, rateNum, rateDen);
        }
      }
    }
    // parameters only points to config, so config has to live until CreateEncoder has returned.
    // The defaults of the preset are filled in first and ConfigureEncoder then overwrites some of
    // them; the other way round the record's settings would be lost.
    NV_ENC_CONFIG config{};
    config.version = platform::hw::kNvEncConfigVer;
    NV_ENC_INITIALIZE_PARAMS parameters{};
    parameters.version = platform::hw::kNvEncInitializeParamsVer;
    parameters.encodeConfig = &config;
    nvEncoder_->CreateDefaultEncoderParams(&parameters, codecGuid, NvEncPresetOf(codec, record.EncodeQuality));
    ConfigureEncoder(codec, record, parameters);
    nvEncoder_->CreateEncoder(&parameters);
  } catch (const platform::hw::NVENCException& error) {
    log_.Error(L"NvEnc initialize error : %s", platform::Utf8ToWide(error.what()).c_str());
    if (error.GetErrorCode() != NV_ENC_SUCCESS)
      log_.Error(L"NVENCException : %d", static_cast<int>(error.GetErrorCode()));
    // The NVENC code decides the result here, while an exception without one gives
    // TESK_E_NVENC_INIT below.
    return NvEncInitFailure(error.GetErrorCode());
  } catch (const std::exception& error) {
    log_.Error(L"NvEnc initialize error : %s", platform::Utf8ToWide(error.what()).c_str());
    return TESK_E_NVENC_INIT;
  }
  return S_OK;
}

// Writes the record's settings over the preset defaults in parameters.encodeConfig. Needs the
// helper for its capabilities and fieldSupported_ already read. What is not touched here keeps the
// preset's value.
void CNvEncBaseEncoder::ConfigureEncoder(NvEncCodec codec, NvEncRecord& record, NV_ENC_INITIALIZE_PARAMS& parameters) {
  NV_ENC_CONFIG& config = *parameters.encodeConfig;
  // The codec configurations share one union, so these references overlap. Each write must be
  // guarded by the codec in use, or it would change unrelated fields of the active configuration.
  NV_ENC_CONFIG_H264& h264 = config.encodeCodecConfig.h264Config;
  NV_ENC_CONFIG_HEVC& hevc = config.encodeCodecConfig.hevcConfig;
  platform::hw::NvEncConfigAv1& av1 = platform::hw::Av1ConfigOf(config);
  const GUID& codecGuid = NvEncCodecGuid(codec);
  const INT fieldOrder = format_->GetFieldOrder();
  // Field mode needs both the card's support and a source field order of 0 or 1; any other order
  // is coded as frames. SetVideoFrameImpl must stay in step when it sets pictureStruct.
  config.frameFieldMode = fieldSupported_ && (fieldOrder == 0 || fieldOrder == 1)
                              ? NV_ENC_PARAMS_FRAME_FIELD_MODE_FIELD
                              : NV_ENC_PARAMS_FRAME_FIELD_MODE_FRAME;
  const NvEncProfileChoice profile = NvEncProfileOf(codec, record.Profile);
  config.profileGUID = profile.guid;
  const std::uint32_t level = NvEncLevelOf(codec, record.Level);
  if (codec == NvEncCodec::Avc) h264.level = level;
  if (codec == NvEncCodec::Hevc) hevc.level = level;
  if (codec == NvEncCodec::Av1) av1.level = level;
  log_.Info(L"profile and level : %s @ %.1f", profile.name, NvEncLevelLogValue(codec, level));

  NV_ENC_RC_PARAMS& rc = config.rcParams;
  // Mode 0 is constant bitrate, 2 is constant QP, and every other value ends as variable bitrate.
  if (record.RateControlMode == 0) {
    rc.rateControlMode = NV_ENC_PARAMS_RC_CBR;
    // Filler data pads pictures that come out too small, so that the stream holds its constant
    // rate.
    if (codec == NvEncCodec::Avc) h264.enableFillerDataInsertion = h264.outputBufferingPeriodSEI = 1;
    if (codec == NvEncCodec::Hevc) hevc.enableFillerDataInsertion = hevc.outputBufferingPeriodSEI = 1;
  } else if (record.RateControlMode == 2) {
    rc.rateControlMode = NV_ENC_PARAMS_RC_CONSTQP;
    const auto qp = static_cast<std::uint32_t>(record.ConstantQP);
    rc.constQP.qpInterP = rc.constQP.qpInterB = rc.constQP.qpIntra = qp;
  } else {
    rc.rateControlMode = NV_ENC_PARAMS_RC_VBR;
  }
  // Constant QP has no rate target, so the bitrates stay as the preset left them. The buffer holds
  // one second at the average rate: a Bitrate of 8000000 gives 8000000 bits.
  if (record.RateControlMode != 2) {
    rc.averageBitRate = static_cast<std::uint32_t>(record.Bitrate);
    rc.maxBitRate = static_cast<std::uint32_t>(record.MaxBitrate);
    rc.vbvBufferSize = static_cast<std::uint32_t>(record.Bitrate);
  }
  if (codec == NvEncCodec::Avc) h264.outputPictureTimingSEI = 1;
  if (codec == NvEncCodec::Hevc) hevc.outputPictureTimingSEI = 1;
  if (codec == NvEncCodec::Av1) av1.enableTimingInfo = 1;

  // The value is a set of bits, and it decides both whether B frames are used at all and how they
  // serve as references.
  const int bFrames = nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsBFrameRefMode);
  if (!bFrames) {
    log_.Info(L"B frame is not supported.");
  } else {
    log_.Info(L"B frame is supported : %d", bFrames);
    // Bit 0 wins when both are offered: 1 and 3 give EACH, 2 gives MIDDLE. The H.264 configuration
    // gets no reference mode here, though its frame interval below still follows bFrames.
    const auto mode = (bFrames & 1) ? NV_ENC_BFRAME_REF_MODE_EACH : NV_ENC_BFRAME_REF_MODE_MIDDLE;
    if (codec == NvEncCodec::Hevc && (bFrames & 3)) hevc.useBFramesAsRef = mode;
    if (codec == NvEncCodec::Av1 && (bFrames & 3)) av1.useBFramesAsRef = static_cast<std::uint32_t>(mode);
  }
  // A GopNum of 0 means 15. The GOP length and the IDR period are kept equal, so each GOP starts
  // with an IDR picture; with 15 that is one in every 15 pictures.
  const auto gop = static_cast<std::uint32_t>(record.GopNum ? record.GopNum : 15);
  config.gopLength = gop;
  if (codec == NvEncCodec::Avc) h264.idrPeriod = gop;
  if (codec == NvEncCodec::Hevc) hevc.idrPeriod = gop;
  if (codec == NvEncCodec::Av1) av1.idrPeriod = gop;
  // The distance between P pictures: 3 leaves room for two B pictures in between, 1 for none.
  config.frameIntervalP = bFrames ? 3 : 1;

  if (codec == NvEncCodec::Avc) {
    const bool cabacWanted = record.Profile != 2 && record.bUseCavlc == 0;
    // The card's limit outranks the record: without CABAC support CAVLC is set even where CABAC
    // was wanted.
    if (!nvEncoder_->GetCapabilityValue(codecGuid, platform::hw::kNvEncCapsCabac)) {
      log_.Info(L"CABAC is not supported.");
      h264.entropyCodingMode = NV_ENC_H264_ENTROPY_CODING_MODE_CAVLC;
    } else {
      h264.entropyCodingMode =
          cabacWanted ? NV_ENC_H264_ENTROPY_CODING_MODE_CABAC : NV_ENC_H264_ENTROPY_CODING_MODE_CAVLC;
    }
  }
  // SliceNum 4 gives mode 3 with data 4; SliceNum 0 gives mode 0 with data 0. AV1 gets no slice
  // setting.
  const auto sliceMode = record.SliceNum ? 3u : 0u;
  const auto sliceData = static_cast<std::uint32_t>(record.SliceNum);
  if (codec == NvEncCodec::Avc) {
    h264.sliceMode = sliceMode;
    h264.sliceModeData = sliceData;
  }
  if (codec == NvEncCodec::Hevc) {
    hevc.sliceMode = sliceMode;
    hevc.sliceModeData = sliceData;
  }
  ConfigureColour(codec, record, config);
  if (codec == NvEncCodec::Avc) {
    // The parameter sets stay in the stream and are repeated, so a decoder can start at a later
    // IDR picture and not just at the beginning of the file. repeatSeqHdr does the same for AV1.
    h264.disableSPSPPS = 0;
    h264.repeatSPSPPS = 1;
    h264.outputAUD = 1;
  } else if (codec == NvEncCodec::Hevc) {
    hevc.disableSPSPPS = 0;
    hevc.repeatSPSPPS = 1;
    hevc.outputAUD = 1;
  } else {
    av1.outputAnnexBFormat = 0;
    av1.enableTimingInfo = 1;
    av1.enableDecoderModelInfo = 1;
    av1.enableFrameIdNumbers = 1;
    av1.repeatSeqHdr = 1;
    av1.enableBitstreamPadding = 1;
  }
}

// Builds the colour signalling in layers: unspecified defaults, then what the source states, then
// the record's overrides where its convert flags are set. The values are checked last, so the
// checks cover both origins and the log shows the numbers as they came in.
void CNvEncBaseEncoder::ConfigureColour(NvEncCodec codec, const NvEncRecord& record, NV_ENC_CONFIG& config) {
  INT full = 0;
  INT present = 0;
  INT primaries = 2;
  INT transfer = 2;
  INT matrix = 2;
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(format_->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) full = range->GetRange();
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (SUCCEEDED(format_->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    primaries = colour->GetColorPrimaries();
    transfer = colour->GetTransferCharacteristics();
    matrix = colour->GetMatrixCoefficients();
    present = 1;
  }
  if (record.bConvertVideoRange) full = record.VideoRangeFull;
  if (record.bConvertColorDescription) {
    primaries = record.ColorPrimaries;
    transfer = record.TransferCharacteristics;
    matrix = record.MatrixCoefficients;
    present = 1;
  }
  if (codec == NvEncCodec::Av1) {
    log_.Info(L"IsRangeFull : %d, ColorPrimaries : %d, TransferCharacteristics : %d, MatrixCoefficients : %d", full,
              primaries, transfer, matrix);
  } else {
    log_.Info(
        L"IsRangeFull : %d, DescriptionPresent : %d, ColorPrimaries : %d, TransferCharacteristics : %d, "
        L"MatrixCoefficients : %d",
        full, present, primaries, transfer, matrix);
  }
  // One value too large for its 8-bit field discards all three: 9, 300, 9 becomes 2, 2, 2 with no
  // description present. A negative value, handled below, replaces only itself: -1, 1, 1 becomes
  // 2, 1, 1 and the description stays.
  if (primaries > 255 || transfer > 255 || matrix > 255) {
    log_.Warn(L"color description value is invalid");
    primaries = transfer = matrix = 2;
    present = 0;
  }
  // A negative value ("nothing signalled") is unspecified in the stream.
  const auto signalled = [](INT value) { return value < 0 ? 2 : value; };
  primaries = signalled(primaries);
  transfer = signalled(transfer);
  matrix = signalled(matrix);
  const auto fullFlag = static_cast<std::uint32_t>(full ? 1 : 0);
  const auto presentFlag = static_cast<std::uint32_t>(present);
  if (codec == NvEncCodec::Avc) {
    SetVui(config.encodeCodecConfig.h264Config.h264VUIParameters, fullFlag, presentFlag, primaries, transfer, matrix);
  } else if (codec == NvEncCodec::Hevc) {
    SetVui(config.encodeCodecConfig.hevcConfig.hevcVUIParameters, fullFlag, presentFlag, primaries, transfer, matrix);
  } else {
    platform::hw::NvEncConfigAv1& av1 = platform::hw::Av1ConfigOf(config);
    av1.colorRange = fullFlag;
    av1.colorPrimaries = static_cast<std::uint32_t>(primaries);
    av1.transferCharacteristics = static_cast<std::uint32_t>(transfer);
    av1.matrixCoefficients = static_cast<std::uint32_t>(matrix);
  }
}

// Needs a format, a multiplexer and an initialised session. Fails with E_FAIL while an encode
// thread has not been joined, so a second Open cannot replace the pictures in use.
HRESULT CNvEncBaseEncoder::Open() noexcept try {
  SetStatus(L"CNvEncBaseEncoder::Open()");
  HRESULT hr = S_OK;
  if (!format_ || !multiplexer_) {
    hr = TESK_E_INVALID_PARAMETER;
  } else if (!nvEncoder_ || encodeThread_.joinable()) {
    // Not initialised, or open already.
    hr = E_FAIL;
  } else {
    hr = pool_.Create(device_.Get(), static_cast<UINT>(format_->GetWidth()), static_cast<UINT>(format_->GetHeight()),
                      bufferFormat_, kPictureCount);
    if (FAILED(hr)) {
      if (platform::hw::TextureFormatOf(bufferFormat_) != DXGI_FORMAT_UNKNOWN) log_.Error(L"CreateTexture2D() failed");
      pool_.Clear();
    }
  }
  if (SUCCEEDED(hr)) {
    // Clears the error of an earlier run, and must come before the thread starts: stored
    // afterwards, it could wipe out an error the new thread has already reported.
    encodeStatus_.store(S_OK);
    try {
      // The multiplexer is passed by value, which gives the thread a reference that lasts as long
      // as it runs.
      encodeThread_ = std::thread(&CNvEncBaseEncoder::EncodeThreadProc, this, multiplexer_);
    } catch (const std::system_error&) {
      log_.Error(L"the encode thread cannot be started");
      pool_.Close();
      pool_.Clear();
      hr = E_FAIL;
    }
  }
  SetStatus(L"");
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Writes the frame straight into the mapped staging picture, in the layout of the session's input
// format. Answers false when that format has no conversion or the converter fails.
bool CNvEncBaseEncoder::ConvertInto(IRovaVideoFrame* frame, const D3D11_MAPPED_SUBRESOURCE& mapped) {
  FrameConversionTarget target{};
  target.fourCC = ConvertedFourCC(bufferFormat_);
  if (!target.fourCC) return false;
  target.width = format_->GetWidth();
  target.height = format_->GetHeight();
  target.pitch = static_cast<INT>(mapped.RowPitch);
  target.plane0 = static_cast<BYTE*>(mapped.pData);
  // The second plane follows the first after height rows of the mapped pitch, not of the width: a
  // pitch of 2048 and a height of 1080 put it at byte 2211840. For Y210 plane1 stays null.
  if (target.fourCC != VideoFourCC_Y210)
    target.plane1 = target.plane0 + static_cast<std::size_t>(mapped.RowPitch) * static_cast<std::size_t>(target.height);
  return converter_.Convert(frame, target, [this](INT* primaries, INT* transfer, INT* matrix, INT* full) {
    // Without an override (S_FALSE) the picture's own values stay.
    (void)GetColorDescriptionOverride(primaries, transfer, matrix, full);
  });
}

HRESULT CNvEncBaseEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  SetStatus(L"CNvEncBaseEncoder::SetVideoFrame()");
  const HRESULT hr = SetVideoFrameImpl(time, frame);
  SetStatus(L"");
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Takes a free picture, maps it, converts into it, unmaps it and queues it. Success means queued,
// not encoded: an error in encoding this frame shows up in a later call or in Flush.
HRESULT CNvEncBaseEncoder::SetVideoFrameImpl(INT64 time, IRovaVideoFrame* frame) {
  const HRESULT status = encodeStatus_.load();
  if (FAILED(status)) return status;
  platform::ComPtr<IRovaVideoInfo> frameFormat;
  if (!frame || FAILED(frame->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf())) || !frameFormat) {
    log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() - the frame has no format");
    return E_FAIL;
  }
  // The staging pictures have the size of the source format: a frame of
  // another size would be written past them.
  if (frameFormat->GetWidth() != format_->GetWidth() || frameFormat->GetHeight() != format_->GetHeight()) {
    log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() - frame size (%d, %d) differs from the encoder's (%d, %d)",
               frameFormat->GetWidth(), frameFormat->GetHeight(), format_->GetWidth(), format_->GetHeight());
    return E_FAIL;
  }
  std::shared_ptr<ENC_PICTURE> picture;
  // Waiting here holds the caller back when encoding is slower than the source. The stop test
  // matters because a failed encode thread has ended and returns no more pictures; without it the
  // caller would sit out the whole limit.
  const NvEncPicturePool::Take taken = pool_.TakeFree(
      &picture, freePictureLimitMs_, kFreePictureWarnMs, [this] { return FAILED(encodeStatus_.load()); },
      [this](int warning) {
        log_.Warn(L"CNvEncBaseEncoder::SetVideoFrameImpl() get free buffer too slow. (%dth)", warning);
      });
  switch (taken) {
    case NvEncPicturePool::Take::Taken:
      break;
    case NvEncPicturePool::Take::Stopped:
      return encodeStatus_.load();
    case NvEncPicturePool::Take::TimedOut:
      log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() get free buffer timed out. (%ums)", freePictureLimitMs_);
      return TESK_E_TIMEOUT;
    default:
      log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() - the encoder is not open");
      return E_FAIL;
  }
  D3D11_MAPPED_SUBRESOURCE mapped{};
  HRESULT hr = S_OK;
  {
    // The device lock covers only Map here and Unmap below. The conversion between them runs
    // without it, so the encode thread can go on with other pictures in the meantime.
    std::unique_lock<std::mutex> hold(deviceLock_, std::defer_lock);
    if (!LockDevice(hold)) {
      pool_.ReturnFree(std::move(picture));
      return DeviceTimedOut();
    }
    hr = context_->Map(picture->texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped);
  }
  if (FAILED(hr)) {
    pool_.ReturnFree(std::move(picture));
    return E_FAIL;
  }
  // The result is looked at only after Unmap, because a picture must be unmapped before it goes
  // back to the pool, whether or not the conversion worked.
  const bool converted = ConvertInto(frame, mapped);
  {
    std::unique_lock<std::mutex> hold(deviceLock_, std::defer_lock);
    // A picture left mapped is not used again.
    if (!LockDevice(hold)) return DeviceTimedOut();
    context_->Unmap(picture->texture.Get(), 0);
  }
  if (!converted) {
    log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() - the frame cannot be converted");
    pool_.ReturnFree(std::move(picture));
    return E_FAIL;
  }
  NV_ENC_PIC_PARAMS& parameters = picture->picParams;
  // Pictures are reused, so the parameters are cleared first; otherwise values from the previous
  // frame would remain.
  parameters = NV_ENC_PIC_PARAMS{};
  parameters.version = platform::hw::kNvEncPicParamsVer;
  parameters.inputWidth = static_cast<std::uint32_t>(frameFormat->GetWidth());
  parameters.inputHeight = static_cast<std::uint32_t>(frameFormat->GetHeight());
  parameters.inputPitch = mapped.RowPitch;
  // The time travels through the encoder with the picture and comes back as the packet's
  // timeStamp, which Deliver hands on.
  parameters.inputTimeStamp = static_cast<std::uint64_t>(time);
  parameters.bufferFmt = static_cast<NV_ENC_BUFFER_FORMAT>(bufferFormat_);
  parameters.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
  // Taken from the frame itself, so the field order may differ from picture to picture within a
  // session.
  const INT fieldOrder = frameFormat->GetFieldOrder();
  if (fieldSupported_ && fieldOrder == 0) parameters.pictureStruct = NV_ENC_PIC_STRUCT_FIELD_TOP_BOTTOM;
  if (fieldSupported_ && fieldOrder == 1) parameters.pictureStruct = NV_ENC_PIC_STRUCT_FIELD_BOTTOM_TOP;
  if (!pool_.Queue(std::move(picture))) {
    log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() - the encoder is not open");
    return E_FAIL;
  }
  return S_OK;
}

// Polls every millisecond, since std::mutex has no wait with a limit. This keeps the caller from
// hanging for good when a driver call on the encode thread holds the lock and does not return.
// hold must come in deferred. The lock is tried before the time is checked, so even a limit of 0
// gets at least one attempt.
bool CNvEncBaseEncoder::LockDevice(std::unique_lock<std::mutex>& hold) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(freePictureLimitMs_);
  while (!hold.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

HRESULT CNvEncBaseEncoder::DeviceTimedOut() {
  log_.Error(L"CNvEncBaseEncoder::SetVideoFrameImpl() device lock timed out. (%ums)", freePictureLimitMs_);
  return TESK_E_TIMEOUT;
}

void CNvEncBaseEncoder::EncodeThreadProc(platform::ComPtr<ITeskMultiplexer> multiplexer) {
  // Linux refuses thread names longer than 15 characters; this one has 11.
  pthread_setname_np(pthread_self(), "NvEncEncode");
  log_.Info(L"NVEnc encode thread start");
  HRESULT result = S_OK;
  for (;;) {
    bool finished = false;
    std::shared_ptr<ENC_PICTURE> picture = pool_.NextQueued(&finished);
    if (!picture) {
      // finished counts only when no picture was handed out, so pictures that are still given out
      // after the pool is closed are encoded before the drain.
      if (finished) break;
      pool_.WaitForWork();
      continue;
    }
    result = EncodePicture(*picture, multiplexer.Get());
    // Stored before the picture is returned, so a caller waiting for a free picture finds the
    // failure already set when this one comes back.
    encodeStatus_.store(result);
    pool_.ReturnFree(std::move(picture));
    if (FAILED(result)) {
      log_.Error(L"NVEnc encode error detected");
      break;
    }
  }
  // After a failure the session is not drained. A run without a single picture counts as a success
  // and is drained as well.
  if (SUCCEEDED(result)) {
    // Kept for Flush: a failed drain cuts the end of the file.
    const HRESULT drained = DrainEncoder(multiplexer.Get());
    if (FAILED(drained)) encodeStatus_.store(drained);
  }
  log_.Info(L"NVEnc encode thread end");
}

// Hands on the packets in the order given and stops at the first refusal, leaving the rest
// undelivered. An empty list is a success: with B frames the encoder may hold pictures back and
// return nothing for a call.
HRESULT CNvEncBaseEncoder::Deliver(const std::vector<platform::hw::NvEncPacket>& packets,
                                   ITeskMultiplexer* multiplexer) {
  for (const platform::hw::NvEncPacket& packet : packets) {
    SetStatus(L"m_pMultiplexer->SetVideoEsBuffer()");
    const auto time = static_cast<INT64>(packet.timeStamp);
    const HRESULT hr = DeliverVideoEsBuffer(multiplexer, time, time, PictureTypeOf(packet.pictureType),
                                            packet.bytes.data(), static_cast<UINT>(packet.bytes.size()));
    SetStatus(L"");
    if (FAILED(hr)) {
      log_.Error(L"m_pMultiplexer->SetVideoEsBuffer() failed %08x", static_cast<unsigned int>(hr));
      return hr;
    }
  }
  return S_OK;
}

HRESULT CNvEncBaseEncoder::EncodePicture(ENC_PICTURE& picture, ITeskMultiplexer* multiplexer) {
  std::vector<platform::hw::NvEncPacket> packets;
  try {
    {
      // Copies into the encoder's own input texture under the lock, because the caller's thread
      // maps and unmaps on the same context.
      std::lock_guard<std::mutex> hold(deviceLock_);
      context_->CopyResource(nvEncoder_->GetNextInputTexture(), picture.texture.Get());
    }
    SetStatus(L"m_pNvEncoder->EncodeFrame()");
    // This lock ends with the try block, so Deliver runs without it and a slow multiplexer does
    // not block Map and Unmap on the caller's thread.
    std::lock_guard<std::mutex> hold(deviceLock_);
    nvEncoder_->EncodeFrame(packets, &picture.picParams);
  } catch (const std::exception& error) {
    SetStatus(L"");
    log_.Error(L"NvEnc EncodeFrame error : %s", platform::Utf8ToWide(error.what()).c_str());
    return E_FAIL;
  }
  SetStatus(L"");
  return Deliver(packets, multiplexer);
}

// Ends the stream and delivers the pictures the encoder was still holding. Called on the encode
// thread after its last picture, so these packets follow all earlier ones.
HRESULT CNvEncBaseEncoder::DrainEncoder(ITeskMultiplexer* multiplexer) {
  std::vector<platform::hw::NvEncPacket> packets;
  try {
    SetStatus(L"m_pNvEncoder->EndEncode()");
    std::lock_guard<std::mutex> hold(deviceLock_);
    nvEncoder_->EndEncode(packets);
  } catch (const std::exception& error) {
    SetStatus(L"");
    log_.Error(L"NvEnc EndEncode error : %s", platform::Utf8ToWide(error.what()).c_str());
    return E_FAIL;
  }
  SetStatus(L"");
  return Deliver(packets, multiplexer);
}

void CNvEncBaseEncoder::StopEncodeThread() {
  SetStatus(L"CNvEncBaseEncoder::StopEncodeThread()");
  // Closing comes before the join: it is what lets the thread leave its loop, and without it the
  // join would wait for ever. When the thread has already been joined the rest does nothing, so
  // Close after Flush works.
  pool_.Close();
  if (encodeThread_.joinable()) encodeThread_.join();
  SetStatus(L"");
}

HRESULT CNvEncBaseEncoder::Flush() noexcept try {
  SetStatus(L"CNvEncBaseEncoder::Flush()");
  StopEncodeThread();
  // Only after the join, since until then the thread may still be working on one of the pictures.
  pool_.Clear();
  SetStatus(L"");
  // The error the thread met on the last pictures or the drain: the file
  // is cut short.
  const HRESULT status = encodeStatus_.load();
  return FAILED(status) ? status : S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Takes things down in order of use: the thread first, then the encoder session, then the context
// and device it was built on. Can run again, as the destructor does after Close. The result of
// Flush is dropped here, so a caller who wants to know whether the file is complete must call
// Flush itself.
HRESULT CNvEncBaseEncoder::CloseBase() {
  log_.Info(L"CNvEncBaseEncoder::Close() begin");
  Flush();
  SetStatus(L"m_pNvEncoder->DestroyEncoder()");
  if (nvEncoder_) {
    nvEncoder_->DestroyEncoder();
    nvEncoder_.reset();
  }
  context_.Reset();
  device_.Reset();
  SetStatus(L"UCC_Destroy()");
  converter_.Destroy();
  SetStatus(L"");
  log_.Info(L"CNvEncBaseEncoder::Close() end");
  return S_OK;
}

// Forgetting the settings is kept out of CloseBase, so the session can also be torn down without
// it, as in the destructor.
HRESULT CNvEncBaseEncoder::Close() noexcept try {
  const HRESULT hr = CloseBase();
  ForgetSettings();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
