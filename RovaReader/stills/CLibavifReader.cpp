/*
 * Reads AVIF stills and animations through libavif, describes their format and hands out the
 * decoded planes. PictureOf loads the file when the path changes, lets DecodeImage bring the
 * decoder to the wanted image and then points the StillPicture at libavif's own planes. Those
 * pointers hold only until the next decode or Unload. The decoder in turn reads from bytes_, so
 * the two live and die together. current_ is the index of the image now decoded, or -1 when the
 * next request must start from the beginning.
 */
#include "RovaReader/stills/CLibavifReader.h"

#include <cmath>

#include "RovaReader/stills/StillFileLoad.h"
#include "common/log/UrlForLog.h"

namespace {

constexpr int kDecoderThreads = 4;

// The FourCC reported for the stream and its chroma format code; 0 for a
// layout without one.
struct ReportedLayout {
  UINT fourCC;
  INT chromaFormat;
};

ReportedLayout ReportedLayoutOf(avifPixelFormat format, uint32_t depth) {
  // Depths 12 and 16 share the last column, so 12-bit 4:2:0 is reported as P016 with chroma code
  // 1. Monochrome is reported as 4:2:0.
  const int column = depth == 8 ? 0 : depth == 10 ? 1 : 2;
  switch (format) {
    case AVIF_PIXEL_FORMAT_YUV444: {
      constexpr UINT kFourCC[]{VideoFourCC_AYUV, VideoFourCC_Y410, VideoFourCC_Y416};
      return {kFourCC[column], 3};
    }
    case AVIF_PIXEL_FORMAT_YUV422: {
      constexpr UINT kFourCC[]{VideoFourCC_YUY2, VideoFourCC_Y210, VideoFourCC_Y216};
      return {kFourCC[column], 2};
    }
    case AVIF_PIXEL_FORMAT_YUV420:
    case AVIF_PIXEL_FORMAT_YUV400: {
      constexpr UINT kFourCC[]{VideoFourCC_NV12, VideoFourCC_P010, VideoFourCC_P016};
      return {kFourCC[column], 1};
    }
    default:
      return {0, 0};
  }
}

// The converter's name of the decoded planes; wide samples sit in the low
// bits of 16-bit words, as libavif hands them out.
UINT SourceFourCC(avifPixelFormat format, uint32_t depth) {
  // Unlike the reported layout, 12 bits has a column of its own here, because the converter must
  // know how many low bits are in use: 10-bit 4:2:2 is W210 and 12-bit is W212.
  const int column = depth == 8 ? 0 : depth == 10 ? 1 : depth == 12 ? 2 : 3;
  static constexpr UINT kPlanar444[]{RovaFourCC("YV24"), RovaFourCC("W410"), RovaFourCC("W412"), RovaFourCC("W416")};
  static constexpr UINT kPlanar422[]{RovaFourCC("YV16"), RovaFourCC("W210"), RovaFourCC("W212"), RovaFourCC("W216")};
  static constexpr UINT kPlanar420[]{RovaFourCC("YV12"), RovaFourCC("W010"), RovaFourCC("W012"), RovaFourCC("W016")};
  static constexpr UINT kGrey[]{RovaFourCC("GRAY"), RovaFourCC(" Y10"), RovaFourCC(" Y12"), RovaFourCC(" Y16")};
  switch (format) {
    case AVIF_PIXEL_FORMAT_YUV444:
      return kPlanar444[column];
    case AVIF_PIXEL_FORMAT_YUV422:
      return kPlanar422[column];
    case AVIF_PIXEL_FORMAT_YUV420:
      return kPlanar420[column];
    case AVIF_PIXEL_FORMAT_YUV400:
      return kGrey[column];
    default:
      return VideoFourCC_BGRA;
  }
}

// The 8-bit planar FourCCs keep V before U.
bool ChromaSwapped(UINT fourCC) {
  return fourCC == RovaFourCC("YV24") || fourCC == RovaFourCC("YV16") || fourCC == RovaFourCC("YV12");
}

}  // namespace

