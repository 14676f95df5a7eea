/*
 * Decodes JPEG XL stills and animations into one BGRA or A64L buffer, one requested image at a
 * time. Opening a file reads it whole, runs the decoder up to the basic info and checks the sizes;
 * pixels are decoded only when PictureOf asks for them. PictureOf steps the decoder on when the
 * wanted image lies ahead of current_, and otherwise rewinds and decodes from the first image
 * again. libjxl hands the pixels to static callbacks, possibly on several threads, and these write
 * into output_. The decoder's position and current_ must agree, so CountImages and a failed step
 * set current_ to -1.
 */
#include "RovaReader/stills/CLibjxlReader.h"

#include <cmath>
#include <cstring>

#include "RovaReader/stills/StillFileLoad.h"
#include "common/log/UrlForLog.h"

namespace {

// Basic info has to be among the events because RestartInput runs the decoder until it arrives.
// The colour event gives PreferSrgb its moment, and the full image event tells StepForward that a
// picture is complete.
constexpr int kEvents = JXL_DEC_BASIC_INFO | JXL_DEC_COLOR_ENCODING | JXL_DEC_FRAME | JXL_DEC_FULL_IMAGE;
// Counting the images reads their headers only: no pixel is decoded.
constexpr int kCountEvents = JXL_DEC_BASIC_INFO | JXL_DEC_FRAME;
// Both bounds are inclusive: a side of 16 or of 16000 pixels still opens.
constexpr uint32_t kMinimumSize = 16;
constexpr uint32_t kMaximumSize = 16000;

// Each event is a bit of its own, while success is zero and matches none of them, so callers
// compare success separately.
bool Has(JxlDecoderStatus status, JxlDecoderStatus event) { return (status & event) != 0; }

// Premultiplies a run that lands on the cleared output: the run composed
// over nothing keeps its alpha and its colours times that alpha.
template <typename Sample>
Sample Premultiplied(Sample colour, Sample alpha) {
  // The complement is taken on a promoted int, so the cast back to Sample is what gives 255 or
  // 65535. In 8 bits, colour 200 at alpha 128 becomes 200 * 128 / 255 = 100.4, stored as 100.
  constexpr double kMax = static_cast<double>(static_cast<Sample>(~Sample{0}));
  return static_cast<Sample>(std::lround(static_cast<double>(colour) * static_cast<double>(alpha) / kMax));
}

}  // namespace

HRESULT CLibjxlReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CLibjxlReader>(out, platform::NoInit{}, logger, InstalledJxlLibraries());
}

// Library functions are called only for handles that exist, so a reader that never bound libjxl
// can still be destroyed. imageCount_ is kept, because Restart needs it after PictureOf has
// switched to another file.
void CLibjxlReader::Unload() {
  // The decoder goes before the runner it was given.
  if (decoder_) library_.Api().decoderDestroy(decoder_);
  if (runner_) library_.Api().runnerDestroy(runner_);
  decoder_ = nullptr;
  runner_ = nullptr;
  bytes_.clear();
  output_.clear();
  loadedPath_.clear();
  info_ = {};
  current_ = -1;
}

