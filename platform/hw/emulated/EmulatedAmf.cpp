// The emulated AMF runtime: decoder components over libavcodec whose
// pictures lie in Direct3D 11 textures of the context's device (the host
// device), NV12 or P010 as the component was initialised for.

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "platform/hw/Amf.h"
#include "platform/hw/emulated/EmulatedAmfEncoder.h"
#include "platform/hw/emulated/EmulatedCodec.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"

namespace platform::hw {

namespace {

// Guards settings, which are read and replaced as whole copies, so a reader sees one consistent
// set even while another thread replaces it.
std::mutex settingsMutex;
EmulatedAmfSettings settings;

class Buffer final : public AmfBuffer {
 public:
  explicit Buffer(std::size_t size) : bytes_(size) {}
  std::uint8_t* Native() override { return bytes_.data(); }
  std::size_t Size() const override { return bytes_.size(); }
  void SetPts(std::int64_t pts) override { pts_ = pts; }
  std::int64_t Pts() const override { return pts_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t pts_ = 0;
};

// A decoded picture in a texture. context_ doubles as its state: null while the picture counts as
// device memory, set once Convert has mapped it for the host. Memory, Plane, Texture and the
// destructor all go by it.
class Surface final : public AmfSurface {
 public:
  Surface(ComPtr<ID3D11Device> device, ComPtr<ID3D11Texture2D> texture, AmfSurfaceFormat format, int width, int height,
          std::int64_t pts)
      : device_(std::move(device)),
        texture_(std::move(texture)),
        format_(format),
        width_(width),
        height_(height),
        pts_(pts) {}
  // Undoes the mapping made by Convert. The members are released only after this body, so the
  // context and the texture are still held here.
  ~Surface() override {
    if (context_) context_->Unmap(texture_.Get(), 0);
  }

  AmfSurfaceFormat Format() const override { return format_; }
  std::int64_t Pts() const override { return pts_; }
  AmfMemoryType Memory() const override { return context_ ? kAmfMemoryHost : kAmfMemoryDX11; }

  AmfResult Convert(AmfMemoryType memory) override {
    // A repeated conversion, or one to another kind of memory, succeeds without doing anything; a
    // mapped surface therefore stays mapped until it is destroyed.
    if (memory != kAmfMemoryHost || context_) return kAmfOk;
    if (GetEmulatedAmfSettings().failConversions) return kAmfFail;
    ComPtr<ID3D11DeviceContext> context;
    device_->GetImmediateContext(context.ReleaseAndGetAddressOf());
    // context_ is set only after Map succeeded. After a failure the surface still counts as device
    // memory and the destructor has nothing to unmap.
    if (!context || FAILED(context->Map(texture_.Get(), 0, D3D11_MAP_READ, 0, &mapped_))) return kAmfFail;
    context_ = context;
    return kAmfOk;
  }

  int PlaneCount() const override { return 2; }

  // Before a conversion to host memory the planes are device memory, which
  // a host read would find full of something else: here a fixed pattern.
  AmfPlane Plane(int index) const override {
    const int bytes = format_ == kAmfSurfaceP010 ? 2 : 1;
    const int devicePitch = width_ * bytes;
    if (!context_) {
      // Twice the luma size leaves room for both planes: at 4x4 in NV12 that is 32 bytes, of which
      // luma takes 16 and chroma 8.
      deviceBytes_.assign(static_cast<std::size_t>(devicePitch) * static_cast<std::size_t>(height_) * 2, 0xCD);
    }
    std::uint8_t* base = context_ ? static_cast<std::uint8_t*>(mapped_.pData) : deviceBytes_.data();
    const int pitch = context_ ? static_cast<int>(mapped_.RowPitch) : devicePitch;
    if (index == 0) return {base, width_, height_, pitch, bytes};
    // Chroma follows height_ rows of luma at the pitch in use, where QueryOutput wrote it. For
    // 1920x1080 NV12 with a pitch of 2048 it starts at byte 2211840 and measures 960x540, with 2
    // bytes per interleaved pair; P010 has 4.
    return {base + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height_), (width_ + 1) / 2,
            (height_ + 1) / 2, pitch, 2 * bytes};
  }

  // Direct3D 11 does not let the GPU use a resource while it is mapped, so the texture is withheld
  // after a conversion.
  ID3D11Texture2D* Texture() const override { return context_ ? nullptr : texture_.Get(); }
  void SetPts(std::int64_t pts) override { pts_ = pts; }
  AmfResult SetProperty(const wchar_t*, std::int64_t) override { return kAmfNotSupported; }

 private:
  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11Texture2D> texture_;
  const AmfSurfaceFormat format_;
  const int width_;
  const int height_;
  std::int64_t pts_;
  ComPtr<ID3D11DeviceContext> context_;
  D3D11_MAPPED_SUBRESOURCE mapped_{};
  mutable std::vector<std::uint8_t> deviceBytes_;
};

class Context final : public AmfContext {
 public:
  // Without a device from the caller the context makes its own host device.
  AmfResult InitDX11(ID3D11Device* device) override {
    if (device) {
      device_ = ComPtr<ID3D11Device>(device);
      return kAmfOk;
    }
    return SUCCEEDED(HostD3D11Device::Create(device_.ReleaseAndGetAddressOf())) ? kAmfOk : kAmfFail;
  }

