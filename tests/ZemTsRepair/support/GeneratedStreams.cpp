/*
 * Builds the repair tests' inputs and runs them through the library's C interface. The ffmpeg
 * streams are cut into access units or fields and given time stamps as PES packets. RunRepair
 * feeds a transport stream to the library in chunks, while Collect gathers the output and checks
 * that each callback returns the buffer just put in.
 */
#include "GeneratedStreams.h"

#include <filesystem>
#include <string>

#include "H264TestStreams.h"
#include "ZemTsRepair.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

std::vector<std::uint8_t> Make(bool topFieldFirst) {
  TemporaryFolder folder;
  const std::filesystem::path path = folder.File("stream.h264");
  if (!MakeTestH264(path, topFieldFirst)) return {};
  const std::string bytes = ReadWholeFile(path.string());
  return {bytes.begin(), bytes.end()};
}

struct Collector {
  RepairRun* run;
  const std::uint8_t* expected = nullptr;
  std::uint32_t expectedLength = 0;
};

void Collect(tagZemTsRepairOutput* output) {
  auto* collector = static_cast<Collector*>(output->context);
  // Compares addresses, not contents: the repair has to work in place and hand back the same
  // memory.
  if (output->data != collector->expected || output->length != collector->expectedLength || output->reserved != 0) {
    collector->run->sameBuffers = false;
  }
  collector->run->output.insert(collector->run->output.end(), output->data, output->data + output->length);
}

}  // namespace

const std::vector<std::uint8_t>& ProgressiveH264() {
  // Made on the first call and then kept, including an empty result after a failure.
  static const std::vector<std::uint8_t> stream = Make(false);
  return stream;
}

const std::vector<std::uint8_t>& TopFieldFirstH264() {
  static const std::vector<std::uint8_t> stream = Make(true);
  return stream;
}

std::vector<TestPes> FramePes(const std::vector<std::uint8_t>& stream) {
  std::vector<TestPes> pes;
  std::int64_t pts = kFirstPts;
  for (std::vector<std::uint8_t>& unit : SplitAccessUnits(stream)) {
    pes.push_back({std::move(unit), pts, true});
    // Unit n gets 90000 + 3600 * n, so the third one has 97200.
    pts += kFrameTicks;
  }
  return pes;
}

std::vector<TestPes> FieldPes(const std::vector<std::uint8_t>& stream, bool pcrOnBoth) {
  std::vector<TestPes> pes;
  std::int64_t pts = kFirstPts;
  for (const std::vector<std::uint8_t>& unit : SplitAccessUnits(stream)) {
    auto [top, bottom] = SplitIntoFields(unit);
    pes.push_back({std::move(top), pts, true});
    // The bottom field comes 1800 ticks after its top field: 90000 and 91800 for the first unit.
    pes.push_back({std::move(bottom), pts + kFrameTicks / 2, pcrOnBoth});
    pts += kFrameTicks;
  }
  return pes;
}

RepairRun RunRepair(std::vector<std::uint8_t> stream, std::size_t packetSize, std::size_t packetsPerPut,
                    std::uint32_t options) {
  RepairRun run;
  Collector collector{&run};
  tagZemTsRepairParam param{&Collect, &collector, options};
  void* handle = nullptr;
  // A failed open leaves results empty, which callers can tell from a run with puts.
  if (ZemTsRepairOpen(&handle, &param) != 0) return run;
  const std::size_t chunk = packetSize * packetsPerPut;
  for (std::size_t offset = 0; offset < stream.size(); offset += chunk) {
    const std::size_t length = std::min(chunk, stream.size() - offset);
    // Each put gets a buffer of its own size, so the sanitizer sees any
    // access past it.
    std::vector<std::uint8_t> buffer(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                                     stream.begin() + static_cast<std::ptrdiff_t>(offset + length));
    // Must be set before the put, because Collect compares against it during the call.
    collector.expected = buffer.data();
    collector.expectedLength = static_cast<std::uint32_t>(length);
    run.results.push_back(ZemTsRepairPutData(handle, buffer.data(), static_cast<std::uint32_t>(length)));
  }
  ZemTsRepairClose(handle);
  return run;
}
