// Burns both annotation layers (the highlight veil and the strokes) into
// 1080p "BGR4" frames through CompositeOntoFrame, beside libavfilter's
// overlay filter putting the same two pictures over the same video
// (straight-alpha BGRA over BGRA with an opaque alpha, the filter's own RGB
// path, so no conversion is timed), one thread each, the medians of rounds
// that alternate between the two, with their spread. Ours also scales each layer to the frame, as the player does.

#include <QApplication>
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
#include "JovFilePlayer/preview/annotation/AnnoCompositing.h"
#include "JovFilePlayer/preview/annotation/CAnnoToolWnd.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The work in one timed run. PeerMs checks its output count against this number and main turns
// milliseconds into a rate with it.
constexpr int kFrames = 60;
constexpr int kRounds = 5;

// A palette without a window: creation, drawing and clicks are stubbed out, and the tool and
// colour a user would pick are set straight into the inherited fields.
class BenchPalette final : public CAnnoToolWnd {
 public:
  BenchPalette() : CAnnoToolWnd(nullptr, nullptr) {
    tool_ = kAnnoToolRect;
    colour_ = 1;
  }
  void SetTool(int tool) { tool_ = tool; }

 protected:
  void OnCreate() override {}
  void DrawButtons(QImage&) override {}
  bool OnClick(QPoint) override { return false; }
};

struct Layers {
  std::unique_ptr<CAnnotationLayer> veil;
  std::unique_ptr<CAnnotationLayer> strokes;
};

// A few rectangles and lines over the whole preview, rendered once.
bool MakeLayers(IDirect3D9Ex* d3d, Layers& layers) {
  auto palette = std::make_shared<BenchPalette>();
  auto model = std::make_shared<CAnnoManager>(palette);
  const RECT area{0, 0, kWidth, kHeight};
  const QRect preview(0, 0, kWidth, kHeight);
  // Alternates three rectangles with three lines. Stroke 0 runs from (100,100) to (400,300) and
  // stroke 5 from (1350,700) to (1650,800), so all of them stay inside the 1920x1080 area.
  for (int i = 0; i < 6; ++i) {
    palette->SetTool(i % 2 ? kAnnoToolLine : kAnnoToolRect);
    const POINT from{100 + 250 * i, 100 + 120 * i};
    const POINT to{400 + 250 * i, 300 + 100 * i};
    model->BeginStroke(0x0001, from, area);
    model->ContinueStroke(to, area);
    model->EndStroke(to, area);
  }
  layers.veil = std::make_unique<CAnnotationLayer>(d3d, CAnnotationLayer::kVeilLayer, model, nullptr);
  layers.strokes = std::make_unique<CAnnotationLayer>(d3d, CAnnotationLayer::kStrokesLayer, model, nullptr);
  // Stops at the first step that fails. Both geometry rectangles have the full frame size, which
  // LayerFrame relies on when it copies kHeight rows of kWidth pixels from the rendered picture.
  for (CAnnotationLayer* layer : {layers.veil.get(), layers.strokes.get()})
    if (FAILED(layer->Create()) || FAILED(layer->SetLayerGeometry(preview, preview)) || FAILED(layer->RenderLayer()))
      return false;
  return true;
}

// Prepares the frame outside the clock and times only the kFrames composites. A source frame that
// cannot be made gives -1; a failed composite aborts, because the timed lambda has no result to
// report it with.
double OursMs(const Layers& layers) {
  platform::ComPtr<IRovaVideoInfo> format;
  CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
  bench::Require(format->SetFourCC(VideoFourCC_BGR4), "SetFourCC");
  format->SetSize(RovaMakePair(kWidth, kHeight));
  bench::Require(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), "SetDisplayAspectRatio");
  format->SetFieldOrder(2);
  platform::ComPtr<IRovaVideoFrame> source;
  if (FAILED(CreateRovaSystemMemoryVideoFrame(source.ReleaseAndGetAddressOf(), format.Get(), nullptr))) return -1;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(source.Get());
  std::memset(memory->GetBufferPointer(), 120, static_cast<size_t>(memory->GetBufferSize()));
  // Veil first, strokes second, the order in which PeerMs chains its overlays; both sides must
  // stack alike to be comparable.
  CAnnotationLayer* const both[] = {layers.veil.get(), layers.strokes.get()};
  return bench::TimedMs([&] {
    for (int k = 0; k < kFrames; ++k) {
      platform::ComPtr<IRovaVideoFrame> result;
      if (FAILED(CompositeOntoFrame(both, source.Get(), result.ReleaseAndGetAddressOf()))) std::abort();
    }
  });
}