  AmfResult AllocBuffer(AmfMemoryType memory, std::size_t size, std::shared_ptr<AmfBuffer>* buffer) override {
    if (memory != kAmfMemoryHost || !buffer || size == 0) return kAmfNotSupported;
    *buffer = std::make_shared<Buffer>(size);
    return kAmfOk;
  }

  AmfResult AllocSurface(AmfMemoryType memory, AmfSurfaceFormat format, int width, int height,
                         std::shared_ptr<AmfSurface>* surface) override {
    if (memory != kAmfMemoryHost || !surface) return kAmfNotSupported;
    *surface = MakeEmulatedAmfHostSurface(format, width, height);
    return *surface ? kAmfOk : kAmfInvalidArg;
  }

  // Once the device is dropped, a component's Init on this context fails, because it requires one.
  AmfResult Terminate() override {
    device_.Reset();
    return kAmfOk;
  }

  const ComPtr<ID3D11Device>& Device() const { return device_; }

 private:
  ComPtr<ID3D11Device> device_;
};

class Caps final : public AmfCaps {
 public:
  // The settings are read at each query, so limits replaced later show up even through an existing
  // object. One minimum serves both directions.
  AmfResult GetInputCaps(AmfSizeRange* width, AmfSizeRange* height) override {
    const EmulatedAmfSettings limits = GetEmulatedAmfSettings();
    *width = {limits.minimumSize, limits.maximumWidth};
    *height = {limits.minimumSize, limits.maximumHeight};
    return kAmfOk;
  }
};

// Feeds submitted buffers to a libavcodec stream decoder and copies each picture it yields into a
// texture of its own. Init must come first: without a decoder, Drain, SubmitInput and QueryOutput
// answer kAmfFail. The context is held by reference and must outlive the component.
class Component final : public AmfComponent {
 public:
  Component(const Context& context, AVCodecID codec) : context_(context), codec_(codec) {}

  AmfResult GetCaps(std::unique_ptr<AmfCaps>* caps) override {
    *caps = std::make_unique<Caps>();
    return kAmfOk;
  }
  AmfResult SetProperty(const wchar_t* name, std::int64_t value) override {
    // Only the pool size has an effect; other names are accepted and ignored. Init leaves the
    // value alone, so it may be set beforehand.
    if (std::wstring(name) == L"SurfacePoolSize") poolSize_ = static_cast<std::size_t>(value);
    return kAmfOk;
  }
  AmfResult SetProperty(const wchar_t*, std::shared_ptr<AmfBuffer>) override { return kAmfOk; }

  // An unsupported format is refused before anything changes. Past that check the old decoder is
  // replaced at once, so a later failure does not bring it back.
  AmfResult Init(AmfSurfaceFormat format, int width, int height) override {
    if (format != kAmfSurfaceNV12 && format != kAmfSurfaceP010) return kAmfNotSupported;
    decoder_ = std::make_unique<EmulatedStreamDecoder>(codec_);
    if (!decoder_->IsOpen() || !context_.Device()) return kAmfFail;
    format_ = format;
    width_ = width;
    height_ = height;
    drained_ = false;
    return kAmfOk;
  }
  // Keeps the format but builds a new decoder, so pictures still waiting in the old one are lost.
  AmfResult ReInit(int width, int height) override { return Init(format_, width, height); }
  AmfResult Terminate() override {
    decoder_.reset();
    return kAmfOk;
  }
  AmfResult Drain() override {
    if (!decoder_) return kAmfFail;
    decoder_->Drain();
    drained_ = true;
    return kAmfOk;
  }
  // Clearing drained_ makes an empty QueryOutput answer kAmfRepeat again, so new input can follow
  // a drain.
  AmfResult Flush() override {
    if (decoder_) decoder_->Reset();
    drained_ = false;
    return kAmfOk;
  }

  AmfResult SubmitInput(std::shared_ptr<AmfBuffer> input) override {
    if (!decoder_ || !input) return kAmfFail;
    const int every = GetEmulatedAmfSettings().inputFullEvery;
    // A negative setting refuses all input. A full pool refuses too, until QueryOutput has taken
    // pictures; neither case advances the submission count.
    if (every < 0 || decoder_->Waiting() >= poolSize_) return kAmfInputFull;
    // Refuses each Nth new submission once. With 3, submissions 1 and 2 pass and the third is
    // refused; its retry skips the count because refused_ is set, and passes. The next refusal
    // falls on count 6.
    if (every > 0 && !refused_ && ++submissions_ % every == 0) {
      refused_ = true;
      return kAmfInputFull;
    }
    refused_ = false;
    decoder_->Feed(input->Native(), input->Size(), input->Pts());
    return kAmfOk;
  }