HRESULT CLibavifReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CLibavifReader>(out, platform::NoInit{}, logger);
}

void CLibavifReader::Unload() {
  // The decoder goes first, since its memory reader points into bytes_ without a copy.
  decoder_.reset();
  bytes_.clear();
  loadedPath_.clear();
  current_ = -1;
}

HRESULT CLibavifReader::LoadFile(const std::wstring& path) {
  Log().Info(L"avif file open : %s", PathForLog(path.c_str()).c_str());
  Unload();
  // Read into a local buffer, so a failed read leaves the reader unloaded.
  std::vector<BYTE> bytes;
  if (FAILED(LoadWholeFile(path, Log(), bytes))) return E_FAIL;
  bytes_ = std::move(bytes);
  decoder_.reset(avifDecoderCreate());
  if (!decoder_) {
    Log().Error(L"avifDecoderCreate() failed");
    return E_FAIL;
  }
  decoder_->maxThreads = kDecoderThreads;
  // Only the address is handed over; bytes_ must not be changed or resized while the decoder
  // exists.
  avifResult result = avifDecoderSetIOMemory(decoder_.get(), bytes_.data(), bytes_.size());
  if (result != AVIF_RESULT_OK) {
    Log().Error(L"avifDecoderSetIOMemory() failed: %S", avifResultToString(result));
    return E_FAIL;
  }
  result = avifDecoderParse(decoder_.get());
  if (result != AVIF_RESULT_OK) {
    Log().Error(L"avifDecoderParse() failed: %S", avifResultToString(result));
    return E_FAIL;
  }
  if (!decoder_->image) {
    Log().Error(L"Decoder produced no image");
    return E_FAIL;
  }
  // Parsing read the headers only; no pixel is decoded before this check.
  if (FAILED(CheckStillPixels(decoder_->image->width, decoder_->image->height, Limits(), Log()))) return E_FAIL;
  // Set last on purpose. After a failed load the path is still empty, so the next PictureOf sees a
  // mismatch, unloads what is left and tries again.
  loadedPath_ = path;
  return S_OK;
}

// Moves libavif on by one image. Success leaves current_ to the caller, while a failure sets it to
// -1 so that the next DecodeImage rewinds instead of stepping on from an uncertain position.
HRESULT CLibavifReader::NextImage() {
  const avifResult result = avifDecoderNextImage(decoder_.get());
  if (result != AVIF_RESULT_OK) {
    current_ = -1;
    Log().Error(L"avifDecoderNextImage() failed: %S", avifResultToString(result));
    return E_FAIL;
  }
  if (!decoder_->image) {
    current_ = -1;
    Log().Error(L"Decoder produced no image");
    return E_FAIL;
  }
  return S_OK;
}

