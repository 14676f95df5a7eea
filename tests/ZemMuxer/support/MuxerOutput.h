#pragma once
// What the MPEG-2 multiplexer and writer tests share: a data writer that keeps the
// output in memory and can be told to fail, and the shell around the peers.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ZemMuxer/framework/DataWriter.h"

// Keeps everything written in memory; can be told to fail from a byte on.
class VectorWriter : public UMC::DataWriter {
 public:
  UMC::Status Init(UMC::DataWriterParams*) override { return UMC::UMC_OK; }
  UMC::Status Close() override { return UMC::UMC_OK; }
  UMC::Status PutData(const void* data, std::int64_t& size) override {
    if (static_cast<std::int64_t>(bytes.size()) + size > failFrom) {
      size = 0;
      return UMC::UMC_ERR_FAILED;
    }
    const auto* first = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + size);
    return UMC::UMC_OK;
  }
  UMC::Status SetPosition(std::uint32_t, const std::uint32_t*, UMC::SeekOrigin) override {
    return UMC::UMC_ERR_UNSUPPORTED;
  }
  UMC::Status GetPosition(std::uint32_t* low, std::uint32_t* high) override {
    *low = static_cast<std::uint32_t>(bytes.size());
    if (high != nullptr) *high = 0;
    return UMC::UMC_OK;
  }

  std::vector<std::uint8_t> bytes;
  std::int64_t failFrom = INT64_MAX;
};

// For the shell: the test folders carry letters like ü and 山.
inline std::string Quoted(const std::string& path) { return "'" + path + "'"; }

inline std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  while (const std::size_t read = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, read);
  pclose(pipe);
  return output;
}
