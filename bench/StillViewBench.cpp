// Times the still view's SetFile and first paint of a generated 4000x3000
// JPEG fitted to an 800x600 view, beside a plain libavcodec loop in the same
// process doing the same work: read the file, decode it with the mjpeg
// decoder and scale it to the fitted size with libswscale into 32-bit
// pixels. The two take turns for five rounds; prints each side's median
// round with the fastest and slowest, the median of the rounds' ratios, and
// whether the view keeps within 1.25 times the peer (peer / ours at least
// 0.8, on the median ratio); fails only when a measurement could not be
// made.

#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "JovStillViewer/view/CStillView.h"
#include "RunFfmpeg.h"
#include "platform/text/Path.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 5;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

// The peer: the file decoded by libavcodec's mjpeg decoder and scaled to
// width x height BGRA by libswscale; false when a step failed.
bool PlainDecodeAndScale(const fs::path& file, int width, int height) {
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  bytes.resize(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  if (!codec) return false;
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> context(
      avcodec_alloc_context3(codec), [](AVCodecContext* owned) { avcodec_free_context(&owned); });
  if (!context || avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* owned) { av_packet_free(&owned); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* owned) { av_frame_free(&owned); });
  packet->data = bytes.data();
  packet->size = static_cast<int>(bytes.size() - AV_INPUT_BUFFER_PADDING_SIZE);
  if (avcodec_send_packet(context.get(), packet.get()) < 0) return false;
  if (avcodec_receive_frame(context.get(), frame.get()) < 0) return false;
  SwsContext* scaler = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                      height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  return rows == height;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  av_log_set_level(AV_LOG_ERROR);
  QApplication application(argc, argv);
  const fs::path folder = fs::temp_directory_path() / ("still-view-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path still = folder / "still.jpg";
  if (!bench::RunFfmpeg(
          {"-f", "lavfi", "-i", "testsrc2=size=4000x3000:rate=1", "-frames:v", "1", "-q:v", "2", still.string()})) {
    std::fprintf(stderr, "ffmpeg could not make the test still\n");
    return 1;
  }

  QWidget frame;
  frame.resize(kViewWidth, kViewHeight);
  auto* view = new CStillView(&frame, &frame);
  view->setGeometry(0, 0, kViewWidth, kViewHeight);
  frame.show();
  application.processEvents();
  const std::wstring path = platform::WideFromPath(still);
  // One showing before the rounds tells the fitted size the peer scales to.
  view->SetFile(path, 1, 0);
  view->viewport()->repaint();
  if (!view->HasStill()) {
    std::fprintf(stderr, "the view did not show the still\n");
    return 1;
  }
  const QSize fitted(static_cast<int>(4000 * std::pow(100.0, view->ZoomExponent()) / 100),
                     static_cast<int>(3000 * std::pow(100.0, view->ZoomExponent()) / 100));
  const bench::Rounds rounds = bench::Alternate(
      kRuns,
      [&] {
        view->SetFile({}, 1, 0);
        const double ms = bench::TimedMs([&] {
          view->SetFile(path, 1, 0);
          view->viewport()->repaint();
        });
        return view->HasStill() ? ms : -1;
      },
      [&] {
        bool decoded = false;
        const double ms =
            bench::TimedMs([&] { decoded = PlainDecodeAndScale(still, fitted.width(), fitted.height()); });
        return decoded ? ms : -1;
      });
  fs::remove_all(folder);
  if (rounds.Failed()) {
    std::fprintf(stderr, "the view did not show the still or the plain libavcodec decode failed\n");
    return 1;
  }
  const bench::RoundsTable table("ms", kRuns, 30);
  table.Row("4000x3000 JPEG, fit, first paint", rounds, "libavcodec mjpeg + libswscale to the same size",
            1 / rounds.Ratio().median >= 0.8 ? "peer/ours >= 0.8: met" : "peer/ours >= 0.8: MISSED");
  return 0;
}
