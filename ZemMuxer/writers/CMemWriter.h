#pragma once
// A byte sink over a memory block of the caller's, for boxes that are
// rendered before they are written. Not locked: one thread at a time.

#include <cstdint>

#include "ZemMuxer/framework/DataWriter.h"

namespace UMC {

class CMemWriterParams : public DataWriterParams {
 public:
  std::uint8_t* block = nullptr;  // not owned
  std::int64_t size = 0;
};

class CMemWriter : public DataWriter {
 public:
  // UMC_ERR_NULL_PTR for parameters that are not CMemWriterParams.
  Status Init(DataWriterParams* params) override;
  Status Close() override;
  // UMC_ERR_FAILED without a block or when the bytes do not fit.
  Status PutData(const void* data, std::int64_t& size) override;
  // UMC_ERR_UNSUPPORTED for a high part other than 0; from the end only 0.
  Status SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) override;
  Status GetPosition(std::uint32_t* low, std::uint32_t* high) override;

 private:
  std::uint8_t* block_ = nullptr;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace UMC
