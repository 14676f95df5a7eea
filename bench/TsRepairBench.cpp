// The transport-stream repair over a generated 120 s 1080p H.264 transport
// stream in /dev/shm, beside a plain read() of the same file into memory:
// the repair is a scan, so the read is what it must come near. Our side
// runs twice: over the file already in memory, put in buffers of about
// 1 MiB (whole packets), and fed by read() in buffers of that size. Each
// figure is the median of alternating rounds with their spread, in
// milliseconds; the target is at least 0.8 of the read's speed.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "RunFfmpeg.h"
#include "ZemTsRepair.h"

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kPutBytes = (std::size_t{1} << 20) / 188 * 188;
constexpr double kTargetSpeed = 0.8;

// A repair context that counts the bytes handed back.
class Repair {
 public:
  Repair()
      : param_{[](tagZemTsRepairOutput* output) { *static_cast<std::uint64_t*>(output->context) += output->length; },
               &delivered_, 0} {
    if (ZemTsRepairOpen(&handle_, &param_) != 0) handle_ = nullptr;
  }
  ~Repair() { ZemTsRepairClose(handle_); }
  Repair(const Repair&) = delete;
  Repair& operator=(const Repair&) = delete;

  bool Put(std::uint8_t* data, std::size_t length) {
    return handle_ && ZemTsRepairPutData(handle_, data, static_cast<std::uint32_t>(length)) == 0;
  }
  std::uint64_t Delivered() const { return delivered_; }

 private:
  std::uint64_t delivered_ = 0;
  tagZemTsRepairParam param_;
  void* handle_ = nullptr;
};

// Whether read() filled into with the file's first bytes.
bool ReadInto(const std::string& path, std::vector<std::uint8_t>& into) {
  const int file = open(path.c_str(), O_RDONLY);
  if (file < 0) return false;
  std::size_t at = 0;
  for (ssize_t got = 1; at < into.size() && got > 0; at += static_cast<std::size_t>(std::max<ssize_t>(got, 0)))
    got = read(file, into.data() + at, into.size() - at);
  close(file);
  return at == into.size();
}

double InMemoryMs(const std::vector<std::uint8_t>& source) {
  std::vector<std::uint8_t> stream = source;  // repaired in place
  bool ok = true;
  std::uint64_t delivered = 0;
  const double ms = bench::TimedMs([&] {
    Repair repair;
    for (std::size_t offset = 0; offset < stream.size(); offset += kPutBytes)
      ok = repair.Put(stream.data() + offset, std::min(kPutBytes, stream.size() - offset)) && ok;
    delivered = repair.Delivered();
  });
  return ok && delivered == stream.size() ? ms : -1;
}

double FedByReadMs(const std::string& path, std::size_t size) {
  std::vector<std::uint8_t> block(kPutBytes);
  bool ok = true;
  std::uint64_t delivered = 0;
  const double ms = bench::TimedMs([&] {
    const int file = open(path.c_str(), O_RDONLY);
    ok = file >= 0;
    Repair repair;
    for (ssize_t got = 0; ok && (got = read(file, block.data(), block.size())) > 0;)
      ok = repair.Put(block.data(), static_cast<std::size_t>(got));
    if (file >= 0) close(file);
    delivered = repair.Delivered();
  });
  return ok && delivered == size ? ms : -1;
}

// The peer: the whole file read into memory already allocated.
double PlainReadMs(const std::string& path, std::vector<std::uint8_t>& into) {
  bool ok = false;
  const double ms = bench::TimedMs([&] { ok = ReadInto(path, into); });
  return ok ? ms : -1;
}

std::string TargetNote(const bench::Rounds& rounds) {
  const double speed = 1 / rounds.Ratio().median;  // of the read's
  char note[80];
  std::snprintf(note, sizeof note, "speed %.2f of the read, target %.1f: %s", speed, kTargetSpeed,
                speed >= kTargetSpeed ? "met" : "MISSED");
  return note;
}

}  // namespace

int main() {
  const std::string path = "/dev/shm/TsRepairBench-" + std::to_string(getpid()) + ".ts";
  const bool made = bench::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25:duration=120", "-c:v",
                                      "libx264", "-preset", "veryfast", "-b:v", "8M", "-g", "50", "-threads", "6",
                                      "-x264-params", "pic-struct=1", "-f", "mpegts", path});
  std::error_code error;
  const std::uintmax_t size = made ? std::filesystem::file_size(path, error) : 0;
  std::vector<std::uint8_t> source(error ? 0 : size);
  if (source.empty() || source.size() % 188 != 0 || !ReadInto(path, source)) {
    unlink(path.c_str());
    std::fprintf(stderr, "the stream could not be made or read\n");
    return 1;
  }
  std::printf("%zu bytes\n", source.size());
  std::vector<std::uint8_t> readInto(source.size());
  const auto plainRead = [&] { return PlainReadMs(path, readInto); };
  const bench::Rounds inMemory = bench::Alternate(
      kRounds, [&] { return InMemoryMs(source); }, plainRead);
  const bench::Rounds fedByRead = bench::Alternate(
      kRounds, [&] { return FedByReadMs(path, source.size()); }, plainRead);
  unlink(path.c_str());
  if (inMemory.Failed() || fedByRead.Failed()) {
    std::fprintf(stderr, "the repair or the read failed\n");
    return 1;
  }
  const bench::RoundsTable table("ms", kRounds, 44);
  table.Row("120 s 1080p in memory, 1 MiB buffers", inMemory, "read() of the whole file", TargetNote(inMemory));
  table.Row("120 s 1080p fed by read(), 1 MiB buffers", fedByRead, "read() of the whole file", TargetNote(fedByRead));
  return 0;
}