// Meant to follow LoadFile directly: NextImage steps on from wherever the decoder stands, so only
// a freshly parsed file yields image 0.
HRESULT CLibavifReader::Describe(StillDescription* description) {
  if (!decoder_) return E_FAIL;
  // The format is read from the first image, which the first request then
  // decodes again from the start.
  current_ = -1;
  if (FAILED(NextImage())) return E_FAIL;
  const avifImage& image = *decoder_->image;
  // Checked before the layout is looked up, because ReportedLayoutOf would put an unexpected depth
  // in its last column.
  if (image.depth != 8 && image.depth != 10 && image.depth != 12 && image.depth != 16) {
    Log().Warn(L"unknown bitdepth");
    return E_FAIL;
  }
  description->bitDepth = static_cast<INT>(image.depth);
  const ReportedLayout layout = ReportedLayoutOf(image.yuvFormat, image.depth);
  if (layout.fourCC == 0) {
    Log().Warn(L"unknown pixel format");
    return E_FAIL;
  }
  description->fourCC = layout.fourCC;
  description->chromaFormat = layout.chromaFormat;
  description->width = static_cast<INT>(image.width);
  description->height = static_cast<INT>(image.height);
  description->imageCount = decoder_->imageCount;
  if (decoder_->imageCount >= 2) {
    Log().Info(L"Animation format file detected. The number of frames is %d.", decoder_->imageCount);
    Log().Info(L"duartion : %.2f, timescale : %d", decoder_->duration, static_cast<INT>(decoder_->timescale));
    // The average rate in whole frames per second: 48 images in 2.0 seconds give 24/1. Three
    // images in 10 seconds round to 0 and are raised to 1, which also serves when no duration is
    // known. The upper limit keeps the cast to UINT in range.
    const double rate = decoder_->duration > 0 ? std::round(decoder_->imageCount / decoder_->duration) : 1.0;
    description->frameRate = RovaMakePair(static_cast<UINT>(std::clamp(rate, 1.0, 1e9)), 1);
  }
  description->colour =
      StillColour{static_cast<INT>(image.colorPrimaries), static_cast<INT>(image.transferCharacteristics),
                  static_cast<INT>(image.matrixCoefficients)};
  description->range = image.yuvRange == AVIF_RANGE_FULL ? 1 : 0;
  description->formatCode = RovaVideo_Avif;
  return S_OK;
}

HRESULT CLibavifReader::DecodeImage(INT image) {
  if (image == current_) return S_OK;
  // Going forward needs no rewind: from image 2 to image 5 takes three steps, and current_ follows
  // each one. An index past the end is caught here by NextImage failing.
  if (current_ >= 0 && image > current_) {
    while (current_ < image) {
      if (FAILED(NextImage())) return E_FAIL;
      ++current_;
    }
    return S_OK;
  }
  // Reached when nothing is decoded yet or the wanted image lies behind the current one. A bad
  // index is refused before the rewind, so the present position survives.
  if (image < 0 || image >= decoder_->imageCount) {
    Log().Error(L"Invalid frame number. frame : %d", image);
    return E_FAIL;
  }
  current_ = -1;
  avifDecoderReset(decoder_.get());
  // After the reset no image is selected, so at least one decode is needed even for image 0. Going
  // back from image 5 to image 2 decodes 0, 1 and 2 again.
  do {
    if (FAILED(NextImage())) return E_FAIL;
  } while (decoder_->imageIndex < image);
  current_ = image;
  return S_OK;
}

HRESULT CLibavifReader::PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) {
  // The decoder is kept for as long as the same file is asked for, which lets neighbouring images
  // be reached by single steps.
  if (decoder_ && !SameStillPath(loadedPath_, fileName)) Unload();
  if (!decoder_ && FAILED(LoadFile(fileName))) return E_FAIL;
  if (FAILED(DecodeImage(image))) return E_FAIL;
  const avifImage& decoded = *decoder_->image;
  const UINT fourCC = SourceFourCC(decoded.yuvFormat, decoded.depth);
  *picture = {fourCC, decoded.yuvPlanes[AVIF_CHAN_Y], static_cast<INT>(decoded.width), static_cast<INT>(decoded.height),
              static_cast<INT>(decoded.yuvRowBytes[AVIF_CHAN_Y])};
  // Monochrome images have no chroma planes to pass on.
  if (decoded.yuvFormat != AVIF_PIXEL_FORMAT_YUV400) {
    // Planes and pitches are swapped together: YV12 gets V and then U, while W010 gets U and then
    // V.
    const int first = ChromaSwapped(fourCC) ? AVIF_CHAN_V : AVIF_CHAN_U;
    const int second = ChromaSwapped(fourCC) ? AVIF_CHAN_U : AVIF_CHAN_V;
    picture->planes[0] = decoded.yuvPlanes[first];
    picture->planes[1] = decoded.yuvPlanes[second];
    picture->planePitches[0] = static_cast<INT>(decoded.yuvRowBytes[first]);
    picture->planePitches[1] = static_cast<INT>(decoded.yuvRowBytes[second]);
  }
  return S_OK;
}
