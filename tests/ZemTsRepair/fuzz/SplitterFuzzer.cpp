// libFuzzer harness: any bytes as H.264 for the splitter's Parse.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ZemTsRepair/h264/CZemH264Splitter.h"
#include "ZemTsRepair/h264/H264Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> buffer(data, data + size);
  CZemH264Splitter splitter;
  try {
    splitter.Parse(buffer.data(), buffer.size());
    // A second pass meets the sets the first one stored.
    splitter.Parse(buffer.data(), buffer.size());
  } catch (const UMC::h264_exception&) {
  }
  return 0;
}
