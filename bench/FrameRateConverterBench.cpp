// Converts 1080p I420 pictures from 30000/1001 to 60000/1001 progressive,
// where every second output is an equal blend of two pictures and the others
// are copies, through the frame-rate converter and through libavfilter's
// framerate filter set to blend every in-between output, on one thread
// each. The two take turns, the side that goes first changing from round to
// round, so that a change of the machine's load reaches both; each side's
// time per output picture is the median of its rounds, with their spread.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSourcePictures = 240;
// Both sides cycle through these by index modulo 8, so source picture 8 is picture 0 again.
// Neighbours still differ at that wrap: the ramp jumps back by 7 * 7 = 49 levels, where other
// steps move it by 7.
constexpr int kDistinctPictures = 8;
constexpr int kRounds = 7;

using Clock = std::chrono::steady_clock;

// One round: its milliseconds per output picture and how many outputs came.
struct Round {
  // Negative when setup failed, when the peer refused a picture or when no output came; main
  // passes it on to the rounds as it is.
  double msPerOutput;
  long outputs;
};

// A moving diagonal ramp, so that blends see different neighbours.
BYTE Sample(int picture, int x, int y) { return static_cast<BYTE>((x + 2 * y + 7 * picture) & 0xFF); }

// Writes only the first width bytes of each row, so a stride larger than the width leaves the
// padding untouched.
void FillPlane(BYTE* plane, int stride, int width, int height, int picture) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) plane[y * stride + x] = Sample(picture, x, y);
}

// The context must point to a long that outlives the converter; the picture itself is neither read
// nor kept.
HRESULT CountOutput(UINT64, IRovaVideoFrame*, UINT64, void* context) {
  ++*static_cast<long*>(context);
  return S_OK;
}

Round RunOurs() {
  platform::ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(VideoFourCC_I420), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  format->SetFrameRate(RovaMakePair(30000, 1001));
  format->SetFieldOrder(2);

  std::vector<platform::ComPtr<IRovaVideoFrame>> pictures(kDistinctPictures);
  for (int i = 0; i < kDistinctPictures; ++i) {
    CreateRovaSystemMemoryVideoFrame(pictures[std::size_t(i)].ReleaseAndGetAddressOf(), format.Get(), nullptr);
    BYTE* pixels = platform::QueryAs<IRovaSystemMemoryVideoFrame>(pictures[std::size_t(i)].Get())->GetBufferPointer();
    // The three I420 planes lie one after another without padding: 1920 * 1080 + 2 * 960 * 540 =
    // 3110400 bytes, which is 1920 * 1620, so one call with 1620 rows fills them all.
    FillPlane(pixels, kWidth, kWidth, kHeight * 3 / 2, i);
  }

  // Declared before the converter, so it is destroyed after it and the callback's pointer stays
  // valid for the converter's whole life.
  long outputs = 0;
  platform::ComPtr<IRovaFrameRateConverter> converter;
  if (FAILED(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), format.Get(), RovaMakePair(60000, 1001),
                                          2, &CountOutput, &outputs, nullptr))) {
    std::fprintf(stderr, "CreateRovaFrameRateConverter failed\n");
    return {-1, 0};
  }
  // Pictures and converter exist by now, so their creation stays out of the time, as it does for
  // the peer.
  const auto start = Clock::now();
  for (int k = 0; k < kSourcePictures; ++k)
    bench::Require(converter->PushFrame(pictures[std::size_t(k % kDistinctPictures)].Get(), UINT64(k)), "PushFrame");
  // Flushed before the clock stops, so that outputs delivered here enter both the time and the
  // count.
  bench::Require(converter->Flush(), "Flush");
  const double ms = bench::Milliseconds(Clock::now() - start);
  // With 480 outputs in 960 ms this gives 2 ms; no output gives -1 instead of a division by zero.
  return {outputs > 0 ? ms / double(outputs) : -1, outputs};
}

