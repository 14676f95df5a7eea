#pragma once
// The audio decoder a demuxer of the low-level reader makes for its audio
// stream, by the stream's coding. There is no fallback: a decoder that
// cannot be made leaves the stream without audio.

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "platform/codecsdk/AudioDecoder.h"

enum class AudioCoding { Aac, MpegAudio, Pcm, ImaAdpcm, Opus, Unsupported };

// The coding of an MP4 stream by the codec SDK's media type.
AudioCoding AudioCodingOfMp4Type(INT mediaType);

struct AudioDecoderRequest {
  AudioCoding coding;
  INT mediaType;   // the codec SDK's media type, which the PCM and ADPCM decoders check
  bool bigEndian;  // PCM samples stored big-endian ('twos')
  const platform::codecsdk::McAudioFormat* format;
  INT blockAlign;  // IMA ADPCM: the bytes of one coded block
  IMCLLDemuxerCallback* source;
  void* streamContext;  // handed back on every packet read
  IRovaLogger* logger;
};

// ROVA_E_NOT_SUPPORTED for a coding without a decoder.
[[nodiscard]] HRESULT CreateAudioDecoder(const AudioDecoderRequest& request, IMCLLAudioDecoder** out);
