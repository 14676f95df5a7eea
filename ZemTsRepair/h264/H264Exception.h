#pragma once
// The error that ends a parse: invalid syntax or no memory.

#include "common/media/UmcStatus.h"

namespace UMC {

constexpr Status UMC_ERR_INVALID_STREAM = -881;

class h264_exception {
 public:
  explicit h264_exception(Status status) : status_(status) {}
  Status GetStatus() const { return status_; }

 private:
  Status status_;
};

}  // namespace UMC