// avfilter_graph_free wants the address of a pointer so that it can null it; the by-value
// parameter supplies one. It also frees the filters in the graph, so PeerMs can hold those as raw
// pointers.
struct GraphDeleter {
  void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// Format and size must be set before av_frame_get_buffer, which computes the allocation from them.
// Alignment 0 leaves the row padding to the library, so linesize may exceed 7680 bytes and callers
// must step by it.
FramePtr BgraFrame() {
  FramePtr frame(av_frame_alloc());
  frame->format = AV_PIX_FMT_BGRA;
  frame->width = kWidth;
  frame->height = kHeight;
  av_frame_get_buffer(frame.get(), 0);
  return frame;
}

// The layer's last picture as a straight-alpha BGRA frame.
FramePtr LayerFrame(CAnnotationLayer& layer) {
  // Format_ARGB32 is not premultiplied, and on a little-endian machine its bytes lie as B, G, R,
  // A, which is what AV_PIX_FMT_BGRA means.
  const QImage picture = layer.Picture().convertToFormat(QImage::Format_ARGB32);
  FramePtr frame = BgraFrame();
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(frame->data[0] + y * frame->linesize[0], picture.constScanLine(y), size_t(kWidth) * 4);
  return frame;
}

double PeerMs(const Layers& layers) {
  std::unique_ptr<AVFilterGraph, GraphDeleter> graph(avfilter_graph_alloc());
  graph->nb_threads = 1;
  char arguments[160];
  std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=bgra:time_base=1/25:pixel_aspect=1/1", kWidth,
                kHeight);
  AVFilterContext* sources[3] = {};
  AVFilterContext* overlays[2] = {};
  AVFilterContext* sink = nullptr;
  const char* names[3] = {"video", "veil", "strokes"};
  for (int i = 0; i < 3; ++i)
    if (avfilter_graph_create_filter(&sources[i], avfilter_get_by_name("buffer"), names[i], arguments, nullptr,
                                     graph.get()) < 0)
      return -1;
  for (int i = 0; i < 2; ++i)
    if (avfilter_graph_create_filter(&overlays[i], avfilter_get_by_name("overlay"), names[i + 1],
                                     "format=rgb:eof_action=pass", nullptr, graph.get()) < 0)
      return -1;
  // Pad 0 of an overlay takes the main picture and pad 1 the one laid over it: video and veil
  // enter the first overlay, its output and the strokes the second.
  if (avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph.get()) <
          0 ||
      avfilter_link(sources[0], 0, overlays[0], 0) < 0 || avfilter_link(sources[1], 0, overlays[0], 1) < 0 ||
      avfilter_link(overlays[0], 0, overlays[1], 0) < 0 || avfilter_link(sources[2], 0, overlays[1], 1) < 0 ||
      avfilter_link(overlays[1], 0, sink, 0) < 0 || avfilter_graph_config(graph.get(), nullptr) < 0)
    return -1;
  FramePtr video = BgraFrame();
  std::memset(video->data[0], 120, size_t(video->linesize[0]) * kHeight);
  const FramePtr pictures[3] = {std::move(video), LayerFrame(*layers.veil), LayerFrame(*layers.strokes)};
  FramePtr output(av_frame_alloc());
  int outputs = 0;
  const double ms = bench::TimedMs([&] {
    for (int k = 0; k < kFrames; ++k) {
      for (int i = 0; i < 3; ++i) {
        // The clone is a new reference to the same pixels, not a copy. The buffer source takes
        // that reference over and leaves the frame empty, so the originals serve all 60 passes
        // while each clone carries its own timestamp.
        FramePtr frame(av_frame_clone(pictures[i].get()));
        frame->pts = k;
        if (av_buffersrc_add_frame(sources[i], frame.get()) < 0) std::abort();
      }
      while (av_buffersink_get_frame(sink, output.get()) >= 0) {
        ++outputs;
        av_frame_unref(output.get());
      }
    }
    // A null frame signals the end of an input. The overlays may hold pictures back until they
    // know what follows on each input, so without this the last ones might never reach the sink.
    for (AVFilterContext* source : sources)
      if (av_buffersrc_add_frame(source, nullptr) < 0) std::abort();
    while (av_buffersink_get_frame(sink, output.get()) >= 0) {
      ++outputs;
      av_frame_unref(output.get());
    }
  });
  return outputs == kFrames ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when the application object is built, so it must come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  av_log_set_level(AV_LOG_ERROR);
  platform::ComPtr<IDirect3D9Ex> d3d;
  Layers layers;
  if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d.ReleaseAndGetAddressOf())) || !MakeLayers(d3d.Get(), layers)) {
    std::fprintf(stderr, "the annotation layers could not be made\n");
    return 1;
  }
  const bench::Rounds rounds = bench::Alternate(
      kRounds, [&] { return OursMs(layers); }, [&] { return PeerMs(layers); });
  if (rounds.Failed()) {
    std::fprintf(stderr, "a run failed\n");
    return 1;
  }
  // The runs return milliseconds for 60 frames; as a rate, 300 ms become 200 frames/s. On rates, a
  // ratio of 1 or more means ours is at least as fast.
  const bench::Rounds rates = rounds.PerSecond(kFrames);
  const bench::RoundsTable table("frames/s", kRounds);
  table.Row("both layers over 1080p", rates, "libavfilter overlay x2",
            rates.Ratio().median >= 1 ? "target ratio 1.0: met" : "target ratio 1.0: MISSED");
  return 0;
}
