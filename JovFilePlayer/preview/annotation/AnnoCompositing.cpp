/*
 * Blends annotation layers over video frames row by row in system memory and can write the outcome
 * as a PNG. The two frame functions differ in their base, an opaque source or a cleared
 * transparent frame, and share ComposeLayers, which picks the row routine to match; the PNG export
 * goes through the transparent one. A result reaches the caller only after the last layer
 * succeeded, so a failure leaves *frame as it was.
 */
#include "JovFilePlayer/preview/annotation/AnnoCompositing.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "RovaImageEncoder.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"

namespace {

// In characters; a folder part of this length or longer is not created before the export.
constexpr size_t kFolderLimit = 1024;

// A frame's raw buffer, locked for the life of the object.
class LockedFrame {
 public:
  // When the frame has no raw buffer, result_ keeps E_NOINTERFACE and the destructor does not
  // unlock. Callers must check Result() before using Row().
  explicit LockedFrame(IRovaVideoFrame* frame) {
    if (SUCCEEDED(frame->QueryInterface(platform::IidOf<IRovaRawVideoBuffer>(), raw_.ReleaseAndGetVoidAddress())))
      result_ = raw_->Lock(&pixels_, &pitch_);
  }
  LockedFrame(const LockedFrame&) = delete;
  LockedFrame& operator=(const LockedFrame&) = delete;
  ~LockedFrame() {
    if (SUCCEEDED(result_)) raw_->Unlock();
  }
  HRESULT Result() const { return result_; }
  // The offset is computed in pointer width, so a large picture cannot overflow an int.
  BYTE* Row(int y) const { return pixels_ + static_cast<ptrdiff_t>(y) * pitch_; }
  INT Pitch() const { return pitch_; }

 private:
  platform::ComPtr<IRovaRawVideoBuffer> raw_;
  BYTE* pixels_ = nullptr;
  INT pitch_ = 0;
  HRESULT result_ = E_NOINTERFACE;
};

// Straight-alpha "over" of one row onto an opaque base ("BGR4", whatever
// its padding byte holds, or a result already composed onto one). Without
// branches, in 16 bits, so that the compiler can vectorise it: v / 255
// rounded is (v + 128 + ((v + 128) >> 8)) >> 8 for every v up to 255 * 255.
void ComposeOpaqueRow(const BYTE* top, const BYTE* base, BYTE* out, int width) {
  for (int x = 0; x < width; ++x, top += 4, base += 4, out += 4) {
    const std::uint16_t a = top[3];
    const std::uint16_t rest = static_cast<std::uint16_t>(255 - a);
    for (int c = 0; c < 3; ++c) {
      // The largest sum is 255 * 255 + 128 = 65153, which still fits 16 bits. For top 200, alpha
      // 128 and base 100: v = 25600 + 12700 + 128 = 38428, v >> 8 = 150, and (38428 + 150) >> 8 =
      // 150.
      const auto v = static_cast<std::uint16_t>(top[c] * a + base[c] * rest + 128);
      out[c] = static_cast<BYTE>((v + (v >> 8)) >> 8);
    }
    out[3] = 255;
  }
}

// The same onto a base with its own alpha (out may be base).
void ComposeRow(const BYTE* top, const BYTE* base, BYTE* out, int width) {
  for (int x = 0; x < width; ++x, top += 4, base += 4, out += 4) {
    const unsigned a = top[3];
    // The base counts only as far as the top lets it through. With both alphas 128, baseWeight is
    // 128 * 127 = 16256 and alpha255 is 32640 + 16256 = 48896, which gives an output alpha of 192.
    const unsigned baseWeight = base[3] * (255 - a);  // scaled by 255
    const unsigned alpha255 = a * 255 + baseWeight;
    // Both pixels are fully transparent; the division below would be by zero.
    if (alpha255 == 0) {
      std::memset(out, 0, 4);
      continue;
    }
    // Dividing by alpha255 brings the colour back to straight alpha: top 200 over base 100 with
    // the alphas above gives 167. Composing in place works because base[c] is read before out[c]
    // is written and base[3] is already in baseWeight.
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<BYTE>((top[c] * a * 255 + base[c] * baseWeight + alpha255 / 2) / alpha255);
    out[3] = static_cast<BYTE>((alpha255 + 127) / 255);
  }
}

// Each layer's picture at format's size composed over base into result;
// after the first layer, the result is the base.
HRESULT ComposeLayers(std::span<CAnnotationLayer* const> layers, IRovaVideoInfo* format, IRovaVideoFrame* base,
                      bool opaqueBase, IRovaVideoFrame* result) {
  const int width = format->GetWidth();
  const int height = format->GetHeight();
  for (CAnnotationLayer* layer : layers) {
    const HRESULT hr = layer->UsePicture(format, [&](const BYTE* top, INT topPitch) {
      // When base and result are the same frame, as from the second layer on, this locks one
      // buffer twice, so the frame must allow nested locks. Both locks end with the callback,
      // before the next layer starts.
      const LockedFrame under(base);
      const LockedFrame out(result);
      for (const LockedFrame* locked : {&under, &out})
        if (FAILED(locked->Result())) return locked->Result();
      for (int y = 0; y < height; ++y) {
        const BYTE* topRow = top + static_cast<ptrdiff_t>(y) * topPitch;
        if (opaqueBase)
          ComposeOpaqueRow(topRow, under.Row(y), out.Row(y), width);
        else
          ComposeRow(topRow, under.Row(y), out.Row(y), width);
      }
      return S_OK;
    });
    if (FAILED(hr)) return hr;
    // Without this step each layer would be composed onto the bare base and wipe out the layers
    // before it.
    base = result;
  }
  return S_OK;
}

[[nodiscard]] HRESULT CloneFormat(IRovaVideoInfo* format, IRovaVideoInfo** clone) {
  // An empty picture is refused here, before a frame is created for it.
  if (format->GetWidth() <= 0 || format->GetHeight() <= 0) return E_FAIL;
  return format->Clone(clone);
}

}  // namespace

