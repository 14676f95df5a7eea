/*
 * Runs one Video for Windows compressor through a fixed order of calls: Init keeps the record and
 * checks that the compressor is there, SetMultiplexer names the receiver, and Open builds the
 * formats and buffers. SetVideoFrame then converts each frame into picture_, compresses it into
 * outputBuffer_ and hands the bytes on before it returns. ReleaseOpenState is the one place that
 * undoes Open, shared by Close, a failed Open and a repeated one. The record, the converter and
 * the multiplexer outlast a Close, so Open may follow again.
 */
#include "TeskEncEngine/vfw/CVfwEncoder.h"

#include <algorithm>
#include <numeric>

#include "RovaVideoFrame.h"
#include "TeskEncEngine/videoencoder/SourceFourCCs.h"
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"
#include "TeskEncodeResult.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

namespace mf = platform::mf;

namespace {

constexpr std::size_t kSizeHistory = 10;

// Index 0 is the lowest byte, which holds the first letter of a FourCC.
char FourCCLetter(UINT fourCC, int index) { return static_cast<char>((fourCC >> (8 * index)) & 0xFF); }

}  // namespace

HRESULT CVfwEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                    TeskVfwEncodeParam* record) {
  return CreateVideoBackEndInstance<CVfwEncoder>(out, logger, format, record);
}

CVfwEncoder::CVfwEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
    : log_(logger), format_(format), watchdog_(std::make_shared<CCallStatusMonitor>(logger)), converter_(logger) {
  // A logger that cannot be made stays null, and nothing is logged.
  if (logger) (void)CreateRovaLoggerHelperOverTeskLogger(logger, mediaLog_.ReleaseAndGetAddressOf());
  // Without the watchdog thread the calls run unwatched.
  (void)watchdog_->Start();
}

CVfwEncoder::~CVfwEncoder() {
  // Close reports its status through watchdog_, so the watchdog is released last.
  Close();
  converter_.Destroy();
  watchdog_.reset();
}

// Reads kept_ unchecked, so it may be called only once Init has stored a record. A missing format
// counts as 0 x 0, which is within the HQ limit.
VfwCodec CVfwEncoder::ChooseCodec() const {
  const INT width = format_ ? format_->GetWidth() : 0;
  const INT height = format_ ? format_->GetHeight() : 0;
  const VfwCodec codec = ChooseVfwCodec(kept_->Codec, width, height);
  if (!codec.known) log_.Warn(L"unknown codec : %d", kept_->Codec);
  if (codec.hqFellBack)
    log_.Warn(
        L"indicated codec is GrassValley HQ. but frame size(%d, %d) is not supported. use GrassValley HQX "
        L"instead of HQ",
        width, height);
  return codec;
}

HRESULT CVfwEncoder::Init(const TeskVfwEncodeParam* record) {
  // Copied, so the caller's record need not outlive the call. The record must not be null, and it
  // stays kept even if the probe below fails.
  kept_ = std::make_unique<TeskVfwEncodeParam>(*record);
  const UINT fourCC = ChooseCodec().fourCC;
  log_.Info(L"CVfwEncoder::Init() - codec : %d (%C%C%C%C)", kept_->Codec, FourCCLetter(fourCC, 0),
            FourCCLetter(fourCC, 1), FourCCLetter(fourCC, 2), FourCCLetter(fourCC, 3));
  // Opened and closed at once, just to report a missing compressor at Init; OpenCompressor opens
  // the handle that is used for the work.
  const mf::HIC probe = mf::ICOpen(mf::ICTYPE_VIDEO, fourCC, mf::ICMODE_COMPRESS);
  if (!probe) {
    log_.Error(L"vfw codec not supported");
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  mf::ICClose(probe);
  return converter_.Create();
}

// Needed before Open, which fails without a multiplexer.
HRESULT CVfwEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  if (multiplexer != multiplexer_.Get()) multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

// Asks the table directly instead of through ChooseCodec, so a query does not repeat the HQ
// warning. Before Init there is no record and the type is unknown.
TeskCodecType CVfwEncoder::GetCodecType() noexcept {
  if (!kept_) return TeskCodec_UnknownVideo;
  const VfwCodec codec =
      ChooseVfwCodec(kept_->Codec, format_ ? format_->GetWidth() : 0, format_ ? format_->GetHeight() : 0);
  if (!codec.known) log_.Info(L"unknown codec : %d", kept_->Codec);
  return codec.codecType;
}

HRESULT CVfwEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  // The caller receives a reference of its own to the encoder's format object and must release it.
  if (!format_) return E_FAIL;
  *out = format_.Get();
  (*out)->AddRef();
  return S_OK;
}

INT CVfwEncoder::GetBitrate() noexcept { return bitrate_.load(); }

