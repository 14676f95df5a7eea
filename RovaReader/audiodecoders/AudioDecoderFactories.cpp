/*
 * Maps MP4 media types to an audio coding and turns a decoder request into the matching decoder.
 * The two steps are separate: CreateAudioDecoder() chooses by request.coding alone and passes
 * mediaType on only to the PCM and ADPCM decoders, so a caller must keep both fields consistent.
 */
#include "RovaReader/audiodecoders/AudioDecoderFactories.h"

#include "RovaReader/audiodecoders/CAdpcmDecoder.h"
#include "RovaReader/audiodecoders/CMCLLAudioDecoders.h"
#include "RovaReader/audiodecoders/COpusDecoder.h"
#include "RovaReader/audiodecoders/CPcmDecoder.h"
#include "common/log/RovaLog.h"

namespace {

constexpr INT kMediaTypeMpegAudio = 131;
constexpr INT kMediaTypeAac = 141;

}  // namespace

// Never yields Opus, so a request for that decoder has to set its coding without this mapping.
// Unknown types become Unsupported, which CreateAudioDecoder() refuses.
AudioCoding AudioCodingOfMp4Type(INT mediaType) {
  switch (mediaType) {
    case kMediaTypeMpegAudio:
      return AudioCoding::MpegAudio;
    case kMediaTypeAac:
    // Three consecutive media types, 141 to 143, share the AAC decoder.
    case kMediaTypeAac + 1:
    case kMediaTypeAac + 2:
      return AudioCoding::Aac;
    case kMediaTypeTwosLpcm:
      return AudioCoding::Pcm;
    case kMediaTypeImaAdpcm:
    case kMediaTypeImaAdpcmDvi:
      return AudioCoding::ImaAdpcm;
    default:
      return AudioCoding::Unsupported;
  }
}

// The result of the chosen CreateInstance() is returned unchanged. For an unsupported coding, out
// is not written.
HRESULT CreateAudioDecoder(const AudioDecoderRequest& request, IMCLLAudioDecoder** out) {
  switch (request.coding) {
    case AudioCoding::Aac:
      return CMCLLAacDecoder::CreateInstance(out, request.format, request.source, request.streamContext,
                                             request.logger);
    case AudioCoding::MpegAudio:
      return CMCLLMpaDecoder::CreateInstance(out, request.format, request.source, request.streamContext,
                                             request.logger);
    case AudioCoding::Pcm:
      return CPcmDecoder::CreateInstance(out, request.mediaType, request.bigEndian, request.format, request.source,
                                         request.streamContext, request.logger);
    case AudioCoding::ImaAdpcm:
      return CAdpcmDecoder::CreateInstance(out, request.mediaType, request.format, request.blockAlign, request.source,
                                           request.streamContext, request.logger);
    case AudioCoding::Opus:
      return COpusDecoder::CreateInstance(out, request.format, request.source, request.streamContext, request.logger);
    // Leaves the switch for the log line and error below, as a value outside the enum does too.
    case AudioCoding::Unsupported:
      break;
  }
  CRovaLog(request.logger).Error(L"no audio decoder for media type %d", request.mediaType);
  return ROVA_E_NOT_SUPPORTED;
}
