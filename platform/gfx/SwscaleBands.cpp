#include "platform/gfx/SwscaleBands.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/com/Result.h"

namespace platform::gfx {
namespace {

// A band of fewer rows costs more in its thread than it saves.
constexpr int kLeastBandRows = 128;
constexpr unsigned kMostBands = 8;

struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

void LeaveMemory(void*, std::uint8_t*) {}

// A frame over memory the caller owns. It is given a buffer reference that
// frees nothing, since libswscale copies a frame without one.
FramePtr FrameOver(std::uint8_t* const (&planes)[4], const int (&pitches)[4]) {
  FramePtr frame(av_frame_alloc());
  if (!frame) return nullptr;
  frame->buf[0] = av_buffer_create(planes[0], 1, &LeaveMemory, nullptr, 0);
  if (!frame->buf[0]) return nullptr;
  for (int plane = 0; plane < 4; ++plane) {
    frame->data[plane] = planes[plane];
    frame->linesize[plane] = pitches[plane];
  }
  return frame;
}

// Rows [first, first + rows) of the conversion by converter.
[[nodiscard]] bool ConvertBand(SwsContext* converter, const SwscaleRegion& region, int first, int rows) {
  std::uint8_t* const source[4] = {
      const_cast<std::uint8_t*>(region.planes[0]), const_cast<std::uint8_t*>(region.planes[1]),
      const_cast<std::uint8_t*>(region.planes[2]), const_cast<std::uint8_t*>(region.planes[3])};
  std::uint8_t* const out[4] = {region.out, nullptr, nullptr, nullptr};
  const int outPitches[4] = {region.outPitch, 0, 0, 0};
  const FramePtr from = FrameOver(source, region.pitches);
  const FramePtr to = FrameOver(out, outPitches);
  if (!from || !to || sws_frame_start(converter, to.get(), from.get()) < 0) return false;
  const bool converted = sws_send_slice(converter, 0, static_cast<unsigned>(region.height)) >= 0 &&
                         sws_receive_slice(converter, static_cast<unsigned>(first), static_cast<unsigned>(rows)) >= 0;
  sws_frame_end(converter);
  return converted;
}

}  // namespace

int SwscaleBandCount(int rows) {
  const int cores = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostBands));
  return std::clamp(rows / kLeastBandRows, 1, cores);
}

HRESULT SwscaleInBands(BandWorkers& workers, std::span<SwsContext* const> converters, const SwscaleRegion& region) {
  const int bands = static_cast<int>(converters.size());
  if (bands < 1) return E_FAIL;
  // Bands start on the rows every converter may begin at and on the chroma
  // grid.
  const int alignment = std::max(2, static_cast<int>(sws_receive_slice_alignment(converters[0])));
  const int leastRows = (region.height + bands - 1) / bands;
  const int bandRows = (leastRows + alignment - 1) / alignment * alignment;
  std::atomic<bool> failed{false};
  workers.Run(bands, [&](int band) {
    const int first = band * bandRows;
    const int rows = std::min(bandRows, region.height - first);
    if (rows > 0 && !ConvertBand(converters[static_cast<std::size_t>(band)], region, first, rows)) failed = true;
  });
  return failed ? E_FAIL : S_OK;
}

}  // namespace platform::gfx
