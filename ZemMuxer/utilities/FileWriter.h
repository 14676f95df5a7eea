#pragma once
// The byte sink over a file: the path of FileWriterParams, made new by Init.
// Not locked: one thread at a time.

#include <memory>
#include <string>

#include "ZemMuxer/framework/DataWriter.h"
#include "ZemMuxer/utilities/File.h"

namespace UMC {

class FileWriterParams : public DataWriterParams {
 public:
  std::wstring fileName;
};

class FileWriter : public DataWriter {
 public:
  ~FileWriter() override = default;

  // UMC_ERR_NULL_PTR for parameters that are not FileWriterParams,
  // UMC_ERR_FAILED when the file cannot be made.
  Status Init(DataWriterParams* params) override;
  Status Close() override;
  // UMC_ERR_FAILED whenever fewer bytes were written than asked (a full
  // disk among others); size tells how many were.
  Status PutData(const void* data, std::int64_t& size) override;
  // Without high, low is a signed 32-bit distance; with it, the two make a
  // signed 64-bit one.
  Status SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) override;
  Status GetPosition(std::uint32_t* low, std::uint32_t* high) override;
  // The system's error number of the last failed write, 0 after a good one.
  int LastWriteError() const { return lastWriteError_; }

 protected:
  std::unique_ptr<File> file_;
  int lastWriteError_ = 0;
};

}  // namespace UMC
