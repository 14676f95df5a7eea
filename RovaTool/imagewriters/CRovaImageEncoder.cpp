#include "RovaTool/imagewriters/CRovaImageEncoder.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "RovaTool/imagewriters/CWicEncoder.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"

namespace {

// Used for primaries, transfer and matrix alike when the frame brings no colour description.
constexpr INT kUnspecified = 2;

struct Size {
  INT width;
  INT height;
};

// Shrinks the larger side until width : height is the display ratio, so
// that the file shows the picture with square pixels. Nothing for an
// undefined ratio or a picture that would lose a whole side.
std::optional<Size> FitDisplayRatio(Size size, UINT64 displayAspectRatio) {
  // The low half of the ratio belongs to the width and the high half to the height, so 4:3 has 4
  // in the low 32 bits.
  const std::uint64_t numerator = static_cast<UINT>(displayAspectRatio);
  const std::uint64_t denominator = static_cast<UINT>(displayAspectRatio >> 32);
  if (numerator == 0 || denominator == 0 || size.width < 1 || size.height < 1) return std::nullopt;
  const std::uint64_t width = static_cast<std::uint64_t>(size.width);
  const std::uint64_t height = static_cast<std::uint64_t>(size.height);
  // Cross-multiplying compares the shapes without fractions, and 64 bits hold the products. For
  // 4:3, 720x480 gives 2160 > 1920, so the width becomes 4 * 480 / 3 = 640. 720x576 gives 2160 <
  // 2304, so the height becomes 3 * 720 / 4 = 540.
  if (denominator * width > numerator * height)
    size.width = static_cast<INT>(numerator * height / denominator);
  else
    size.height = static_cast<INT>(denominator * width / numerator);
  // The division rounds down and can reach zero: 1x1 at 16:9 gets height 9 / 16 = 0.
  if (size.width < 1 || size.height < 1) return std::nullopt;
  return size;
}

// A plain range test, so it holds only while the type values between these two have no gaps.
bool KnownImageType(INT imageType) { return imageType >= RovaImage_Bmp && imageType <= RovaImage_Png; }

}  // namespace

HRESULT CRovaImageEncoder::Create(IRovaImageEncoder** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaImageEncoder>(out, platform::NoInit{}, logger);
}

HRESULT CRovaImageEncoder::SaveFileFromVideoFrame(IRovaVideoFrame* frame, INT imageType, INT interpolation,
                                                  const RovaImageEncodeParam* parameters, const wchar_t* path,
                                                  const UINT64* destinationSize, INT colourPrimaries,
                                                  INT transferCharacteristics, INT matrixCoefficients, INT range,
                                                  UINT64* writtenSize) noexcept {
  if (!frame || !path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CRovaImageEncoder::SaveFileFromVideoFrame(type : %d, interpolation : %d, path : %s)", imageType,
              interpolation, path);
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = frame->GetVideoInfo(format.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    if (!format) return E_FAIL;
    const auto buffer = platform::QueryAs<IRovaRawVideoBuffer>(frame);
    if (!buffer) return E_NOINTERFACE;
    StillColour source{kUnspecified, kUnspecified, kUnspecified, 0};
    platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
    if (SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description) {
      source.primaries = description->GetColorPrimaries();
      source.transfer = description->GetTransferCharacteristics();
      source.matrix = description->GetMatrixCoefficients();
    }
    platform::ComPtr<IRovaVideoRangeInfo> rangeInfo;
    if (SUCCEEDED(format->GetRangeInfo(rangeInfo.ReleaseAndGetAddressOf())) && rangeInfo)
      source.range = rangeInfo->GetRange();

    BYTE* pixels = nullptr;
    INT pitch = 0;
    hr = buffer->Lock(&pixels, &pitch);
    if (FAILED(hr)) return hr;
    hr = SaveFileFromRawVideoBuffer(format->GetFourCC(), pixels, format->GetWidth(), pitch, format->GetHeight(),
                                    format->GetDisplayAspectRatio(), format->GetFieldOrder(), source.primaries,
                                    source.transfer, source.matrix, source.range, imageType, interpolation, parameters,
                                    path, destinationSize, colourPrimaries, transferCharacteristics, matrixCoefficients,
                                    range, writtenSize);
    buffer->Unlock();
    return hr;
  });
}

HRESULT CRovaImageEncoder::SaveFileFromRawVideoBuffer(
    UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height, UINT64 displayAspectRatio, INT fieldOrder,
    INT sourcePrimaries, INT sourceTransfer, INT sourceMatrix, INT sourceRange, INT imageType, INT interpolation,
    const RovaImageEncodeParam* parameters, const wchar_t* path, const UINT64* destinationSize, INT colourPrimaries,
    INT transferCharacteristics, INT matrixCoefficients, INT range, UINT64* writtenSize) noexcept {
  if (!pointer || !path) return E_POINTER;
  return platform::GuardResult([&] {
    log_.Info(L"CRovaImageEncoder::SaveFileFromRawVideoBuffer(type : %d, interpolation : %d, path : %s)", imageType,
              interpolation, path);
    // The type is known to be writable before anything is made on the disk.
    if (!KnownImageType(imageType)) {
      log_.Error(L"unknown image type : %d", imageType);
      return static_cast<UINT>(imageType) > 5 ? E_NOTIMPL : E_INVALIDARG;
    }
    const std::string target = platform::WideToUtf8(path);
    HRESULT hr = CreateFolderOf(target);
    if (FAILED(hr)) return hr;

    Size size{width, height};
    if (destinationSize) {
      size = {static_cast<INT>(static_cast<UINT>(*destinationSize)), static_cast<INT>(*destinationSize >> 32)};
      log_.Info(L"dst image size is indicated : %d, %d", size.width, size.height);
    } else {
      log_.Info(L"dst image size is not indicated. use original size");
    }
    const std::optional<Size> fitted = FitDisplayRatio(size, displayAspectRatio);
    if (!fitted) {
      log_.Error(L"undefined picture shape : %d, %d", size.width, size.height);
      return E_INVALIDARG;
    }
    if (writtenSize) *writtenSize = RovaMakePair(static_cast<UINT>(fitted->width), static_cast<UINT>(fitted->height));

    CWicEncoder encoder(log_.Get());
    hr = encoder.Initialise();
    if (FAILED(hr)) return hr;
    const StillSource source{fourCC,
                             pointer,
                             width,
                             pitch,
                             height,
                             fieldOrder,
                             {sourcePrimaries, sourceTransfer, sourceMatrix, sourceRange}};
    const StillTarget still{imageType,
                            interpolation,
                            parameters,
                            target,
                            fitted->width,
                            fitted->height,
                            {colourPrimaries, transferCharacteristics, matrixCoefficients, range}};
    return encoder.Save(source, still);
  });
}

HRESULT CRovaImageEncoder::CreateFolderOf(const std::string& path) const {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare file name has no parent folder, so there is nothing to create.
  if (folder.empty()) return S_OK;
  std::error_code error;
  // The error is not read here. What counts is whether the folder exists afterwards, so one that
  // was already there is fine. Passing an error_code also keeps a file system failure from being
  // thrown.
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::is_directory(folder, error)) {
    log_.Error(L"directory not found : %s", platform::Utf8ToWide(folder.string()).c_str());
    return E_FAIL;
  }
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaImageEncoder(IRovaImageEncoder** out, IRovaLogger* logger) {
  return CRovaImageEncoder::Create(out, logger);
}
