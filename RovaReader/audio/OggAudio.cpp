/*
 * Connects an AudioFile to the C callbacks of libvorbisfile and opusfile, and refills a sample
 * cache from either library. The callbacks recover the file from their untyped source pointer.
 * FillOggCache() sees the decoding library only through OggDecoderCalls, so one loop serves both
 * formats.
 */
#include "RovaReader/audio/OggAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

AudioFile& File(void* source) { return *static_cast<AudioFile*>(source); }

// SEEK_SET keeps the base at 0. SEEK_END adds the offset to the file size, so -100 in a 1000-byte
// file seeks to 900.
[[nodiscard]] bool SeekFile(AudioFile& file, INT64 offset, int whence) {
  INT64 base = 0;
  if (whence == SEEK_CUR) base = file.Tell();
  if (whence == SEEK_END && !file.Size(&base)) return false;
  return file.Seek(base + offset);
}

// Counts whole items as fread does: 10 bytes read with size 4 return 2. The size test guards the
// division.
size_t VorbisRead(void* bytes, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  size_t read = 0;
  if (!File(source).Read(bytes, size * count, &read)) return 0;
  return read / size;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence) { return SeekFile(File(source), offset, whence) ? 0 : -1; }

long VorbisTell(void* source) { return static_cast<long>(File(source).Tell()); }

// A negative count is refused before the cast to size_t, which would turn it into a huge length.
int OpusRead(void* source, unsigned char* bytes, int count) {
  size_t read = 0;
  if (count < 0 || !File(source).Read(bytes, static_cast<size_t>(count), &read)) return -1;
  return static_cast<int>(read);
}

int OpusSeek(void* source, opus_int64 offset, int whence) { return SeekFile(File(source), offset, whence) ? 0 : -1; }

opus_int64 OpusTell(void* source) { return File(source).Tell(); }

}  // namespace

// The members are positional: the null close callback comes third here but last in
// OpusFileCallbacks.
ov_callbacks VorbisFileCallbacks() { return {&VorbisRead, &VorbisSeek, nullptr, &VorbisTell}; }

OpusFileCallbacks OpusFileCallbacksOf() { return {&OpusRead, &OpusSeek, &OpusTell, nullptr}; }

INT RoundedBitrate(double bitsPerSecond) {
  // The negated test also catches NaN. 127250 passes it and becomes 128000.
  if (!(bitsPerSecond > 0)) return 0;
  const double rounded = std::ceil(bitsPerSecond / 1000.0) * 1000.0;
  return rounded >= std::numeric_limits<INT>::max() ? std::numeric_limits<INT>::max() : static_cast<INT>(rounded);
}

HRESULT FillOggCache(AudioSampleCache& cache, INT64 position, INT wanted, INT64 length, INT64 secondFrames,
                     INT blockAlign, const OggDecoderCalls& calls, const CRovaLog& log) {
  // Emptied first, so a position at or past the end succeeds with no samples.
  cache.Empty();
  if (position >= length) return S_OK;
  // Sequential reads continue where the library stands; only a jump seeks.
  if (calls.tell() != position) {
    const int error = calls.seek(position);
    if (error != 0) {
      log.Error(L"ov_pcm_seek() failed. error : %d", error);
      return E_FAIL;
    }
  }
  // With 1000 frames wanted, a second of 48000 and 20000 left, 20000 are decoded.
  const INT64 frames = std::min(std::max<INT64>(wanted, secondFrames), length - position);
  BYTE* bytes = cache.Prepare(static_cast<size_t>(frames) * static_cast<size_t>(blockAlign));
  size_t filled = 0;
  while (filled < cache.Capacity()) {
    int link = 0;
    const long got = calls.read(bytes + filled, cache.Capacity() - filled, &link);
    if (got < 0) {
      log.Error(L"ov_read() failed. error : %d", static_cast<INT>(got));
      return E_FAIL;
    }
    // Tested before filled advances, so bytes just decoded from a link of another layout are not
    // counted.
    if (got == 0 || !calls.sameLayout(link)) break;
    filled += static_cast<size_t>(got);
  }
  cache.Fill(position, filled);
  return S_OK;
}
