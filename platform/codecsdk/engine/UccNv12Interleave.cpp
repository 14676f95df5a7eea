/*
 * Builds an NV12 picture from three planes by copying luma rows and weaving U and V into one
 * plane. The public functions pass through CopyLuma and InterleaveChromaRows, which choose by
 * picture size between plain writes and, on x86-64, SSE2 stores that bypass the caches. Both end
 * with a fence, because the row helpers leave streamed stores unordered. Plane 1 of the input
 * supplies the even chroma bytes and plane 2 the odd ones, so the caller passes the planes in U, V
 * order, also for YV12.
 */
#include "platform/codecsdk/engine/UccNv12Interleave.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace platform::codecsdk {
namespace {

const std::uint8_t* RowOf(const SwsPicture& picture, int plane, int row) {
  return picture.data[plane] + static_cast<std::ptrdiff_t>(row) * picture.linesize[plane];
}

std::uint8_t* RowOf(SwsPicture& picture, int plane, int row) {
  return picture.data[plane] + static_cast<std::ptrdiff_t>(row) * picture.linesize[plane];
}

// Starts at sample from, so that it can also finish a row whose first samples were written by
// vector code.
void InterleaveRow(const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* uv, int from, int samples) {
  for (int x = from; x < samples; ++x) {
    uv[2 * x] = u[x];
    uv[2 * x + 1] = v[x];
  }
}

#if defined(__x86_64__)
// _mm_stream_si128 faults on an address that is not a multiple of 16, so this decides whether a
// row may be streamed.
bool OnSixteen(const void* at) { return reinterpret_cast<std::uintptr_t>(at) % 16 == 0; }

// out starts on 16 bytes; the caller fences the streamed stores.
void StreamRow(const std::uint8_t* in, std::uint8_t* out, int bytes) {
  int x = 0;
  // Four stores follow each other directly so that the processor can combine them into whole cache
  // lines. A row of 100 bytes takes one such block, two steps of 16, and leaves 4 bytes to memcpy.
  for (; x + 64 <= bytes; x += 64) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 32));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 48));
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), a);
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 16), b);
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 32), c);
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 48), d);
  }
  for (; x + 16 <= bytes; x += 16)
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)));
  std::memcpy(out + x, in + x, static_cast<std::size_t>(bytes - x));
}

// uv starts on 16 bytes; the caller fences the streamed stores.
void StreamInterleavedRow(const std::uint8_t* u, const std::uint8_t* v, std::uint8_t* uv, int samples) {
  int x = 0;
  // Sixteen samples of each plane give 32 bytes: the low unpack yields u0 v0 to u7 v7, the high
  // one u8 v8 to u15 v15. The output advances by 32, so it stays aligned.
  for (; x + 16 <= samples; x += 16) {
    const __m128i us = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
    const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
    _mm_stream_si128(reinterpret_cast<__m128i*>(uv + 2 * x), _mm_unpacklo_epi8(us, vs));
    _mm_stream_si128(reinterpret_cast<__m128i*>(uv + 2 * x + 16), _mm_unpackhi_epi8(us, vs));
  }
  InterleaveRow(u, v, uv, x, samples);
}

void StreamLuma(const SwsPicture& planar, SwsPicture& semiPlanar, int width, int height) {
  for (int row = 0; row < height; ++row) {
    std::uint8_t* out = RowOf(semiPlanar, 0, row);
    // Tested for each row, since a line size that is not a multiple of 16 aligns some rows and not
    // others.
    if (OnSixteen(out))
      StreamRow(RowOf(planar, 0, row), out, width);
    else
      std::memcpy(out, RowOf(planar, 0, row), static_cast<std::size_t>(width));
  }
}

void StreamChroma(const SwsPicture& planar, SwsPicture& semiPlanar, int width, int height) {
  // Both chroma dimensions round up: a 5 by 5 picture has 3 rows of 3 pairs, 6 bytes each.
  const int chromaWidth = (width + 1) / 2;
  for (int row = 0; row < (height + 1) / 2; ++row) {
    std::uint8_t* uv = RowOf(semiPlanar, 1, row);
    if (OnSixteen(uv))
      StreamInterleavedRow(RowOf(planar, 1, row), RowOf(planar, 2, row), uv, chromaWidth);
    else
      InterleaveRow(RowOf(planar, 1, row), RowOf(planar, 2, row), uv, 0, chromaWidth);
  }
}
#endif

// The rows streamed reach memory before the picture is handed on.
void FenceStreamedRows() {
#if defined(__x86_64__)
  // Streamed stores are weakly ordered; without the fence another thread could see the picture
  // announced as ready before its bytes. It also runs when nothing was streamed, which changes no
  // result.
  _mm_sfence();
#endif
}

bool StreamsPicture(int width, int height) {
#if defined(__x86_64__)
  // The product is formed in 64 bits so that it cannot overflow. 1280 by 720 is 921600 bytes and
  // streams; 640 by 480 is 307200 and does not.
  return static_cast<std::int64_t>(width) * height >= kStreamedLumaBytes;
#else
  (void)width;
  (void)height;
  return false;
#endif
}

void CopyLuma(const SwsPicture& planar, SwsPicture& semiPlanar, int width, int height) {
#if defined(__x86_64__)
  if (StreamsPicture(width, height)) {
    StreamLuma(planar, semiPlanar, width, height);
    return;
  }
#endif
  // Copied row by row because the two pictures may have different line sizes.
  for (int row = 0; row < height; ++row)
    std::memcpy(RowOf(semiPlanar, 0, row), RowOf(planar, 0, row), static_cast<std::size_t>(width));
}

void InterleaveChromaRows(const SwsPicture& planar, SwsPicture& semiPlanar, int width, int height) {
#if defined(__x86_64__)
  // Decided by the luma size, although only chroma is written, so both planes of a picture go the
  // same way.
  if (StreamsPicture(width, height)) {
    StreamChroma(planar, semiPlanar, width, height);
    return;
  }
#endif
  for (int row = 0; row < (height + 1) / 2; ++row)
    InterleaveRow(RowOf(planar, 1, row), RowOf(planar, 2, row), RowOf(semiPlanar, 1, row), 0, (width + 1) / 2);
}

}  // namespace

void InterleaveChroma(const SwsPicture& planar, const SwsPicture& semiPlanar, int width, int height) {
  // The copy selects the writable RowOf; it points to the same planes, so the samples land in the
  // caller's picture.
  SwsPicture out = semiPlanar;
  CopyLuma(planar, out, width, height);
  InterleaveChromaRows(planar, out, width, height);
  FenceStreamedRows();
}

void InterleaveChromaOnly(const SwsPicture& planar, const SwsPicture& semiPlanar, int width, int height) {
  SwsPicture out = semiPlanar;
  // Plane 0 of either picture is neither read nor written here.
  InterleaveChromaRows(planar, out, width, height);
  FenceStreamedRows();
}

}  // namespace platform::codecsdk
