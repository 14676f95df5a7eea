#include "platform/codecsdk/engine/ImportSampleConversion.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform::codecsdk {
namespace {

// A float scaled to full scale, clipped to [-full, full - 1] and rounded to
// the nearest integer, halves to even, as lrintf rounds: every sample of a
// float decoder goes through here, so no library call. Clipping first keeps
// the value far below 2^51, where adding and taking away 1.5 x 2^52 in double
// leaves it rounded; NaN clips to -full.
std::int32_t RoundClipped(float scaled, double full) {
  constexpr double kRounder = 6755399441055744.0;
  double value = scaled;
  if (!(value >= -full)) value = -full;
  if (value > full - 1) value = full - 1;
  return static_cast<std::int32_t>((value + kRounder) - kRounder);
}

// Sample at of a plane in the packed form of a read format, as a value of
// `bits` bits.
std::int32_t SampleValue(AVSampleFormat packed, const std::uint8_t* data, int at, int bits) {
  const double full = bits == 16 ? 32768.0 : 8388608.0;
  switch (packed) {
    case AV_SAMPLE_FMT_U8:
      return (data[at] - 128) * (1 << (bits - 8));
    case AV_SAMPLE_FMT_S16:
      return reinterpret_cast<const std::int16_t*>(data)[at] * (1 << (bits - 16));
    case AV_SAMPLE_FMT_S32:
      return reinterpret_cast<const std::int32_t*>(data)[at] >> (32 - bits);
    case AV_SAMPLE_FMT_FLT:
      return RoundClipped(reinterpret_cast<const float*>(data)[at] * static_cast<float>(full), full);
    default:
      return static_cast<std::int32_t>(std::clamp(std::lrint(reinterpret_cast<const double*>(data)[at] * full),
                                                  static_cast<long>(-full), static_cast<long>(full - 1)));
  }
}

void StoreLittleEndian16(std::int32_t value, std::uint8_t* to) {
  to[0] = static_cast<std::uint8_t>(value);
  to[1] = static_cast<std::uint8_t>(value >> 8);
}

#if defined(__x86_64__)
// Four floats as RoundClipped gives them at 16 bits. The bounds are taken
// first with the sample as the second operand, which is what minps and
// maxps return for NaN, so NaN reaches the conversion and comes out as the
// lowest value, as it does above. The conversion rounds as the processor's
// rounding mode says, as the double sum above does.
__m128i RoundClipped16(const float* from) {
  const __m128 scaled = _mm_mul_ps(_mm_loadu_ps(from), _mm_set1_ps(32768.0f));
  const __m128 clipped = _mm_max_ps(_mm_set1_ps(-32768.0f), _mm_min_ps(_mm_set1_ps(32767.0f), scaled));
  return _mm_cvtps_epi32(clipped);
}

__m128i EightRoundClipped16(const float* from) {
  return _mm_packs_epi32(RoundClipped16(from), RoundClipped16(from + 4));
}

// Mono and stereo, the shapes of nearly all compressed sound, eight sample
// frames at a time; what is left goes through the loop below.
int InterleaveVectors(const AVFrame& frame, int from, int count, int channels, std::uint8_t* out) {
  const int whole = count / 8 * 8;
  const auto* first = reinterpret_cast<const float*>(frame.extended_data[0]) + from;
  if (channels == 1) {
    for (int i = 0; i < whole; i += 8) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), EightRoundClipped16(first + i));
    }
    return whole;
  }
  if (channels == 2) {
    const auto* second = reinterpret_cast<const float*>(frame.extended_data[1]) + from;
    for (int i = 0; i < whole; i += 8) {
      const __m128i left = EightRoundClipped16(first + i);
      const __m128i right = EightRoundClipped16(second + i);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i), _mm_unpacklo_epi16(left, right));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i + 16), _mm_unpackhi_epi16(left, right));
    }
    return whole;
  }
  return 0;
}
#else
int InterleaveVectors(const AVFrame&, int, int, int, std::uint8_t*) { return 0; }
#endif

// Planes of floats, as most compressed-audio decoders give them, into
// interleaved 16-bit PCM: the common case, in a loop of its own.
void InterleaveFloatPlanes16(const AVFrame& frame, int first, int count, int channels, std::uint8_t* out) {
  const int done = InterleaveVectors(frame, first, count, channels, out);
  for (int c = 0; c < channels; ++c) {
    const auto* plane = reinterpret_cast<const float*>(frame.extended_data[c]);
    std::uint8_t* to = out + 2 * (done * channels + c);
    for (int i = first + done; i < first + count; ++i, to += 2 * channels) {
      StoreLittleEndian16(RoundClipped(plane[i] * 32768.0f, 32768.0), to);
    }
  }
}

}  // namespace

bool IsImportSampleFormat(AVSampleFormat format) {
  switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL:
      return true;
    default:
      return false;
  }
}

void InterleaveImportSamples(const AVFrame& frame, int first, int count, int channels, int bytesPerSample,
                             std::uint8_t* out) {
  // The format is the frame's, looked up once rather than for every sample.
  const auto format = static_cast<AVSampleFormat>(frame.format);
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  if (planar && packed == AV_SAMPLE_FMT_FLT && bytesPerSample == 2) {
    InterleaveFloatPlanes16(frame, first, count, channels, out);
    return;
  }
  const int bits = bytesPerSample * 8;
  for (int i = first; i < first + count; ++i) {
    for (int c = 0; c < channels; ++c) {
      const std::uint8_t* data = frame.extended_data[planar ? c : 0];
      const std::int32_t value = SampleValue(packed, data, planar ? i : i * channels + c, bits);
      // Little-endian, as the PCM is delivered.
      for (int b = 0; b < bytesPerSample; ++b) *out++ = static_cast<std::uint8_t>(value >> (8 * b));
    }
  }
}

}  // namespace platform::codecsdk
