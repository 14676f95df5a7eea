/*
 * Writes each video frame of a job to its own numbered image file and answers the multiplexer's
 * questions about those files. Init() settles codec, image type and naming once; Open() makes the
 * image encoder and starts the numbering, SetVideoFrame() saves one file per call, and Close()
 * drops the encoder. The paths and the written flag are shared between threads under pathsLock_.
 */
#include "TeskEncEngine/stills/CSequenceStillWriter.h"

#include <filesystem>
#include <system_error>

#include "RovaTool.h"
#include "TeskEncodeResult.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

struct StillCodecRow {
  INT imageType;  // -1: the image encoder has none
  const wchar_t* extension;
};

// Indexed by StillCodec, so the order of the rows is fixed: codec 2 gives PNG and ".png". A row
// with -1 keeps its place in the table but is refused by Init().
constexpr StillCodecRow kStillCodecs[TESK_STILL_CODEC_COUNT] = {
    {RovaImage_Bmp, L".bmp"},   {RovaImage_Jpeg, L".jpg"},
    {RovaImage_Png, L".png"},   {-1, L""},
    {RovaImage_Tiff, L".tiff"}, {-1, L""},
};

bool InTable(INT stillCodec) noexcept { return stillCodec >= 0 && stillCodec < TESK_STILL_CODEC_COUNT; }

// Also a dangling link: writing there would follow it.
bool TargetExists(const std::wstring& path) {
  // With the error code the query does not throw. A path whose state cannot be read has a type
  // other than not_found, so it counts as existing and is not written without the overwrite flag.
  std::error_code error;
  return std::filesystem::symlink_status(platform::PathFromWide(path), error).type() !=
         std::filesystem::file_type::not_found;
}

}  // namespace

HRESULT CSequenceStillWriter::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                             const TeskStillEncodeParam* still, const wchar_t* path, INT overwrite,
                                             const TeskStillContainerParam* container) {
  // A constructor cannot return a result, so the checks that may refuse the job are in Init().
  return platform::CreateComObject<CSequenceStillWriter>(
      out, [&](CSequenceStillWriter& writer) { return writer.Init(still, path, container); }, logger, format,
      overwrite);
}

CSequenceStillWriter::CSequenceStillWriter(ITeskLogger* logger, IRovaVideoInfo* format, INT overwrite)
    : format_(format), overwrite_(overwrite), log_(logger), monitor_(std::make_shared<CCallStatusMonitor>(logger)) {
  // A logger that cannot be made stays null, and nothing is logged.
  if (logger) (void)CreateRovaLoggerHelperOverTeskLogger(logger, imageLogger_.ReleaseAndGetAddressOf());
  // Without the watchdog thread the calls run unwatched.
  (void)monitor_->Start();
}

HRESULT CSequenceStillWriter::Init(const TeskStillEncodeParam* still, const wchar_t* path,
                                   const TeskStillContainerParam* container) {
  if (!still || !path || !container) return E_POINTER;
  still_ = *still;
  container_ = *container;
  const INT codec = still_.StillCodec;
  // The range test must come first, because it guards the table lookup after it.
  if (!InTable(codec) || kStillCodecs[codec].imageType < 0) {
    log_.Info(L"unknown codec : %d", codec);
    log_.Info(L"not supported codec : %d", codec);
    return E_INVALIDARG;
  }
  imageType_ = kStillCodecs[codec].imageType;
  naming_ = SplitStillPath(path, kStillCodecs[codec].extension);
  // Only a warning: the codec decides the content and the path decides the name. With codec 2 and
  // "shot.jpg" the files are named .jpg but hold PNG; the + 1 skips the dot in the message.
  if (naming_.extension != kStillCodecs[codec].extension)
    log_.Warn(L"CSequenceStillWriter::Init() - the extension \"%s\" is not that of the codec, the files hold %s",
              naming_.extension.c_str(), kStillCodecs[codec].extension + 1);
  // Number 0 is the one the first frame after Open() takes. Later numbers are checked one by one
  // in SetVideoFrame().
  if (!overwrite_ && TargetExists(NumberedStillPath(naming_, 0))) {
    log_.Error(L"CSequenceStillWriter::Init() - the file exists and overwrite is off : %s",
               NumberedStillPath(naming_, 0).c_str());
    return TESK_E_CREATE_FILE;
  }
  log_.Info(L"CSequenceStillWriter::Init()");
  return S_OK;
}

TeskCodecType CSequenceStillWriter::GetCodecType() noexcept {
  if (!InTable(still_.StillCodec)) {
    log_.Info(L"unknown codec : %d", still_.StillCodec);
    return TeskCodec_UnknownVideo;
  }
  return TeskStillCodecType(still_.StillCodec);
}

HRESULT CSequenceStillWriter::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  *out = platform::ComPtr(format_).Detach();
  return S_OK;
}

