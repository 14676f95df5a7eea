#include "RovaTool/renderers/RendererFrames.h"

#include "RovaTool/frames/CRovaD3D11TextureVideoFrame.h"
#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"
#include "RovaTool/frames/CRovaVideoFrameFiller.h"
#include "RovaTool/renderers/RendererGeometry.h"

namespace {

constexpr INT kProgressive = 2;

[[nodiscard]] HRESULT TransformFrames(const TransformContext& context, IRovaVideoFrame* source,
                                      IRovaVideoFrame* destination, INT fieldMode) {
  FramePixels from;
  FramePixels to;
  HRESULT hr = from.Open(source, D3D11_MAP_READ);
  if (SUCCEEDED(hr)) hr = to.Open(destination, D3D11_MAP_WRITE);
  if (FAILED(hr)) return hr;
  return TransformPicture(context, from.Memory(), to.Memory(), fieldMode);
}

}  // namespace

HRESULT CreateDummyBlackFrame(IRovaVideoInfo* format, IRovaLogger* logger, IRovaVideoFrame** out) {
  platform::ComPtr<IRovaVideoFrame> frame;
  HRESULT hr = CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), format, logger);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrameFiller> filler;
  hr = CRovaVideoFrameFiller::Create(filler.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = filler->FillFrame(frame.Get(), nullptr);
  // A failed fill releases the new frame here and leaves out unwritten.
  if (FAILED(hr)) return hr;
  *out = frame.Detach();
  return S_OK;
}

HRESULT ConvertIntoFormat(const TransformContext& context, IRovaVideoFrame* frame, IRovaVideoInfo* newFormat,
                          IRovaLogger* logger, IRovaVideoFrame** out) {
  platform::ComPtr<IRovaVideoFrame> converted;
  HRESULT hr;
  switch (frame->GetMemoryKind()) {
    case RovaVideoMemoryKind_System:
      hr = CRovaSystemMemoryVideoFrame::Create(converted.ReleaseAndGetAddressOf(), newFormat, logger);
      break;
    case RovaVideoMemoryKind_D3D11Texture: {
      const auto texture = platform::QueryAs<IRovaD3D11TextureVideoFrame>(frame);
      platform::ComPtr<ID3D11Device> device;
      hr = texture ? texture->GetDevice(device.ReleaseAndGetAddressOf()) : E_NOINTERFACE;
      if (SUCCEEDED(hr))
        hr = CRovaD3D11TextureVideoFrame::Create(converted.ReleaseAndGetAddressOf(), newFormat, device.Get(), logger);
      break;
    }
    default:
      hr = E_NOTIMPL;
      break;
  }
  if (SUCCEEDED(hr)) hr = TransformFrames(context, frame, converted.Get(), 0);
  if (FAILED(hr)) return hr;
  *out = converted.Detach();
  return S_OK;
}

HRESULT ConvertPauseField(const TransformContext& context, IRovaVideoFrame* frame, INT pauseFieldCode,
                          IRovaVideoFrame** out) {
  *out = nullptr;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT fieldOrder = format->GetFieldOrder();
  // S_FALSE passes SUCCEEDED, so a caller has to test out or the exact code before using the
  // result.
  if (fieldOrder != 0 && fieldOrder != 1) return S_FALSE;
  platform::ComPtr<IRovaVideoFrame> clone;
  hr = frame->Clone(clone.ReleaseAndGetAddressOf(), 0);
  // The source is only read and the clone takes the result, so the same picture can be converted
  // again with another code. Code 0, for example, runs field mode 2.
  if (SUCCEEDED(hr)) hr = TransformFrames(context, frame, clone.Get(), ConverterFieldMode(pauseFieldCode));
  if (FAILED(hr)) return hr;
  *out = clone.Detach();
  return S_OK;
}
