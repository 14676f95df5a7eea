// Converts 60 s of 48 kHz stereo 16-bit sound to 44.1 kHz through the
// encode process's sampling-rate converter, in the blocks a 29.97 fps run
// hands it, beside libsoxr called directly with the same quality (very
// high, no dither), the same sample type and the same blocks, in the same
// run, the two in alternating rounds; reports seconds of sound converted per
// second and the ratio of the times (ours / peer, target at most 1.1).

#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "JovExEncode/srcbridge/CMFTSrcBridge.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::ComPtr;

constexpr int kRate = 48000;
constexpr int kTarget = 44100;
constexpr int kSeconds = 60;
constexpr int kFrames = kRate * kSeconds;
constexpr int kBlock = 1602;  // a 29.97 fps frame's share of 48 kHz, about
constexpr int kRounds = 5;
constexpr double kTargetRatio = 1.1;

std::vector<std::int16_t> Tone() {
  std::vector<std::int16_t> samples(static_cast<size_t>(kFrames) * 2);
  for (int i = 0; i < kFrames; ++i) {
    const auto value = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 997.0 * i / kRate));
    samples[2 * static_cast<size_t>(i)] = samples[2 * static_cast<size_t>(i) + 1] = value;
  }
  return samples;
}

// Milliseconds for the whole stream through the bridge, or -1.
double Ours(const std::vector<std::int16_t>& sound, size_t* made) {
  ComPtr<IRovaAudioInfo> format;
  CreateRovaAudioInfo(format.ReleaseAndGetAddressOf(), nullptr);
  format->SetChannels(2);
  format->SetBitsPerSample(16);
  format->SetSamplesPerSec(kRate);
  ComPtr<IRovaBuffer> block, converted;
  CreateRovaBuffer(block.ReleaseAndGetAddressOf(), kBlock * 4, nullptr);
  CreateRovaBuffer(converted.ReleaseAndGetAddressOf(), kBlock * 4, nullptr);
  *made = 0;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    ComPtr<ITeskHQSamplingRateConverter> bridge;
    if (FAILED(CMFTSrcBridge::CreateInstance(bridge.ReleaseAndGetAddressOf(), format.Get(), kTarget, 0, nullptr))) {
      failed = true;
      return;
    }
    for (int at = 0; at < kFrames; at += kBlock) {
      const int count = std::min(kBlock, kFrames - at);
      bench::Require(block->SetLength(count * 4), "SetLength");
      std::memcpy(block->GetPointer(), sound.data() + 2 * static_cast<size_t>(at), static_cast<size_t>(count) * 4);
      INT out = 0;
      failed |= FAILED(bridge->Convert(count, block.Get(), converted.Get(), &out));
      *made += static_cast<size_t>(out);
    }
    INT out = 0;
    failed |= FAILED(bridge->Drain(converted.Get(), &out));
    *made += static_cast<size_t>(out);
  });
  return failed ? -1 : ms;
}

// The same stream through libsoxr directly.
double Peer(const std::vector<std::int16_t>& sound, size_t* made) {
  std::vector<std::int16_t> out(static_cast<size_t>(kBlock) * 4 + 4096);
  *made = 0;
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(kRate, kTarget, 2, &error, &io, &quality, &runtime);
    if (!soxr || error) {
      failed = true;
      return;
    }
    for (int at = 0; at < kFrames; at += kBlock) {
      const size_t count = static_cast<size_t>(std::min(kBlock, kFrames - at));
      size_t taken = 0;
      while (taken < count) {
        size_t used = 0, given = 0;
        soxr_process(soxr, sound.data() + 2 * (static_cast<size_t>(at) + taken), count - taken, &used, out.data(),
                     out.size() / 2, &given);
        taken += used;
        *made += given;
      }
    }
    for (size_t given = 1; given != 0;) {
      soxr_process(soxr, nullptr, 0, nullptr, out.data(), out.size() / 2, &given);
      *made += given;
    }
    soxr_delete(soxr);
  });
  return failed ? -1 : ms;
}

}  // namespace

int main() {
  const std::vector<std::int16_t> sound = Tone();
  size_t ourFrames = 0, peerFrames = 0;
  const bench::Rounds times = bench::Alternate(
      kRounds, [&] { return Ours(sound, &ourFrames); }, [&] { return Peer(sound, &peerFrames); });
  if (times.Failed() || ourFrames != peerFrames) {
    std::printf("conversion failed (%zu and %zu samples)\n", ourFrames, peerFrames);
    return 1;
  }
  const bench::RoundsTable table("s/s", kRounds);
  const double ratio = times.Ratio().median;
  char note[64];
  std::snprintf(note, sizeof note, "time ratio %.2f, target %.1f: %s", ratio, kTargetRatio,
                ratio <= kTargetRatio ? "met" : "MISSED");
  table.Row("60 s of 48 kHz stereo to 44.1 kHz", times.PerSecond(kSeconds), "libsoxr very high quality", note);
  std::printf("%zu samples out of each\n", ourFrames);
  return 0;
}
