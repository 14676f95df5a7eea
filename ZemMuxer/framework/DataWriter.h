#pragma once
// The byte sink the writers put their output into.

#include <cstdint>

#include "common/media/UmcClassName.h"
#include "common/media/UmcStatus.h"

namespace UMC {

class DataWriterParams {
 public:
  static const char* ClassName() { return "DataWriterParams"; }
  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~DataWriterParams() = default;
};

enum class SeekOrigin { Begin, Current, End };

class DataWriter {
 public:
  static const char* ClassName() { return "DataWriter"; }

  DataWriter() = default;
  DataWriter(const DataWriter&) = delete;
  DataWriter& operator=(const DataWriter&) = delete;

  virtual bool TryCast(ClassNameFunction name) const { return name == &ClassName; }
  virtual bool IsKindOf(ClassNameFunction name) const { return SameClassName(name, ClassName()); }
  virtual ~DataWriter() = default;

  virtual Status Init(DataWriterParams* params) = 0;
  virtual Status Close() = 0;
  // Writes size bytes; size becomes the bytes written. Any status but
  // UMC_OK means some bytes were not written.
  virtual Status PutData(const void* data, std::int64_t& size) = 0;
  // The position from its low and (optional) high 32 bits.
  virtual Status SetPosition(std::uint32_t low, const std::uint32_t* high, SeekOrigin origin) = 0;
  virtual Status GetPosition(std::uint32_t* low, std::uint32_t* high) = 0;
};

}  // namespace UMC
