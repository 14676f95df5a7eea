/*
 * Adapts File to the DataWriter interface, turning its counts and flags into statuses. Init must
 * succeed before data or positions are handled, and Close drops the file, after which those calls
 * report UMC_ERR_NOT_INITIALIZED.
 */
#include "ZemMuxer/utilities/FileWriter.h"

#include <cerrno>

namespace UMC {

Status FileWriter::Init(DataWriterParams* params) {
  // The cast gives null both for null parameters and for another type.
  const auto* fileParams = dynamic_cast<FileWriterParams*>(params);
  if (fileParams == nullptr) return UMC_ERR_NULL_PTR;
  file_ = File::Open(fileParams->fileName, "wb");
  return file_ ? UMC_OK : UMC_ERR_FAILED;
}

Status FileWriter::Close() {
  file_.reset();
  return UMC_OK;
}

Status FileWriter::PutData(const void* data, std::int64_t& size) {
  // size carries the request in and the result out; it is zeroed first so that early returns
  // report nothing written.
  const std::int64_t asked = size;
  size = 0;
  if (asked <= 0) return UMC_OK;
  if (data == nullptr) return UMC_ERR_NULL_PTR;
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  errno = 0;
  size = static_cast<std::int64_t>(file_->Write(data, 1, static_cast<std::size_t>(asked)));
  lastWriteError_ = size == asked ? 0 : errno;
  return size == asked ? UMC_OK : UMC_ERR_FAILED;
}

Status FileWriter::SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) {
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  // A low of 0xFFFFFFFF alone means -1; with a high of 0 it means 4294967295.
  const std::int64_t distance = high != nullptr
                                    ? static_cast<std::int64_t>((static_cast<std::uint64_t>(*high) << 32) | low)
                                    : static_cast<std::int64_t>(static_cast<std::int32_t>(low));
  return file_->Seek(distance, origin) == 0 ? UMC_OK : UMC_ERR_FAILED;
}

Status FileWriter::GetPosition(std::uint32_t* low, std::uint32_t* high) {
  if (!file_) return UMC_ERR_NOT_INITIALIZED;
  if (low == nullptr) return UMC_ERR_NULL_PTR;
  const std::uint64_t position = file_->Tell();
  *low = static_cast<std::uint32_t>(position);
  if (high != nullptr) *high = static_cast<std::uint32_t>(position >> 32);
  return UMC_OK;
}

}  // namespace UMC