// loadedPath_ is filled in last, so it stays empty when any step before it fails.
HRESULT CLibjxlReader::LoadFile(const std::wstring& path) {
  Log().Info(L"jpeg xl file open : %s", PathForLog(path.c_str()).c_str());
  Unload();
  if (FAILED(library_.Bind(Log()))) return E_FAIL;
  std::vector<BYTE> bytes;
  if (FAILED(LoadWholeFile(path, Log(), bytes))) return E_FAIL;
  bytes_ = std::move(bytes);
  HRESULT hr = CreateDecoder();
  if (FAILED(hr)) return hr;
  // The sides are bounded before the arithmetic below: at 16000 pixels of 8 bytes the pitch is
  // 128000, which fits an INT.
  if (info_.xsize > kMaximumSize || info_.ysize > kMaximumSize) {
    Log().Warn(L"unsupported frame size. max size is (%d, %d)", kMaximumSize, kMaximumSize);
    return E_FAIL;
  }
  if (info_.xsize < kMinimumSize || info_.ysize < kMinimumSize) {
    Log().Warn(L"unsupported frame size. min size is (%d, %d)", kMinimumSize, kMinimumSize);
    return E_FAIL;
  }
  if (FAILED(CheckStillPixels(info_.xsize, info_.ysize, Limits(), Log()))) return E_FAIL;
  const JxlApi& api = library_.Api();
  api.runnerSetThreads(runner_, api.runnerSuggestThreads(info_.xsize, info_.ysize));
  const bool wide = info_.bits_per_sample > 8;
  // Four channels are asked for even when the file has no alpha; libjxl then fills in an opaque
  // one. Samples of 10 or 12 bits are scaled to the full 16-bit range.
  pixelFormat_ = {4, wide ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_LITTLE_ENDIAN, 0};
  pitch_ = static_cast<INT>(info_.xsize * (wide ? 8u : 4u));
  // libjxl decodes into a float plane for every channel; the picture is
  // kept beside them.
  const std::uint64_t pixels = std::uint64_t{info_.xsize} * info_.ysize;
  // Alpha is one of the extra channels. An 8-bit RGB picture of 4000 x 3000 with alpha counts
  // 12,000,000 * 4 * 4 = 192,000,000 bytes of planes and 48,000,000 for the picture.
  const std::uint64_t planes = std::uint64_t{info_.num_color_channels} + info_.num_extra_channels;
  if (FAILED(CheckStillBytes(pixels * planes * sizeof(float) + static_cast<std::uint64_t>(pitch_) * info_.ysize,
                             Limits(), Log())))
    return E_FAIL;
  // The pixels are decoded, and their buffer made, when they are first
  // asked for.
  loadedPath_ = path;
  current_ = -1;
  return S_OK;
}

