#pragma once
// What the Ogg Vorbis and Ogg Opus readers share: the decoding libraries'
// I/O callbacks over the reader's file, the bitrate they report, and the
// cache fill that decodes from an exact sample position on.

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <opus/opusfile.h>
#include <vorbis/vorbisfile.h>

#include <functional>

#include "RovaReader/audio/AudioFile.h"
#include "RovaReader/audio/AudioSampleCache.h"
#include "common/log/RovaLog.h"

// Callbacks whose data source is an AudioFile; closing is left to its owner.
ov_callbacks VorbisFileCallbacks();
OpusFileCallbacks OpusFileCallbacksOf();

// A library's average bitrate rounded up to whole kbit/s; 0 when the
// library has none.
INT RoundedBitrate(double bitsPerSecond);

// One decoding library as the cache fill drives it.
struct OggDecoderCalls {
  // The library's current sample position.
  std::function<INT64()> tell;
  // 0 on success, else the library's error.
  std::function<int(INT64 position)> seek;
  // Decodes 16-bit PCM into up to capacity bytes: the bytes written (0 at
  // the end, negative for the library's error) and the link they belong to.
  std::function<long(BYTE* bytes, size_t capacity, int* link)> read;
  // Whether a link has the layout of the first one.
  std::function<bool(int link)> sameLayout;
};

// Fills the cache from position on with at least wanted frames, or one
// second (secondFrames), up to the audio length. Decoding stops at a link
// of another layout: its samples would not fit the reported format.
[[nodiscard]] HRESULT FillOggCache(AudioSampleCache& cache, INT64 position, INT wanted, INT64 length,
                                   INT64 secondFrames, INT blockAlign, const OggDecoderCalls& calls,
                                   const CRovaLog& log);