HRESULT CSequenceStillWriter::Open() noexcept try {
  monitor_->SetStatus(L"CSequenceStillWriter::Open()");
  // Without a format the encoder is not even tried; both cases give the same result code.
  if (!format_ || FAILED(CreateRovaImageEncoder(imageEncoder_.ReleaseAndGetAddressOf(), imageLogger_.Get()))) {
    monitor_->SetStatus(nullptr);
    return TESK_E_INVALID_PARAMETER;
  }
  // Opening again starts over at number 0, so the same names come up a second time.
  counter_ = 0;
  monitor_->SetStatus(nullptr);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The two fields of the parameter record mean different things for each image type: quality and
// sub sampling for JPEG, alpha and bit depth for PNG. The result points into the caller's storage,
// which must outlive its use; BMP and TIFF get null.
const RovaImageEncodeParam* CSequenceStillWriter::ImageParameters(RovaImageEncodeParam& storage) const {
  if (imageType_ == RovaImage_Jpeg) {
    log_.Info(L"jpeg parameter. quality : %d, sub sampling : %d", still_.JpegQuality, still_.JpegSubSampling);
    storage = {still_.JpegQuality, still_.JpegSubSampling};
    return &storage;
  }
  if (imageType_ == RovaImage_Png) {
    log_.Info(L"png parameter. use alpha : %d, bit depth per color : %d", still_.PngUseAlpha,
              still_.PngBitDepthPerColor);
    storage = {still_.PngUseAlpha, still_.PngBitDepthPerColor};
    return &storage;
  }
  return nullptr;
}

HRESULT CSequenceStillWriter::SetVideoFrame(INT64, IRovaVideoFrame* frame, INT) noexcept try {
  if (!frame) return E_POINTER;
  // There is an encoder only between a successful Open() and Close().
  if (!imageEncoder_) return TESK_E_INVALID_PARAMETER;
  monitor_->SetStatus(L"CSequenceStillWriter::SetVideoFrame()");
  // The number is used up before the write, so a failed still leaves a gap: if the third frame
  // fails, 00000002 is missing and the next frame becomes 00000003.
  const std::wstring path = NumberedStillPath(naming_, counter_++);
  {
    // The lock covers just the assignment, so a path query does not wait for the image to be
    // saved.
    std::lock_guard guard(pathsLock_);
    currentPath_ = path;
  }
  // These values go to the image encoder unchanged when the frame has no format, or its format has
  // no colour description or range.
  INT primaries = 2, transfer = 2, matrix = 2, fullRange = 0;
  platform::ComPtr<IRovaVideoInfo> format;
  if (SUCCEEDED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
    if (SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description) {
      primaries = description->GetColorPrimaries();
      transfer = description->GetTransferCharacteristics();
      matrix = description->GetMatrixCoefficients();
    }
    platform::ComPtr<IRovaVideoRangeInfo> range;
    if (SUCCEEDED(format->GetRangeInfo(range.ReleaseAndGetAddressOf())) && range) fullRange = range->GetRange();
  }
  HRESULT hr = S_OK;
  // Init() looked at number 0 only, and a file may have appeared since, so each target is checked
  // right before its write.
  if (!overwrite_ && TargetExists(path)) {
    log_.Error(L"CSequenceStillWriter::SetVideoFrame() - the file exists and overwrite is off : %s",
               PathForLog(path.c_str()).c_str());
    hr = TESK_E_CREATE_FILE;
  } else {
    // Declared here because parameters may point to it until the save returns.
    RovaImageEncodeParam storage{};
    const RovaImageEncodeParam* parameters = ImageParameters(storage);
    hr = imageEncoder_->SaveFileFromVideoFrame(frame, imageType_, 0, parameters, path.c_str(), nullptr, primaries,
                                               transfer, matrix, fullRange, nullptr);
  }
  if (SUCCEEDED(hr)) {
    std::lock_guard guard(pathsLock_);
    // Never cleared again: one written still is enough for the job to have a result, even if later
    // ones fail.
    anyWritten_ = true;
  }
  monitor_->SetStatus(nullptr);
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSequenceStillWriter::Close() noexcept try {
  log_.Info(L"CSequenceStillWriter::Close() begin");
  monitor_->SetStatus(L"CSequenceStillWriter::Close()");
  // Resetting an empty pointer does nothing, so Close() may be called again, for instance through
  // Abandon().
  imageEncoder_.Reset();
  monitor_->SetStatus(nullptr);
  log_.Info(L"CSequenceStillWriter::Close() end");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The text belongs to the writer and holds until the next frame replaces it. The path is stored
// before the save, so it also names a still that failed; before the first frame it is empty.
HRESULT CSequenceStillWriter::GetCurrentOutputFilePath(const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  std::lock_guard guard(pathsLock_);
  *path = currentPath_.c_str();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Counts results of the job, not image files: a run of 300 stills reports 1.
INT64 CSequenceStillWriter::GetResultOutputFileCount() noexcept try {
  std::lock_guard guard(pathsLock_);
  return anyWritten_ ? 1 : 0;
} catch (...) {
  return 0;
}

HRESULT CSequenceStillWriter::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  std::lock_guard guard(pathsLock_);
  // The name is built from the index alone, with no look at the disk or at the count. Each call
  // overwrites the text returned by the one before.
  resultPath_ = NumberedStillPath(naming_, index);
  *path = resultPath_.c_str();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