// Needs bytes_ filled. On failure the handles made so far stay in their members, where Unload
// destroys them.
HRESULT CLibjxlReader::CreateDecoder() {
  const JxlApi& api = library_.Api();
  runner_ = api.runnerCreate(nullptr);
  decoder_ = api.decoderCreate(nullptr);
  if (!decoder_ || !runner_) {
    Log().Error(L"JxlDecoderCreate() failed");
    return E_FAIL;
  }
  JxlDecoderStatus status = api.subscribeEvents(decoder_, kEvents);
  if (status != JXL_DEC_SUCCESS) {
    Log().Error(L"Failed to subscribe events : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  // Files may store colours already multiplied by alpha. Asking for plain colours makes all files
  // alike, so that StorePixels multiplies exactly once.
  if ((status = api.setUnpremultiplyAlpha(decoder_, JXL_TRUE)) != JXL_DEC_SUCCESS) {
    Log().Error(L"Failed to set unpremultiply alpha : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  if ((status = api.setParallelRunner(decoder_, api.runner, runner_)) != JXL_DEC_SUCCESS) {
    Log().Error(L"JxlDecoderSetParallelRunner() failed : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  // This stops at the basic info, which is why the info can be read right after it.
  HRESULT hr = RestartInput();
  if (FAILED(hr)) return hr;
  if ((status = api.getBasicInfo(decoder_, &info_)) != JXL_DEC_SUCCESS) {
    Log().Error(L"JxlDecoderGetBasicInfo() failed : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  return S_OK;
}

// This libjxl forgets the events a decoder was subscribed to when it is
// rewound: they are asked for again.
HRESULT CLibjxlReader::Rewind(int events) {
  const JxlApi& api = library_.Api();
  api.rewind(decoder_);
  const JxlDecoderStatus status = api.subscribeEvents(decoder_, events);
  if (status != JXL_DEC_SUCCESS) {
    Log().Error(L"Failed to subscribe events : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  return RestartInput();
}

// Gives the decoder the whole file from its start, up to the basic info.
HRESULT CLibjxlReader::RestartInput() {
  const JxlApi& api = library_.Api();
  // libjxl reads the bytes in place, so bytes_ must not change while the decoder works on them.
  JxlDecoderStatus status = api.setInput(decoder_, bytes_.data(), bytes_.size());
  if (status != JXL_DEC_SUCCESS) {
    Log().Error(L"JxlDecoderSetInput() failed : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  // The whole file has been given, so the decoder is told that no bytes follow.
  api.closeInput(decoder_);
  status = api.processInput(decoder_);
  if (status != JXL_DEC_BASIC_INFO && status != JXL_DEC_SUCCESS) {
    Log().Error(L"JxlDecoderProcessInput() failed : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  return S_OK;
}

// The zero fill clears what an earlier image left behind. The reader passes itself as the
// callback's context, which InitRun hands on to RunPixels.
HRESULT CLibjxlReader::SetUpOutput() {
  output_.assign(static_cast<std::size_t>(pitch_) * info_.ysize + kStillReadPadding, 0);
  const JxlDecoderStatus status =
      library_.Api().setImageOutCallback(decoder_, &pixelFormat_, &InitRun, &RunPixels, &DestroyRun, this);
  if (status != JXL_DEC_SUCCESS) {
    Log().Error(L"Failed to set image output callback : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  return S_OK;
}

// Called at the colour encoding event, before the pixels of the first frame are decoded. JXL_FALSE
// asks for a colour profile and not a grey one.
HRESULT CLibjxlReader::PreferSrgb() {
  JxlColorEncoding srgb{};
  library_.Api().colorEncodingSetToSrgb(&srgb, JXL_FALSE);
  const JxlDecoderStatus status = library_.Api().setPreferredColorProfile(decoder_, &srgb);
  if (status != JXL_DEC_SUCCESS) {
    Log().Error(L"Failed to set preferred color : %d", static_cast<INT>(status));
    return E_FAIL;
  }
  return S_OK;
}

// Leaves the decoder away from any picture and subscribed to the counting events only. Dropping
// current_ makes the next PictureOf go through Restart, which subscribes to the pixel events
// again. A file that breaks off midway counts as one image without timing, and the call still
// succeeds.
HRESULT CLibjxlReader::CountImages(Counted* counted) {
  const JxlApi& api = library_.Api();
  current_ = -1;
  HRESULT hr = Rewind(kCountEvents);
  if (FAILED(hr)) return hr;
  INT images = 0;
  double ticks = 0;
  INT timed = 0;
  for (;;) {
    const JxlDecoderStatus status = api.processInput(decoder_);
    if (status == JXL_DEC_SUCCESS) {
      *counted = {images, timed > 0 ? std::optional<double>(ticks / timed) : std::nullopt};
      return S_OK;
    }
    if (Has(status, JXL_DEC_FRAME)) {
      JxlFrameHeader header{};
      // Only frames whose header was read enter the average, so it is divided by timed and not by
      // images.
      if (api.getFrameHeader(decoder_, &header) == JXL_DEC_SUCCESS) {
        ticks += header.duration;
        ++timed;
      }
      ++images;
    } else {
      Log().Info(L"JxlDecoderSkipCurrentFrame failed %d", static_cast<INT>(status));
      *counted = {1, std::nullopt};
      return S_OK;
    }
  }
}

HRESULT CLibjxlReader::Describe(StillDescription* description) {
  if (!decoder_) return E_FAIL;
  const INT bits = static_cast<INT>(info_.bits_per_sample);
  if (bits != 8 && bits != 10 && bits != 12 && bits != 16) Log().Warn(L"unknown bitdepth. %d", bits);
  description->bitDepth = bits;
  // The same 8-bit limit as in LoadFile, so the format reported here is the one PictureOf
  // delivers.
  description->fourCC = bits <= 8 ? VideoFourCC_BGRA : VideoFourCC_A64L;
  description->width = static_cast<INT>(info_.xsize);
  description->height = static_cast<INT>(info_.ysize);
  description->chromaFormat = -1;
  description->formatCode = RovaVideo_JpegXl;
  imageCount_ = 1;
  if (info_.have_animation) {
    Counted counted{};
    if (FAILED(CountImages(&counted))) return E_FAIL;
    imageCount_ = counted.images;
    Log().Info(L"Animation format file detected. The number of frames is %d.", counted.images);
    UINT rate = 1;
    // Without a usable duration the rate stays 1. At 1000 ticks a second and 40 ticks a frame it
    // is 25. One image every 4 seconds gives 0.25, which rounds to 0 and is raised to 1.
    if (counted.averageTicks && *counted.averageTicks > 0 && info_.animation.tps_denominator != 0) {
      const double perSecond = static_cast<double>(info_.animation.tps_numerator) / info_.animation.tps_denominator;
      rate = static_cast<UINT>(std::clamp(std::round(perSecond / *counted.averageTicks), 1.0, 1e9));
    }
    description->imageCount = counted.images;
    description->frameRate = RovaMakePair(rate, 1);
  }
  return S_OK;
}

// Runs until that many more images are complete, and output_ then holds the last of them. Colour
// and frame events only keep the loop going; running out of images gives E_FAIL.
HRESULT CLibjxlReader::StepForward(INT steps) {
  const JxlApi& api = library_.Api();
  HRESULT hr = S_OK;
  for (INT done = 0; done < steps;) {
    // The callback is set anew before each call because libjxl drops it once a frame is done. The
    // loop ends right after the last full image, so the finished picture is not cleared.
    if (FAILED(hr = SetUpOutput())) break;
    const JxlDecoderStatus status = api.processInput(decoder_);
    if (Has(status, JXL_DEC_COLOR_ENCODING)) {
      if (FAILED(hr = PreferSrgb())) break;
    } else if (Has(status, JXL_DEC_FULL_IMAGE)) {
      ++done;
    } else if (!Has(status, JXL_DEC_FRAME)) {
      if (status != JXL_DEC_SUCCESS) Log().Info(L"JxlDecoderSkipCurrentFrame failed %d", static_cast<INT>(status));
      hr = E_FAIL;
      break;
    }
  }
  return hr;
}

// Going back from image 9 to image 3 decodes images 0 to 3 again, which is four steps.
HRESULT CLibjxlReader::Restart(INT image) {
  if (image < 0 || image >= imageCount_) {
    Log().Error(L"Invalid frame number. frame : %d", image);
    return E_FAIL;
  }
  const HRESULT hr = Rewind(kEvents);
  if (FAILED(hr)) return hr;
  // Events that end before the image is reached leave no picture to show.
  return StepForward(image + 1);
}

// The picture points into output_, so it holds only until the next decode or Unload.
HRESULT CLibjxlReader::PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) {
  if (decoder_ && !SameStillPath(loadedPath_, fileName)) Unload();
  if (!decoder_ && FAILED(LoadFile(fileName))) return E_FAIL;
  if (image != current_) {
    const bool forward = current_ >= 0 && image > current_;
    const HRESULT hr = forward ? StepForward(image - current_) : Restart(image);
    // After a failure the decoder's position is not known to match an image; -1 sends the next
    // request through Restart.
    current_ = SUCCEEDED(hr) ? image : -1;
    if (FAILED(hr)) return hr;
  }
  *picture = {pixelFormat_.data_type == JXL_TYPE_UINT8 ? VideoFourCC_BGRA : VideoFourCC_A64L, output_.data(),
              static_cast<INT>(info_.xsize), static_cast<INT>(info_.ysize), pitch_};
  return S_OK;
}

// All threads share the reader itself, with no state of their own.
void* CLibjxlReader::InitRun(void* reader, size_t, size_t) { return reader; }

void CLibjxlReader::RunPixels(void* reader, size_t, size_t x, size_t y, size_t count, const void* pixels) {
  auto* self = static_cast<CLibjxlReader*>(reader);
  if (self->pixelFormat_.data_type == JXL_TYPE_UINT8)
    self->StorePixels(x, y, count, static_cast<const uint8_t*>(pixels));
  else
    self->StorePixels(x, y, count, static_cast<const uint16_t*>(pixels));
}

// Runs of different threads cover different pixels.
template <typename Sample>
void CLibjxlReader::StorePixels(size_t x, size_t y, size_t count, const Sample* pixels) {
  // The pitch is in bytes, while x counts pixels of four samples. In 8 bits and 100 pixels wide, x
  // = 10 and y = 2 start at byte 2 * 400 + 40 = 840.
  auto* row = reinterpret_cast<Sample*>(output_.data() + y * static_cast<size_t>(pitch_)) + x * 4;
  const bool alpha = info_.alpha_bits != 0;
  for (size_t i = 0; i < count; ++i, pixels += 4, row += 4) {
    const Sample a = pixels[3];
    // libjxl delivers RGBA, so red and blue change places here.
    row[0] = alpha ? Premultiplied(pixels[2], a) : pixels[2];
    row[1] = alpha ? Premultiplied(pixels[1], a) : pixels[1];
    row[2] = alpha ? Premultiplied(pixels[0], a) : pixels[0];
    row[3] = a;
  }
}
