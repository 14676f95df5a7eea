#include "platform/hw/Amf.h"

#include <dlfcn.h>

namespace platform::hw {

namespace {

// The vendor runtime's factory. Its contexts work over Vulkan on this
// platform, not over Direct3D 11, whose devices here are the host's own:
// no context can be made for the decoders, which then fail as on a
// machine without the hardware. The runtime keeps the factory.
class VendorFactory final : public AmfFactory {
 public:
  AmfResult CreateContext(std::unique_ptr<AmfContext>*) override { return kAmfNotSupported; }
  AmfResult CreateComponent(AmfContext&, const wchar_t*, std::unique_ptr<AmfComponent>*) override {
    return kAmfNotSupported;
  }
};

}  // namespace

AmfRuntimeLibrary::~AmfRuntimeLibrary() {
  if (handle_) dlclose(handle_);
}

bool AmfRuntimeLibrary::Load() {
  if (!handle_) handle_ = dlopen(kAmfRuntimeName, RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* AmfRuntimeLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

std::unique_ptr<AmfFactory> AdoptAmfFactory(void* factory, bool emulated) {
  if (!factory) return nullptr;
  if (emulated) return std::unique_ptr<AmfFactory>(static_cast<AmfFactory*>(factory));
  return std::make_unique<VendorFactory>();
}

}  // namespace platform::hw
