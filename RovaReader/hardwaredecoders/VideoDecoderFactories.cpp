/*
 * Chooses a decoder kind from the format code and the open flags, then calls that class's
 * CreateInstance with the fields of the request. The choice is a function of its own that creates
 * nothing, so it can be asked for without opening a decoder. The result of the chosen class is
 * returned as it is: when it fails, no other kind is tried.
 */
#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"

#include "RovaReader/hardwaredecoders/CNvDecBridge.h"
#include "RovaReader/hardwaredecoders/CQSVDecoder.h"
#include "RovaReader/hardwaredecoders/CVCEDecoder.h"
#include "RovaReader/softwaredecoders/CDav1dDecoder.h"
#include "RovaReader/softwaredecoders/CLibvpxDecoder.h"
#include "RovaReader/softwaredecoders/CMCLLVideoDecoders.h"
#include "RovaReader/softwaredecoders/CMFVideoDecoder.h"
#include "common/log/RovaLog.h"

namespace {

// The formats for which the hardware flags count at all. Passing here does not promise that the
// chosen hardware takes the format: VP9 with the AMF flag gets through, and CVCEDecoder then has
// no component for it.
bool HardwareAllowed(UINT formatCode) {
  switch (formatCode) {
    case kVideoFormatMpeg2:
    case kVideoFormatH264:
    case kVideoFormatHevc:
    case kVideoFormatVp8:
    case kVideoFormatVp9:
    case kVideoFormatAv1:
      return true;
    default:
      return false;
  }
}

[[nodiscard]] HRESULT CreateNvDecDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  return CNvDecBridge::CreateInstance(out, request.formatCode, request.format, request.flags, request.device,
                                      request.source, request.logger);
}

[[nodiscard]] HRESULT CreateQuickSyncDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  return CQSVDecoder::CreateInstance(out, request.formatCode, request.format, request.flags, request.device,
                                     request.source, request.logger);
}

// The only creator here that hands on the codec configuration, which CVCEDecoder parses and gives
// to its component.
[[nodiscard]] HRESULT CreateAmdDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  return CVCEDecoder::CreateInstance(out, request.formatCode, request.format, request.configuration,
                                     request.configurationLength, request.flags, request.device, request.source,
                                     request.logger);
}

[[nodiscard]] HRESULT CreateMediaFoundationDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  return CMFVideoDecoder::CreateInstance(out, static_cast<INT>(request.formatCode), request.format, request.flags, 0,
                                         request.source, request.logger);
}

// Reached for formats outside the hardware list and for listed ones opened without a hardware
// flag.
[[nodiscard]] HRESULT CreateSoftwareDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  switch (request.formatCode) {
    case kVideoFormatMpeg2:
      return CMCLLMpegDecoder::CreateInstance(out, request.format, request.flags, request.source, request.logger);
    case kVideoFormatH264:
      return CMCLLH264Decoder::CreateInstance(out, request.format, request.flags, request.source, request.logger);
    case kVideoFormatHevc:
      return CMCLLHevcDecoder::CreateInstance(out, request.format, request.flags, request.source, request.logger);
    case kVideoFormatAv1:
      return CDav1dDecoder::CreateInstance(out, request.format, request.flags, request.source, request.logger);
    // One class serves both formats, so it is told which by the format code; the cases above each
    // have a class of their own.
    case kVideoFormatVp8:
    case kVideoFormatVp9:
      return CLibvpxDecoder::CreateInstance(out, static_cast<INT>(request.formatCode), request.format, request.flags, 0,
                                            request.source, request.logger);
    default:
      CRovaLog(request.logger).Error(L"no software decoder for format 0x%08x", request.formatCode);
      return ROVA_E_NOT_SUPPORTED;
  }
}

}  // namespace

// MPEG-4 and Motion JPEG are settled before the flags are looked at, so they go to Media
// Foundation even when a hardware flag is set.
VideoDecoderKind ChooseVideoDecoder(UINT formatCode, UINT flags) {
  if (formatCode == kVideoFormatMpeg4 || formatCode == kVideoFormatMotionJpeg) return VideoDecoderKind::MediaFoundation;
  if (HardwareAllowed(formatCode)) {
    // The order of the tests is the precedence when several flags are set: with both the NVDEC and
    // the AMF flag, H.264 goes to NVDEC. With none of the three, it falls through to software.
    if (flags & RovaOpen_Nvdec) return VideoDecoderKind::NvDec;
    if (flags & RovaOpen_QuickSync) return VideoDecoderKind::QuickSync;
    if (flags & RovaOpen_Amf) return VideoDecoderKind::Amd;
  }
  return VideoDecoderKind::Software;
}

HRESULT CreateVideoDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out) {
  switch (ChooseVideoDecoder(request.formatCode, request.flags)) {
    case VideoDecoderKind::NvDec:
      return CreateNvDecDecoder(request, out);
    case VideoDecoderKind::QuickSync:
      return CreateQuickSyncDecoder(request, out);
    case VideoDecoderKind::Amd:
      return CreateAmdDecoder(request, out);
    case VideoDecoderKind::MediaFoundation:
      return CreateMediaFoundationDecoder(request, out);
    case VideoDecoderKind::Software:
      return CreateSoftwareDecoder(request, out);
  }
  // Every kind that ChooseVideoDecoder returns has a case above, so this is reached only if a new
  // kind is added without one.
  return E_UNEXPECTED;
}