struct GraphDeleter {
  // The free function wants the address of a pointer and nulls it; here that is the parameter's
  // own copy. It also frees the graph's filters, so the raw contexts in RunPeer own nothing and
  // must not be used after the graph.
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

Round RunPeer() {
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
  // Set before the first filter is created, since filters take their threading from the graph as
  // they are added.
  graph->nb_threads = 1;
  AVFilterContext* source = nullptr;
  AVFilterContext* framerate = nullptr;
  AVFilterContext* sink = nullptr;
  char sourceArgs[160];
  std::snprintf(sourceArgs, sizeof sourceArgs,
                "video_size=%dx%d:pix_fmt=yuv420p:time_base=1001/30000:frame_rate=30000/1001:pixel_aspect=1/1", kWidth,
                kHeight);
  // The time base is one source picture long, so a pts is simply the picture's index. The
  // interpolation range 0 to 255 leaves no positions near a source picture where the filter would
  // copy instead of blend, and flags=0 turns off its scene change detection, which could otherwise
  // suppress blends. Configuration comes last because it needs the finished links.
  if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", sourceArgs, nullptr, graph.get()) <
          0 ||
      avfilter_graph_create_filter(&framerate, avfilter_get_by_name("framerate"), "framerate",
                                   "fps=60000/1001:interp_start=0:interp_end=255:flags=0", nullptr, graph.get()) < 0 ||
      avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) <
          0 ||
      avfilter_link(source, 0, framerate, 0) < 0 || avfilter_link(framerate, 0, sink, 0) < 0 ||
      avfilter_graph_config(graph.get(), nullptr) < 0) {
    std::fprintf(stderr, "the framerate filter graph could not be made\n");
    return {-1, 0};
  }

  std::vector<FramePtr> pictures;
  for (int i = 0; i < kDistinctPictures; ++i) {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    // Needs format, width and height set first. Alignment 0 lets the library choose, so linesize
    // may exceed the width and the fills below take it as their stride.
    av_frame_get_buffer(frame.get(), 0);
    FillPlane(frame->data[0], frame->linesize[0], kWidth, kHeight, i);
    FillPlane(frame->data[1], frame->linesize[1], kWidth / 2, kHeight / 2, i);
    FillPlane(frame->data[2], frame->linesize[2], kWidth / 2, kHeight / 2, i);
    pictures.push_back(std::move(frame));
  }

  long outputs = 0;
  FramePtr output(av_frame_alloc());
  // Empties the sink until it returns a negative code, which covers both "needs more input" and
  // "end of stream". Each picture is unreferenced before the next fetch, which would otherwise
  // overwrite the reference and leak it.
  const auto drain = [&] {
    while (av_buffersink_get_frame(sink, output.get()) >= 0) {
      ++outputs;
      av_frame_unref(output.get());
    }
  };
  const auto start = Clock::now();
  for (int k = 0; k < kSourcePictures; ++k) {
    // The source filter takes over the reference it is given and resets the frame, so a clone is
    // pushed and the stored picture remains for its next turn, 8 steps later. The clone shares the
    // pixels, so no picture copy is timed, and it carries its own pts.
    FramePtr frame(av_frame_clone(pictures[std::size_t(k % kDistinctPictures)].get()));
    frame->pts = k;
    if (av_buffersrc_add_frame(source, frame.get()) < 0) return {-1, 0};
    drain();
  }
  // A null frame marks the end of the stream, which lets the filter release what it still holds to
  // the last drain.
  if (av_buffersrc_add_frame(source, nullptr) < 0) return {-1, 0};
  drain();
  const double ms = bench::Milliseconds(Clock::now() - start);
  return {outputs > 0 ? ms / double(outputs) : -1, outputs};
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  // Overwritten in each round, so the table row shows the counts of the last one; they tell
  // whether both times were divided by a like number of pictures.
  long ourOutputs = 0;
  long peerOutputs = 0;
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        const Round round = RunOurs();
        ourOutputs = round.outputs;
        return round.msPerOutput;
      },
      [&] {
        const Round round = RunPeer();
        peerOutputs = round.outputs;
        return round.msPerOutput;
      });
  if (rounds.Failed()) {
    std::fprintf(stderr, "the converter or the framerate filter gave no output\n");
    return 1;
  }
  std::printf("1080p I420 30000/1001 -> 60000/1001, %d source pictures, one thread each\n", kSourcePictures);
  const bench::RoundsTable table("ms", kRounds, 22);
  table.Row("one output picture", rounds,
            "libavfilter framerate filter, blending (" + std::to_string(peerOutputs) + " outputs against our " +
                std::to_string(ourOutputs) + ")");
  return 0;
}
