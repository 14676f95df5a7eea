#include "platform/hw/EmulatedGpuDriver.h"

#include <cstdlib>
#include <cstring>

#include "platform/win/Module.h"

namespace platform::hw {

namespace {

const EmulatedGpuDriver* LoadDriver() {
  Module module;
  if (FAILED(module.Load(kEmulatedGpuModule))) return nullptr;
  const auto entry = module.Export<GetEmulatedGpuDriverFunction>(kEmulatedGpuEntryPoint);
  if (!entry) return nullptr;
  // Its tables and the objects it hands out live until exit.
  module.Leak();
  return entry();
}

}  // namespace

const EmulatedGpuDriver* ActiveEmulatedGpuDriver() {
  const char* value = std::getenv(kEmulatedGpuVariable);
  if (!value || std::strcmp(value, "1") != 0) return nullptr;
  static const EmulatedGpuDriver* const driver = LoadDriver();
  return driver;
}

}  // namespace platform::hw
