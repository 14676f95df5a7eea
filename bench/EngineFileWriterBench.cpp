// Writes 2 GiB to /dev/shm through the encode engine's file writer, the way
// a codec-SDK multiplexer does (copy calls on the buffer-stream record), and
// through libavformat's avio_write, in pieces from one transport packet
// (188 bytes) to 2 MiB, in the same run, the two in alternating rounds;
// reports both rates and their ratio (ours / peer, target at least 0.9),
// medians with their spread. The file is removed after each pass.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/log.h>
}

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "common/codecsdk/McFileWriter.h"
#include "platform/text/Utf.h"

namespace {

constexpr std::uint64_t kTotalBytes = 2ULL << 30;
constexpr int kRounds = 3;
constexpr double kTargetRatio = 0.9;

std::string OutputPath() { return "/dev/shm/EngineFileWriterBench-" + std::to_string(getpid()) + ".bin"; }

// Milliseconds to write kTotalBytes in pieces of piece bytes, or -1.
double OursMs(const std::vector<std::uint8_t>& piece) {
  const std::string path = OutputPath();
  std::atomic<HRESULT> status{S_OK};
  const double ms = bench::TimedMs([&] {
    std::shared_ptr<CMcFileWriter> writer;
    if (FAILED(CreateSeekFileWriter(nullptr, &status, platform::Utf8ToWide(path).c_str(), writer))) {
      status = E_FAIL;
      return;
    }
    platform::codecsdk::BufferStream* stream = writer->Stream();
    std::uint8_t* data = const_cast<std::uint8_t*>(piece.data());
    const auto bytes = static_cast<std::uint32_t>(piece.size());
    for (std::uint64_t written = 0; written < kTotalBytes; written += bytes)
      if (stream->copy(stream, data, bytes) != bytes) break;
    if (FAILED(writer->Close())) status = E_FAIL;
  });
  const bool complete = std::filesystem::file_size(path) >= kTotalBytes;
  std::filesystem::remove(path);
  return SUCCEEDED(status.load()) && complete ? ms : -1;
}

double PeerMs(const std::vector<std::uint8_t>& piece) {
  const std::string path = OutputPath();
  bool failed = false;
  const double ms = bench::TimedMs([&] {
    AVIOContext* output = nullptr;
    if (avio_open(&output, ("file:" + path).c_str(), AVIO_FLAG_WRITE) < 0) {
      failed = true;
      return;
    }
    const int bytes = static_cast<int>(piece.size());
    for (std::uint64_t written = 0; written < kTotalBytes; written += piece.size())
      avio_write(output, piece.data(), bytes);
    failed = avio_closep(&output) < 0;
  });
  std::filesystem::remove(path);
  return failed ? -1 : ms;
}

}  // namespace

int main() {
  av_log_set_level(AV_LOG_ERROR);
  std::printf("2 GiB to /dev/shm; ratio is our rate over the peer's, target %.1f\n", kTargetRatio);
  const bench::RoundsTable table("MiB/s", kRounds, 20);
  bool measured = true;
  for (const std::size_t pieceBytes : {std::size_t{188}, std::size_t{4096}, std::size_t{65536}, std::size_t{2} << 20}) {
    std::vector<std::uint8_t> piece(pieceBytes);
    for (std::size_t i = 0; i < pieceBytes; ++i) piece[i] = static_cast<std::uint8_t>(i * 31);
    const bench::Rounds rounds = bench::Alternate(
        kRounds, [&] { return OursMs(piece); }, [&] { return PeerMs(piece); });
    const bench::Rounds rates = rounds.PerSecond(static_cast<double>(kTotalBytes >> 20));
    const bool met = !rounds.Failed() && rates.Ratio().median >= kTargetRatio;
    table.Row("pieces of " + std::to_string(pieceBytes) + " B", rates, "avio_write",
              met ? "target met" : "target MISSED");
    measured = measured && !rounds.Failed();
  }
  return measured ? 0 : 1;
}
