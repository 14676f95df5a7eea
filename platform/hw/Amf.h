#pragma once
// The AMD AMF calls of the AMD decoder and its capability check, as
// interfaces of our own over the runtime's factory. The runtime is loaded
// by its file name by each user and unloaded when it is done; its AMFInit
// hands out the factory. On this platform the vendor runtime has no
// Direct3D 11, so its contexts refuse the host devices; while the test
// switch is set, the emulated GPU serves a whole runtime (EmulatedGpuDriver.h).
// One thread at a time per object.

#include <cstdint>
#include <memory>

#include "platform/gfx/D3D11.h"

namespace platform::hw {

using AmfResult = int;
enum : AmfResult {
  kAmfOk = 0,
  kAmfFail = 1,
  kAmfInvalidArg = 4,
  kAmfNotSupported = 10,
  kAmfNotFound = 11,
  kAmfEof = 23,
  kAmfRepeat = 24,
  kAmfInputFull = 25,
  kAmfDecoderNoFreeSurfaces = 35,
  kAmfNeedMoreInput = 44,
};

// A property as the runtime stores it. Reads convert by the runtime's
// value rules: an integer counts as true when it is not zero.
struct AmfVariant {
  enum class Type { Empty, Bool, Int64, Size, Ratio, Rate };
  Type type = Type::Empty;
  // The integer, the flag, the width or the numerator.
  std::int64_t value = 0;
  // The height or the denominator.
  std::int64_t second = 0;

  bool ToBool() const { return value != 0; }
  std::int64_t ToInt64() const { return value; }
};

enum AmfSurfaceFormat : int { kAmfSurfaceUnknown = 0, kAmfSurfaceNV12 = 1, kAmfSurfaceP010 = 10 };
enum AmfMemoryType : int { kAmfMemoryHost = 1, kAmfMemoryDX11 = 3 };

constexpr const char* kAmfRuntimeName = "libamfrt64.so.1";
using AmfInitFunction = AmfResult (*)(std::uint64_t version, void** factory);
using AmfQueryVersionFunction = AmfResult (*)(std::uint64_t* version);

class AmfBuffer {
 public:
  virtual ~AmfBuffer() = default;
  virtual std::uint8_t* Native() = 0;
  virtual std::size_t Size() const = 0;
  virtual void SetPts(std::int64_t pts) = 0;
  virtual std::int64_t Pts() const = 0;
};

struct AmfPlane {
  // Host memory only after a conversion to it.
  std::uint8_t* data;
  int width;
  int height;
  int horizontalPitch;
  int pixelBytes;
};

class AmfSurface {
 public:
  virtual ~AmfSurface() = default;
  virtual AmfSurfaceFormat Format() const = 0;
  virtual std::int64_t Pts() const = 0;
  virtual AmfMemoryType Memory() const = 0;
  // Makes the planes readable in the given memory.
  virtual AmfResult Convert(AmfMemoryType memory) = 0;
  virtual int PlaneCount() const = 0;
  virtual AmfPlane Plane(int index) const = 0;
  // The first plane as a texture, while in Direct3D 11 memory.
  virtual ID3D11Texture2D* Texture() const = 0;
  virtual void SetPts(std::int64_t pts) = 0;
  virtual AmfResult SetProperty(const wchar_t* name, std::int64_t value) = 0;
};

struct AmfSizeRange {
  int minimum;
  int maximum;
};

class AmfCaps {
 public:
  virtual ~AmfCaps() = default;
  virtual AmfResult GetInputCaps(AmfSizeRange* width, AmfSizeRange* height) = 0;
  // The encoders' capability keys; the decoders' capabilities have none.
  virtual AmfResult GetProperty(const wchar_t*, AmfVariant*) { return kAmfNotFound; }
  // Whether the encoder takes interlaced input.
  virtual AmfResult IsInterlacedSupported(bool*) { return kAmfNotSupported; }
};

class AmfComponent {
 public:
  virtual ~AmfComponent() = default;
  virtual AmfResult GetCaps(std::unique_ptr<AmfCaps>* caps) = 0;
  virtual AmfResult SetProperty(const wchar_t* name, std::int64_t value) = 0;
  virtual AmfResult SetProperty(const wchar_t* name, std::shared_ptr<AmfBuffer> value) = 0;
  virtual AmfResult Init(AmfSurfaceFormat format, int width, int height) = 0;
  virtual AmfResult ReInit(int width, int height) = 0;
  virtual AmfResult Terminate() = 0;
  virtual AmfResult Drain() = 0;
  virtual AmfResult Flush() = 0;
  virtual AmfResult SubmitInput(std::shared_ptr<AmfBuffer> input) = 0;
  // kAmfRepeat when nothing is ready, kAmfEof after a drain.
  virtual AmfResult QueryOutput(std::unique_ptr<AmfSurface>* output) = 0;
  // The encoders' side: typed properties, surfaces in, coded pictures out
  // (kAmfRepeat when none is ready, kAmfEof after a drain). The decoders
  // have none of it.
  virtual AmfResult SetPropertyValue(const wchar_t*, const AmfVariant&) { return kAmfNotSupported; }
  virtual AmfResult SubmitSurface(std::shared_ptr<AmfSurface>) { return kAmfNotSupported; }
  virtual AmfResult QueryBitstream(std::shared_ptr<AmfBuffer>*) { return kAmfNotSupported; }
};

class AmfContext {
 public:
  virtual ~AmfContext() = default;
  // Null: the runtime's default adapter.
  virtual AmfResult InitDX11(ID3D11Device* device) = 0;
  virtual AmfResult AllocBuffer(AmfMemoryType memory, std::size_t size, std::shared_ptr<AmfBuffer>* buffer) = 0;
  // A surface of the format and size whose planes are readable in memory.
  virtual AmfResult AllocSurface(AmfMemoryType memory, AmfSurfaceFormat format, int width, int height,
                                 std::shared_ptr<AmfSurface>* surface) = 0;
  virtual AmfResult Terminate() = 0;
};

class AmfFactory {
 public:
  virtual ~AmfFactory() = default;
  virtual AmfResult CreateContext(std::unique_ptr<AmfContext>* context) = 0;
  virtual AmfResult CreateComponent(AmfContext& context, const wchar_t* name,
                                    std::unique_ptr<AmfComponent>* component) = 0;
};

// The runtime library, opened by its full soname through the system's
// library search; closed when the object goes.
class AmfRuntimeLibrary {
 public:
  AmfRuntimeLibrary() = default;
  AmfRuntimeLibrary(const AmfRuntimeLibrary&) = delete;
  AmfRuntimeLibrary& operator=(const AmfRuntimeLibrary&) = delete;
  ~AmfRuntimeLibrary();

  [[nodiscard]] bool Load();
  // Null when the runtime lacks the entry point.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// The factory behind the pointer a runtime's AMFInit handed out.
std::unique_ptr<AmfFactory> AdoptAmfFactory(void* factory, bool emulated);

}  // namespace platform::hw
