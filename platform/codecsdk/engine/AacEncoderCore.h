#pragma once
// The AAC encoder behind AacEncoder.h: libavcodec's "aac" (LC) on 1,024-sample
// frames of 16-bit interleaved PCM, each frame written with its 7-byte ADTS
// header into the output buffer stream and announced through its auxiliary
// information (kAacAudioUnitCode). One thread at a time.

#include <cstdint>

#include "platform/codecsdk/records/AacAudioUnit.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

struct AacOutAudio;

// The ADTS index of a sampling rate, -1 for a rate ADTS cannot state.
int AacSamplingRateIndex(int rate);

// Null on failure, with the reason reported through the callbacks (may be
// null; they must outlive the encoder). The rate must have an ADTS index.
AacOutAudio* NewAacEncoder(const McCallbacks* callbacks, int channels, int samplingRate, std::int32_t bitRate);
void FreeAacEncoder(AacOutAudio* encoder);

void SetAacOutput(AacOutAudio& encoder, BufferStream& output);
bool HasAacOutput(const AacOutAudio& encoder);
// Encodes what the bytes complete (a sample frame cut by the end waits for
// the next put); 0, or 2 when encoding or writing failed. encoder has an output.
int PutAacBytes(AacOutAudio* encoder, const std::uint8_t* data, std::uint32_t length);
// Encodes what waits (unless abort) and drains the codec; 0 or 2.
int FinishAac(AacOutAudio* encoder, int abort);

}  // namespace platform::codecsdk
