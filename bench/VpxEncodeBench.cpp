// Encodes 10 s of 720p NV12 testsrc2 (300 pictures at 30 fps) through the
// software VP9 back end, beside libvpx called directly with the same
// configuration (profile 0, 2 Mbit/s CBR, GOP setting 30: key frames 29 pictures apart,
// row multithreading, speed 9, the good-quality deadline, up to 16 threads)
// on the same pictures, which it splits from NV12 itself as the back end's
// converter does; in the same run. Reports pictures per second and the
// ratio of the times (ours / peer, target at most 1.1), medians of
// alternating rounds with their spread.

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "BenchTable.h"
#include "RovaTool.h"
#include "TeskEncEngine/vp9/CVpxEncoder.h"
#include "TestsrcEncodeBench.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kPictures = 300;
constexpr int kDistinct = 30;
constexpr int kBitrate = 2000000;
constexpr int kGop = 30;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 1.1;

// Our back end with those settings.
HRESULT CreateOurs(IRovaVideoInfo* format, ITeskVideoEncoder** encoder) {
  TeskVp9EncodeParam settings{};
  settings.RateControlMode = 0;
  settings.Bitrate = kBitrate;
  settings.EncodeQuality = 7;
  settings.GopNum = kGop;
  return CVpxEncoder::CreateInstance(encoder, nullptr, format, &settings);
}

// The same work on libvpx directly.
double Peer(const std::vector<std::vector<BYTE>>& pictures) {
  // Lives outside the lambda so that the check at the end sees it. An early return leaves it at 0,
  // which turns the result into -1 instead of a very short time.
  int packets = 0;
  const double ms = bench::TimedMs([&] {
    vpx_codec_enc_cfg_t config{};
    if (vpx_codec_enc_config_default(vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK) return;
    // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one
    // thread, and a 32-thread machine gives 16.
    config.g_threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    config.g_w = kWidth;
    config.g_h = kHeight;
    // With a time base of one picture, the loop index serves as the timestamp and every duration
    // is 1.
    config.g_timebase = {1, 30};
    // libvpx takes kilobits per second, so 2000000 becomes 2000.
    config.rc_target_bitrate = kBitrate / 1000;
    config.rc_end_usage = VPX_CBR;
    // The encoder places no key frames by itself; they come from the force flag in the loop below.
    config.kf_mode = VPX_KF_DISABLED;
    config.kf_min_dist = config.kf_max_dist = kGop - 1;
    // From a bitrate of 2000 this gives a buffer of 4000, an initial level of 1000 and an optimal
    // level of 3200, which libvpx reads as milliseconds. Multiplying by 8 before dividing by 10
    // keeps the integer result exact.
    config.rc_buf_sz = 2 * config.rc_target_bitrate;
    config.rc_buf_initial_sz = config.rc_buf_sz / 4;
    config.rc_buf_optimal_sz = config.rc_buf_sz * 8 / 10;
    vpx_codec_ctx_t codec{};
    if (vpx_codec_enc_init(&codec, vpx_codec_vp9_cx(), &config, 0) != VPX_CODEC_OK) return;
    vpx_codec_control(&codec, VP9E_SET_ROW_MT, 1);
    vpx_codec_control(&codec, VP8E_SET_CPUUSED, 9);
    vpx_image_t* image = vpx_img_alloc(nullptr, VPX_IMG_FMT_I420, kWidth, kHeight, 32);
    // Must run after each encode call, since the next call invalidates the packets of the last
    // one. The iterator starts at null each time, and packets that hold no frame are not counted.
    const auto drain = [&] {
      vpx_codec_iter_t iterator = nullptr;
      while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec, &iterator))
        if (packet->kind == VPX_CODEC_CX_FRAME_PKT) ++packets;
    };
    for (int i = 0; i < kPictures; ++i) {
      const BYTE* source = pictures[i % pictures.size()].data();
      // Copied row by row because the image's stride is chosen by libvpx and may be wider than the
      // picture.
      for (int y = 0; y < kHeight; ++y)
        std::copy_n(source + y * kWidth, kWidth, image->planes[0] + y * image->stride[0]);
      for (int y = 0; y < kHeight / 2; ++y) {
        // The interleaved chroma follows the 720 luma rows, with half as many rows of the same
        // width. Column 0 takes bytes 0 and 1 of the row, column 639 takes bytes 1278 and 1279.
        const BYTE* row = source + (kHeight + y) * kWidth;
        BYTE* cb = image->planes[1] + y * image->stride[1];
        BYTE* cr = image->planes[2] + y * image->stride[2];
        for (int x = 0; x < kWidth / 2; ++x) {
          cb[x] = row[2 * x];
          cr[x] = row[2 * x + 1];
        }
      }
      // Forces a key frame at pictures 0, 29, 58 and so on up to 290, eleven in all.
      const vpx_enc_frame_flags_t flags = i % (kGop - 1) == 0 ? VPX_EFLAG_FORCE_KF : 0;
      vpx_codec_encode(&codec, image, i, 1, flags, VPX_DL_GOOD_QUALITY);
      drain();
    }
    // A null image asks the encoder for the pictures it still holds. The loop ends once a round
    // adds no packet; starting from -1 guarantees at least one round.
    for (int before = -1; before != packets;) {
      before = packets;
      vpx_codec_encode(&codec, nullptr, -1, 1, 0, VPX_DL_GOOD_QUALITY);
      drain();
    }
    vpx_img_free(image);
    vpx_codec_destroy(&codec);
  });
  return packets == kPictures ? ms : -1;
}

}  // namespace

int main() {
  const bench::TestsrcEncode setup{.width = kWidth,
                                   .height = kHeight,
                                   .rate = 30,
                                   .distinct = kDistinct,
                                   .pictures = kPictures,
                                   .rounds = kRounds,
                                   .targetRatio = kTargetRatio,
                                   .row = "720p VP9 CBR 2 Mbit/s, 300 pictures",
                                   .peerName = "libvpx direct"};
  return bench::RunTestsrcEncode(setup, CreateOurs, Peer);
}
