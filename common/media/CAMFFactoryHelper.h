#pragma once
// The AMD AMF runtime for one user (the AMD decoder and its check, the AMD
// encoders, the encoder probe): loaded by its file name, initialised
// for the interface version the decoders are written against, and
// unloaded when the helper goes (the factory first). Each decoder and each
// capability check has its own.

#include <cstdint>
#include <memory>

#include "common/log/RovaLog.h"
#include "platform/hw/Amf.h"

class CAMFFactoryHelper {
 public:
  explicit CAMFFactoryHelper(IRovaLogger* logger) : log_(logger) {}
  CAMFFactoryHelper(const CAMFFactoryHelper&) = delete;
  CAMFFactoryHelper& operator=(const CAMFFactoryHelper&) = delete;
  ~CAMFFactoryHelper();

  // 0 when the factory is ready; 1 when the runtime or an entry point is
  // missing; else the failing call's result.
  int AMFInit();

  platform::hw::AmfFactory* Factory() const { return factory_.get(); }
  // Major, minor, release and build, 16 bits each from the top.
  std::uint64_t RuntimeVersion() const { return version_; }

 private:
  const CRovaLog log_;
  platform::hw::AmfRuntimeLibrary library_;
  std::unique_ptr<platform::hw::AmfFactory> factory_;
  std::uint64_t version_ = 0;
};
