#include "common/media/CAMFFactoryHelper.h"

#include "platform/hw/EmulatedGpuDriver.h"
#include "platform/text/Utf.h"

namespace {

// The interface version the decoders are written against: 1.4.30.0.
constexpr std::uint64_t kAmfInterfaceVersion = 0x10004001e0000;

INT VersionPart(std::uint64_t version, int index) { return static_cast<INT>((version >> (48 - 16 * index)) & 0xFFFF); }

}  // namespace

CAMFFactoryHelper::~CAMFFactoryHelper() {
  // The factory belongs to the runtime: it goes before the library.
  factory_.reset();
}

int CAMFFactoryHelper::AMFInit() {
  platform::hw::AmfInitFunction init = nullptr;
  platform::hw::AmfQueryVersionFunction queryVersion = nullptr;
  const platform::hw::EmulatedGpuDriver* emulatedGpu = platform::hw::ActiveEmulatedGpuDriver();
  const bool emulated = emulatedGpu != nullptr;
  if (emulated) {
    init = emulatedGpu->amfInit;
    queryVersion = emulatedGpu->amfQueryVersion;
  } else {
    const std::wstring name = platform::Utf8ToWide(platform::hw::kAmfRuntimeName);
    if (!library_.Load()) {
      log_.Error(L"LoadLibrary(%s) failed", name.c_str());
      return 1;
    }
    if (!(init = reinterpret_cast<platform::hw::AmfInitFunction>(library_.Symbol("AMFInit")))) {
      log_.Error(L"GetProcAddress(%s) failed", L"AMFInit");
      return 1;
    }
  }
  void* factory = nullptr;
  platform::hw::AmfResult result = init(kAmfInterfaceVersion, &factory);
  if (result != platform::hw::kAmfOk) {
    log_.Error(L"AMFInit() failed : %d", result);
    return result;
  }
  factory_ = platform::hw::AdoptAmfFactory(factory, emulated);
  if (!emulated &&
      !(queryVersion = reinterpret_cast<platform::hw::AmfQueryVersionFunction>(library_.Symbol("AMFQueryVersion")))) {
    log_.Error(L"GetProcAddress(%s) failed", L"AMFQueryVersion");
    return 1;
  }
  if ((result = queryVersion(&version_)) != platform::hw::kAmfOk) {
    log_.Error(L"AMFQueryVersion() failed : %d", result);
    return result;
  }
  log_.Info(L"AMFInit() suceeded. runtime version : %d.%d.%d.%d", VersionPart(version_, 0), VersionPart(version_, 1),
            VersionPart(version_, 2), VersionPart(version_, 3));
  return 0;
}
