#pragma once
// The video decoder a demuxer of the low-level reader makes for a stream:
// a hardware decoder when the open flags ask for one and the format allows
// it, the Media Foundation decoder for the formats only it decodes, else
// the software decoder of the format. There is no fallback: a decoder that
// cannot be made leaves the stream without one, and the demuxer may then
// take another stream.

#include "RovaReader/contract/MCLLDemuxer.h"
#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "platform/codecsdk/records/VideoFormat.h"

// Stream format codes of the low-level demuxers.
constexpr UINT kVideoFormatMpeg2 = 0x10000001;
constexpr UINT kVideoFormatH264 = 0x10000002;
constexpr UINT kVideoFormatMotionJpeg = 0x10000009;
constexpr UINT kVideoFormatMpeg4 = 0x10000013;
constexpr UINT kVideoFormatHevc = 0x10000015;
constexpr UINT kVideoFormatVp8 = 0x10000016;
constexpr UINT kVideoFormatVp9 = 0x10000017;
constexpr UINT kVideoFormatAv1 = 0x10000018;

enum class VideoDecoderKind { NvDec, QuickSync, Amd, MediaFoundation, Software };

// The first of the flags NVDEC, Quick Sync, AMD that is set wins.
VideoDecoderKind ChooseVideoDecoder(UINT formatCode, UINT flags);

struct VideoDecoderRequest {
  UINT formatCode;
  const platform::codecsdk::McVideoFormat* format;
  // The stream's decoder configuration from the container (avcC, hvcC).
  const BYTE* configuration;
  INT configurationLength;
  UINT flags;
  ID3D11Device* device;  // the hardware decoders' device, or null
  IMCLLDemuxerCallback* source;
  IRovaLogger* logger;
};

[[nodiscard]] HRESULT CreateVideoDecoder(const VideoDecoderRequest& request, IMCLLVideoDecoder** out);