  AmfResult QueryOutput(std::unique_ptr<AmfSurface>* output) override {
    if (!decoder_) return kAmfFail;
    AvFramePtr picture = decoder_->Next();
    // No picture means the end of the stream only after Drain; before that, the caller is to ask
    // again later.
    if (!picture) return drained_ ? kAmfEof : kAmfRepeat;
    D3D11_TEXTURE2D_DESC description{};
    description.Width = static_cast<UINT>(width_);
    description.Height = static_cast<UINT>(height_);
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = format_ == kAmfSurfaceP010 ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12;
    description.SampleDesc.Count = 1;
    // A staging texture can be mapped by the CPU: for writing just below, and for reading later in
    // Surface::Convert, hence both access flags.
    description.Usage = D3D11_USAGE_STAGING;
    description.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    ComPtr<ID3D11Texture2D> texture;
    const ComPtr<ID3D11Device>& device = context_.Device();
    if (FAILED(device->CreateTexture2D(&description, nullptr, texture.ReleaseAndGetAddressOf()))) return kAmfFail;
    ComPtr<ID3D11DeviceContext> immediate;
    device->GetImmediateContext(immediate.ReleaseAndGetAddressOf());
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (!immediate || FAILED(immediate->Map(texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped))) return kAmfFail;
    auto* base = static_cast<std::uint8_t*>(mapped.pData);
    // The picture's size may differ from the one given to Init, so only the area common to both is
    // copied: 1280x720 for a 1920x1080 picture in a 1280x720 component. The chroma offset uses the
    // texture's height, not the picture's, to agree with Surface::Plane.
    WriteSemiPlanar(*picture, std::min(width_, picture->width), std::min(height_, picture->height), base,
                    base + static_cast<std::size_t>(mapped.RowPitch) * static_cast<std::size_t>(height_),
                    mapped.RowPitch, format_ == kAmfSurfaceP010 ? 2 : 1);
    // Must come before the surface is handed out, since Convert maps the same texture again and a
    // mapped one cannot be mapped twice.
    immediate->Unmap(texture.Get(), 0);
    *output = std::make_unique<Surface>(device, texture, format_, width_, height_, picture->pts);
    return kAmfOk;
  }

 private:
  const Context& context_;
  const AVCodecID codec_;
  std::unique_ptr<EmulatedStreamDecoder> decoder_;
  AmfSurfaceFormat format_ = kAmfSurfaceNV12;
  int width_ = 0;
  int height_ = 0;
  std::size_t poolSize_ = 16;
  bool drained_ = false;
  int submissions_ = 0;
  bool refused_ = false;
};

// Both HEVC names lead to the same decoder; the output depth follows the format given to Init.
// AV_CODEC_ID_NONE means the name is no decoder's.
AVCodecID CodecOfComponent(const std::wstring& name) {
  if (name == L"AMFVideoDecoderUVD_MPEG2") return AV_CODEC_ID_MPEG2VIDEO;
  if (name == L"AMFVideoDecoderUVD_H264_AVC") return AV_CODEC_ID_H264;
  if (name == L"AMFVideoDecoderHW_H265_HEVC" || name == L"AMFVideoDecoderHW_H265_MAIN10") return AV_CODEC_ID_HEVC;
  if (name == L"AMFVideoDecoderHW_AV1") return AV_CODEC_ID_AV1;
  return AV_CODEC_ID_NONE;
}

class Factory final : public AmfFactory {
 public:
  AmfResult CreateContext(std::unique_ptr<AmfContext>* context) override {
    *context = std::make_unique<Context>();
    return kAmfOk;
  }
  // A name that is no decoder's is tried as an encoder, and only if that yields nothing is it
  // unsupported. The downcast for decoders requires a context made by this factory's
  // CreateContext.
  AmfResult CreateComponent(AmfContext& context, const wchar_t* name,
                            std::unique_ptr<AmfComponent>* component) override {
    const AVCodecID codec = CodecOfComponent(name);
    if (codec == AV_CODEC_ID_NONE) {
      *component = MakeEmulatedAmfEncoder(name);
      return *component ? kAmfOk : kAmfNotSupported;
    }
    *component = std::make_unique<Component>(static_cast<Context&>(context), codec);
    return kAmfOk;
  }
};

}  // namespace

EmulatedAmfSettings GetEmulatedAmfSettings() {
  std::lock_guard<std::mutex> hold(settingsMutex);
  return settings;
}

void SetEmulatedAmfSettings(const EmulatedAmfSettings& replacement) {
  std::lock_guard<std::mutex> hold(settingsMutex);
  settings = replacement;
}

// The pointer becomes an AmfFactory* before it turns into void*, so the receiver has to cast it
// back to exactly that type.
AmfResult EmulatedAmfInit(std::uint64_t, void** factory) {
  if (!factory) return kAmfFail;
  *factory = static_cast<AmfFactory*>(new Factory);
  return kAmfOk;
}

// The version packs four 16-bit parts, highest first: 0x0022 is the 34.
AmfResult EmulatedAmfQueryVersion(std::uint64_t* version) {
  if (!version) return kAmfFail;
  *version = 0x0001000400220000;  // 1.4.34.0
  return kAmfOk;
}

}  // namespace platform::hw
