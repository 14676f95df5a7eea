/*
 * Opens one of three software decoders by codec, passes its creation result straight back, and
 * answers E_FAIL for a value outside the enum.
 */
#include "SoftwareDecoders.h"

HRESULT MakeDecoder(Codec codec, const platform::codecsdk::McVideoFormat& format, IMCLLDemuxerCallback* source,
                    IMCLLVideoDecoder** out) {
  switch (codec) {
    case Codec::Mpeg2:
      return CMCLLMpegDecoder::CreateInstance(out, &format, 0, source, nullptr);
    case Codec::H264:
      return CMCLLH264Decoder::CreateInstance(out, &format, 0, source, nullptr);
    case Codec::Hevc:
      return CMCLLHevcDecoder::CreateInstance(out, &format, 0, source, nullptr);
  }
  return E_FAIL;
}