void CVfwEncoder::NoteCompressedSize(INT64 bytes) {
  sizes_.push_back(bytes);
  while (sizes_.size() > kSizeHistory) sizes_.pop_front();
  // The newest size has just been added, so the divisor is at least 1.
  const INT64 average = std::accumulate(sizes_.begin(), sizes_.end(), INT64{0}) / static_cast<INT64>(sizes_.size());
  const UINT64 rate = format_->GetFrameRate();
  const INT64 numerator = RovaPairFirst(rate);
  const INT64 denominator = RovaPairSecond(rate);
  // Bytes per picture times pictures per second, in bits: an average of 50000 bytes at 30000/1001
  // gives 1498501 bytes and so 11988008 bits per second. Multiplying first keeps the fraction of
  // the rate; a zero denominator gives 0.
  bitrate_ = denominator > 0 ? static_cast<INT>(average * numerator / denominator * 8) : 0;
}

// The method is noexcept, so the function-level catch turns an exception from the steps inside
// into a result code instead of ending the process.
HRESULT CVfwEncoder::Open() noexcept try {
  SetStatus(L"CVfwEncoder::Open()");
  const HRESULT hr = OpenCompressor();
  // Nothing stays half open: frames are refused until an Open succeeds.
  if (FAILED(hr)) ReleaseOpenState();
  SetStatus(L"");
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CVfwEncoder::OpenCompressor() {
  if (!format_ || !kept_) return TESK_E_INVALID_PARAMETER;
  // Lets Open be called on an encoder that is already open: the earlier compressor is closed
  // before its handle is overwritten.
  ReleaseOpenState();
  compressor_ = mf::ICOpen(mf::ICTYPE_VIDEO, ChooseCodec().fourCC, mf::ICMODE_COMPRESS);
  if (!compressor_) {
    log_.Info(L"ICOpen error");
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  const HRESULT made = MakeFormats();
  if (FAILED(made)) return made;
  // Begins with the same two headers that CompressPicture passes for each picture, so they must be
  // complete by now.
  const mf::LRESULT begun = mf::ICCompressBegin(compressor_, &inputFormat_, OutputFormat());
  if (begun != mf::ICERR_OK) {
    log_.Info(L"ICCompressBegin() error : %d", static_cast<int>(begun));
    return TESK_E_INVALID_PARAMETER;
  }
  // A missing multiplexer is noticed last; Open then releases everything built above.
  return multiplexer_ ? S_OK : TESK_E_INVALID_PARAMETER;
}

// The YUY2 conversion picture and the compressor's input and output
// formats, and an output buffer for its largest picture.
HRESULT CVfwEncoder::MakeFormats() {
  platform::ComPtr<IRovaVideoInfo> yuy2;
  // Cloned because the FourCC is changed next, and format_ must go on describing the source
  // pictures.
  HRESULT hr = format_->Clone(yuy2.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  (void)yuy2->SetFourCC(VideoFourCC_YUY2);  // in the table
  hr = CreateRovaSystemMemoryVideoFrame(picture_.ReleaseAndGetAddressOf(), yuy2.Get(), mediaLog_.Get());
  if (FAILED(hr)) return hr;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(picture_.Get());
  if (!memory || FAILED(memory->GetPlaneLayout(0, nullptr, &picturePitch_, nullptr))) return E_FAIL;
  // Points into the memory of picture_ and owns nothing, so it is valid just as long as picture_
  // is held; ReleaseOpenState clears both together.
  pictureBytes_ = memory->GetBufferPointer();

  inputFormat_ = mf::BITMAPINFOHEADER{};
  inputFormat_.biSize = sizeof(mf::BITMAPINFOHEADER);
  inputFormat_.biWidth = yuy2->GetWidth();
  inputFormat_.biHeight = yuy2->GetHeight();
  inputFormat_.biPlanes = 1;
  inputFormat_.biBitCount = static_cast<WORD>(yuy2->GetBitCount());
  inputFormat_.biCompression = VideoFourCC_YUY2;
  // For 1920 x 1080 with a stride of 3840 this is 1080 * 3840 = 4147200 bytes.
  inputFormat_.biSizeImage = static_cast<DWORD>(yuy2->GetHeight()) * static_cast<DWORD>(yuy2->GetStride());

  // Without an output pointer the call answers the size of the format in bytes; the second call
  // below fills a block of that size.
  const mf::LRESULT formatSize = mf::ICCompressGetFormat(compressor_, &inputFormat_, nullptr);
  if (formatSize == 0) {
    log_.Info(L"ICCompressGetFormat() error");
    return TESK_E_INVALID_PARAMETER;
  }
  if (formatSize < 0) {
    log_.Info(L"ICCompressGetFormat() error : %d", static_cast<int>(formatSize));
    return TESK_E_INVALID_PARAMETER;
  }
  // Never smaller than the header the compressor writes at its start.
  outputFormatBytes_.assign(std::max<std::size_t>(static_cast<std::size_t>(formatSize), sizeof(mf::BITMAPINFOHEADER)),
                            0);
  const mf::LRESULT filled = mf::ICCompressGetFormat(compressor_, &inputFormat_, OutputFormat());
  if (filled != mf::ICERR_OK) {
    log_.Info(L"ICCompressGetFormat() error : %d", static_cast<int>(filled));
    return TESK_E_INVALID_PARAMETER;
  }
  const mf::LRESULT largest = mf::ICCompressGetSize(compressor_, &inputFormat_, OutputFormat());
  // The larger of the two sizes wins, because outputBuffer_ is allocated once from it and must
  // hold the largest picture.
  if (largest > static_cast<mf::LRESULT>(OutputFormat()->biSizeImage))
    OutputFormat()->biSizeImage = static_cast<DWORD>(largest);
  return CreateRovaBuffer(outputBuffer_.ReleaseAndGetAddressOf(), static_cast<INT>(OutputFormat()->biSizeImage),
                          mediaLog_.Get());
}

HRESULT CVfwEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  // These are set together by a successful Open, so a frame sent before it or after Close is
  // refused here.
  if (!compressor_ || !outputBuffer_ || !multiplexer_) return TESK_E_INVALID_PARAMETER;
  SetStatus(L"CVfwEncoder::SetVideoFrame()");
  // Stands for each case that never reaches the compressor: no frame, no readable format, a
  // refused FourCC or a failed conversion.
  HRESULT hr = E_FAIL;
  platform::ComPtr<IRovaVideoInfo> frameFormat;
  if (frame && SUCCEEDED(frame->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf())) && frameFormat) {
    // Compressing the previous picture again would put a wrong picture into the file.
    if (!IsTakenSourceFourCC(frameFormat->GetFourCC())) {
      log_.Error(L"CVfwEncoder::SetVideoFrame() - frame format %08x is not supported", frameFormat->GetFourCC());
    } else if (converter_.Convert(frame,
                                  {VideoFourCC_YUY2, inputFormat_.biWidth, inputFormat_.biHeight, picturePitch_,
                                   pictureBytes_, nullptr},
                                  [this](INT* primaries, INT* transfer, INT* matrix, INT* full) {
                                    // The values arrive holding the source's colour, so whatever
                                    // is not overwritten here passes through unchanged. Colour
                                    // description and range are switched separately.
                                    if (kept_->bConvertColorDescription) {
                                      *primaries = kept_->ColorPrimaries;
                                      *transfer = kept_->TransferCharacteristics;
                                      *matrix = kept_->MatrixCoefficients;
                                    }
                                    if (kept_->bConvertVideoRange) *full = kept_->VideoRangeFull;
                                  })) {
      hr = CompressPicture(time);
    }
  }
  SetStatus(L"");
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CVfwEncoder::CompressPicture(INT64 time) {
  DWORD flags = 0;
  // No previous picture is handed over, so each one is compressed from its own pixels alone.
  const DWORD compressed = mf::ICCompress(compressor_, 0, OutputFormat(), outputBuffer_->GetPointer(), &inputFormat_,
                                          pictureBytes_, nullptr, &flags, 0, 0, 0, nullptr, nullptr);
  if (compressed != static_cast<DWORD>(mf::ICERR_OK)) {
    // A lost picture would shorten the file without the job knowing.
    log_.Error(L"ICCompress() error : %d", static_cast<int>(compressed));
    return TESK_E_ENCODER_RESOURCES;
  }
  // The compressor has put the size of this picture into the output header, where the largest size
  // stood when the buffer was made.
  const DWORD length = OutputFormat()->biSizeImage;
  // Counted before the multiplexer is called, so the bitrate includes a picture even if the
  // multiplexer refuses it.
  NoteCompressedSize(length);
  return multiplexer_->SetVideoEsBuffer(0, time, outputBuffer_->GetPointer(), length);
}

// May be called repeatedly or without an Open, since ReleaseOpenState skips a compressor that is
// not there.
HRESULT CVfwEncoder::Close() noexcept try {
  log_.Info(L"CVfwEncoder::Close() begin");
  SetStatus(L"CVfwEncoder::Close()");
  ReleaseOpenState();
  SetStatus(L"");
  log_.Info(L"CVfwEncoder::Close() end");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CVfwEncoder::ReleaseOpenState() {
  if (compressor_) {
    // Compression is ended while the handle is still valid; ICClose then gives the handle up.
    mf::ICCompressEnd(compressor_);
    mf::ICClose(compressor_);
    compressor_ = nullptr;
  }
  outputBuffer_.Reset();
  outputFormatBytes_.clear();
  inputFormat_ = mf::BITMAPINFOHEADER{};
  picture_.Reset();
  pictureBytes_ = nullptr;
  picturePitch_ = 0;
  // The next Open starts its average afresh, without sizes from the earlier run.
  sizes_.clear();
  bitrate_ = 0;
}

// Leaves the encoder closed but initialised again, with a new converter; Open must follow before
// frames are taken.
HRESULT CVfwEncoder::Reopen() noexcept try {
  if (!kept_) return TESK_E_INVALID_PARAMETER;
  // A local copy, because Init replaces the record that kept_ holds.
  const TeskVfwEncodeParam taken = *kept_;
  Close();
  return Init(&taken);
} catch (...) {
  return platform::ResultOfCurrentException();
}