HRESULT CompositeOntoFrame(std::span<CAnnotationLayer* const> layers, IRovaVideoFrame* source,
                           IRovaVideoFrame** frame) {
  if (!source || !frame) return E_POINTER;
  if (layers.empty()) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> sourceFormat;
  HRESULT hr = source->GetVideoInfo(sourceFormat.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (sourceFormat->GetFourCC() != VideoFourCC_BGR4) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> format;
  // The result is described by a clone, so the source keeps its own format object.
  hr = CloneFormat(sourceFormat.Get(), format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrame> result;
  hr = CreateRovaSystemMemoryVideoFrame(result.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  if (FAILED(hr)) return hr;
  // The source is read as the base of the first layer only; writes go to the new frame.
  hr = ComposeLayers(layers, format.Get(), source, true, result.Get());
  if (FAILED(hr)) return hr;
  *frame = result.Detach();
  return S_OK;
}

HRESULT RenderAnnotationFrame(std::span<CAnnotationLayer* const> layers, IRovaVideoInfo* videoFormat,
                              IRovaVideoFrame** frame) {
  if (!videoFormat || !frame) return E_POINTER;
  if (layers.empty()) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = CloneFormat(videoFormat, format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A known code: nothing to refuse.
  (void)format->SetFourCC(VideoFourCC_BGRA);
  platform::ComPtr<IRovaVideoFrame> result;
  hr = CreateRovaSystemMemoryVideoFrame(result.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  if (FAILED(hr)) return hr;
  {
    // The inner scope releases this lock before the layers are composed.
    const LockedFrame clear(result.Get());
    if (FAILED(clear.Result())) return clear.Result();
    // ComposeRow reads the base's colour and alpha, so leftover bytes would show through. Only the
    // visible 4 bytes per pixel are cleared, not the padding up to the pitch.
    for (int y = 0; y < format->GetHeight(); ++y)
      std::memset(clear.Row(y), 0, static_cast<size_t>(format->GetWidth()) * 4);
  }
  // Base and result are the same frame, so even the first layer is composed in place.
  hr = ComposeLayers(layers, format.Get(), result.Get(), false, result.Get());
  if (FAILED(hr)) return hr;
  *frame = result.Detach();
  return S_OK;
}

HRESULT ExportAnnotationImage(IJovLogWriter* logWriter, IRovaTimeLineFilePlayer* player,
                              std::span<CAnnotationLayer* const> layers, const wchar_t* path) {
  if (!logWriter || !player || !path) return E_POINTER;
  platform::ComPtr<IRovaVideoInfo> format;
  HRESULT hr = player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrame> frame;
  // Rendering comes before any work on disk: without layers this returns E_FAIL and no folder is
  // made.
  hr = RenderAnnotationFrame(layers, format.Get(), frame.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;

  // A folder that cannot be made is only noted: the write then fails with
  // the real reason.
  const std::wstring target(path);
  const size_t separator = target.find_last_of(L"/\\");
  // For "C:\out\a.png" the separator is at 6 and the folder is "C:\out". A bare file name, or a
  // file directly under a leading separator, has no folder to make.
  if (separator != std::wstring::npos && separator > 0 && separator < kFolderLimit) {
    std::error_code error;
    std::filesystem::create_directories(platform::PathFromWide(target.substr(0, separator)), error);
    if (error) logWriter->WarnLog(L"SHCreateDirectoryEx failed : %d", error.value());
  }

  platform::ComPtr<IRovaLogger> logger;
  hr = CreateRovaLoggerHelper(logWriter, logger.ReleaseAndGetAddressOf());
  platform::ComPtr<IRovaImageEncoder> encoder;
  // The encoder is tried only once its logger exists; either failure ends in the same log line and
  // returns its own code.
  if (SUCCEEDED(hr)) hr = CreateRovaImageEncoder(encoder.ReleaseAndGetAddressOf(), logger.Get());
  if (FAILED(hr)) {
    logWriter->ErrorLog(L"cannot create image encoder");
    return hr;
  }
  return encoder->SaveFileFromVideoFrame(frame.Get(), RovaImage_Png, RovaImageInterpolation_None, nullptr, path,
                                         nullptr, 2, 2, 2, 1, nullptr);
}
