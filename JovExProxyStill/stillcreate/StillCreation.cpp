#include "JovExProxyStill/stillcreate/StillCreation.h"

#include "JovExProxyStill/resources/ExProxyStillStrings.h"
#include "JovExProxyStill/source/SourceMovie.h"
#include "common/NumberedFileName.h"

namespace {

constexpr INT kUnspecifiedColour = 2;

struct ColourCodes {
  INT primaries = kUnspecifiedColour;
  INT transfer = kUnspecifiedColour;
  INT matrix = kUnspecifiedColour;
};

// The format's colour description; a code it does not signal is
// unspecified.
ColourCodes ColourCodesOf(IRovaVideoInfo& format) {
  ColourCodes codes;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (FAILED(format.GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) || !colour) return codes;
  const auto signalled = [](INT value) { return value < 0 ? kUnspecifiedColour : value; };
  codes.primaries = signalled(colour->GetColorPrimaries());
  codes.transfer = signalled(colour->GetTransferCharacteristics());
  codes.matrix = signalled(colour->GetMatrixCoefficients());
  return codes;
}

}  // namespace

HRESULT StillFrameReader::Read(const std::wstring& path, INT frameIndex, VideoFourCC fourCC,
                               platform::ComPtr<IRovaVideoFrame>& frame, platform::ComPtr<IRovaVideoInfo>& format,
                               UINT& reason) {
  reason = kNoStillFailureText;
  if (!reader_ || !SamePathIgnoringCase(readerPath_, path)) {
    reader_ = nullptr;
    readerPath_.clear();
    platform::ComPtr<IRovaFileReader> reader;
    if (FAILED(CreateRovaFileReader(reader.ReleaseAndGetAddressOf(), logger_.Get())) ||
        FAILED(reader->Open(path.c_str(), 0, nullptr, nullptr))) {
      reason = kExProxyStillStringCannotOpenVideo;
      return E_FAIL;
    }
    reader_ = reader;
    readerPath_ = path;
  }
  if (FAILED(reader_->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format ||
      FAILED(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), logger_.Get())))
    return E_FAIL;
  if (FAILED(reader_->GetVideoBuffer(frameIndex, fourCC, frame.Get(), 0))) {
    reason = kExProxyStillStringCannotReadVideo;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT WriteStill(IRovaImageEncoder& encoder, IRovaVideoFrame& frame, IRovaVideoInfo& format,
                   const StillFileType& type, const std::wstring& folder, const std::wstring& stillPath,
                   const CJovLog& log, UINT& reason) {
  reason = kNoStillFailureText;
  const std::optional<std::wstring> target =
      FirstFreeNumberedName(folder, SplitFileName(stillPath).stem, type.extension);
  if (!target) {
    log.Error(L"file copy failed - file name sequence overflow");
    reason = kExProxyStillStringNameSequenceFull;
    return E_FAIL;
  }
  log.Info(L"create dest file path : %s", target->c_str());
  const RovaImageEncodeParam* parameters = type.parameters ? &*type.parameters : nullptr;
  const ColourCodes colour = ColourCodesOf(format);
  const HRESULT saved = encoder.SaveFileFromVideoFrame(&frame, type.imageType, RovaImageInterpolation_BlendRows,
                                                       parameters, target->c_str(), nullptr, colour.primaries,
                                                       colour.transfer, colour.matrix, 1, nullptr);
  if (FAILED(saved)) {
    log.Error(L"m_pImageEncoder->SaveFileFromVideoFrame() failed : %08x", static_cast<UINT>(saved));
    reason = kExProxyStillStringStillFailed;
    return E_FAIL;
  }
  log.Info(L"create still file succeeded");
  return S_OK;
}
