/*
 * Plays WebP files by drawing their frames one after another onto a canvas that lasts between
 * requests. LoadFile sets up the demuxer over the bytes in memory, and ListFrames notes each
 * frame's area, disposal and whether drawing can start from it. PictureOf goes on from the current
 * frame when the wanted one lies ahead, and otherwise falls back to the nearest key frame at or
 * before it. DrawUpTo then disposes and draws in order, as most frames may rely on what is already
 * on the canvas. The picture handed out is the canvas itself, so the next draw changes it.
 */
#include "RovaReader/stills/CLibwebpReader.h"

#include <webp/decode.h>

#include "RovaReader/stills/StillFileLoad.h"
#include "common/log/UrlForLog.h"

namespace {

// Milliseconds; it gives 10 images a second.
constexpr INT kUntimedFrameMs = 100;
constexpr INT kLargestCanvas = 16000;

// WebPDecodeBGRA allocates the pixels itself, so they have to go back through WebPFree.
struct WebpFree {
  void operator()(uint8_t* pixels) const { WebPFree(pixels); }
};

// Releases the iterator on every way out of a scope. It starts zeroed, so releasing it is harmless
// even when no frame was fetched, and it cannot be copied because two copies would release the
// same iterator.
class FrameIterator {
 public:
  FrameIterator() = default;
  ~FrameIterator() { WebPDemuxReleaseIterator(&iterator_); }
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;
  WebPIterator* operator->() { return &iterator_; }
  WebPIterator* Get() { return &iterator_; }

 private:
  WebPIterator iterator_{};
};

}  // namespace

HRESULT CLibwebpReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CLibwebpReader>(out, platform::NoInit{}, logger);
}

void CLibwebpReader::Unload() {
  // The demuxer points into bytes_, so it goes first.
  demuxer_.reset();
  bytes_.clear();
  frames_.clear();
  canvas_.reset();
  loadedPath_.clear();
  current_ = -1;
}

HRESULT CLibwebpReader::LoadFile(const std::wstring& path) {
  Log().Info(L"webp file open : %s", PathForLog(path.c_str()).c_str());
  Unload();
  std::vector<BYTE> bytes;
  if (FAILED(LoadWholeFile(path, Log(), bytes))) return E_FAIL;
  // The bytes take their final place before the demuxer is made, since it keeps pointers to them.
  bytes_ = std::move(bytes);
  const WebPData data{bytes_.data(), bytes_.size()};
  demuxer_.reset(WebPDemux(&data));
  if (!demuxer_) {
    Log().Error(L"Demux error");
    return E_FAIL;
  }
  // The canvas and every frame decoded onto it are at most this large.
  if (FAILED(CheckStillPixels(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_WIDTH),
                              WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_HEIGHT), Limits(), Log())))
    return E_FAIL;
  ListFrames();
  const INT width = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_WIDTH));
  const INT height = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_HEIGHT));
  // A canvas the stream cannot report is never made; the open then fails on
  // the size.
  if (width >= 1 && height >= 1 && width <= kLargestCanvas && height <= kLargestCanvas) canvas_.emplace(width, height);
  loadedPath_ = path;
  return S_OK;
}

// libwebp's rule for the frames an animation can be started from.
void CLibwebpReader::ListFrames() {
  const INT width = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_WIDTH));
  const INT height = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_HEIGHT));
  const INT count = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_FRAME_COUNT));
  for (INT number = 1; number <= count; ++number) {
    FrameIterator frame;
    // libwebp numbers frames from 1 and frames_ from 0. Stopping at the first gap keeps entry n
    // equal to frame n + 1.
    if (!WebPDemuxGetFrame(demuxer_.get(), number, frame.Get())) break;
    const CanvasRect rect{frame->x_offset, frame->y_offset, frame->width, frame->height};
    const bool whole = rect.x == 0 && rect.y == 0 && rect.width == width && rect.height == height;
    const bool blend = frame->blend_method == WEBP_MUX_BLEND;
    // The first frame has nothing before it. A later one qualifies when it covers the whole canvas
    // and nothing beneath can show through.
    bool key = frames_.empty() || (whole && (!blend || !frame->has_alpha));
    if (!key) {
      const Frame& previous = frames_.back();
      const bool previousWhole = previous.rect.x == 0 && previous.rect.y == 0 && previous.rect.width == width &&
                                 previous.rect.height == height;
      // Such a disposal leaves the canvas empty: the previous frame either covered all of it, or
      // began on an empty canvas so that only its own area needs clearing.
      key = previous.disposeToBackground && (previousWhole || previous.keyFrame);
    }
    frames_.push_back({rect, frame->dispose_method == WEBP_MUX_DISPOSE_BACKGROUND, blend, key, frame->duration});
  }
}

HRESULT CLibwebpReader::Describe(StillDescription* description) {
  if (!demuxer_) return E_FAIL;
  description->fourCC = VideoFourCC_BGRA;
  description->width = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_WIDTH));
  description->height = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_CANVAS_HEIGHT));
  description->formatCode = RovaVideo_WebP;
  const INT count = static_cast<INT>(WebPDemuxGetI(demuxer_.get(), WEBP_FF_FRAME_COUNT));
  description->imageCount = count;
  if (count >= 2) {
    Log().Info(L"Animation format file detected. The number of frames is %d.", count);
    if (!frames_.empty()) {
      INT64 total = 0;
      for (const Frame& frame : frames_) total += frame.duration;
      // Durations of 40, 40 and 50 ms average 130 / 3 = 43 ms, which gives 1000 / 43 = 23 images a
      // second. An average above 1000 ms divides to 0 and is raised to 1.
      INT average = static_cast<INT>(total / count);
      Log().Info(L"duartion avg is %dms per frame", average);
      // Frames without a duration are shown as browsers show them.
      if (average <= 0) average = kUntimedFrameMs;
      description->frameRate = RovaMakePair(static_cast<UINT>(std::max(1000 / average, 1)), 1);
    } else {
      description->frameRate = RovaMakePair(30000, 1001);
    }
  }
  return S_OK;
}

// Expects the frame before to be disposed already. The flag for the first frame only chooses the
// log text.
HRESULT CLibwebpReader::DrawFrame(INT image, bool first) {
  const INT number = image + 1;
  FrameIterator frame;
  // This lookup comes before frames_ is indexed, so a forward request past the last frame ends
  // here.
  if (!WebPDemuxGetFrame(demuxer_.get(), number, frame.Get())) {
    if (first)
      Log().Error(L"Failed to get start frame. frame : %d", number);
    else
      Log().Error(L"Failed to get next frame. frame : %d", number);
    return E_FAIL;
  }
  int width = 0;
  int height = 0;
  const std::unique_ptr<uint8_t, WebpFree> pixels(
      WebPDecodeBGRA(frame->fragment.bytes, frame->fragment.size, &width, &height));
  // Draw receives no size but the listed area, so the decoded pixels must match the frame's size
  // exactly.
  if (!pixels || width != frame->width || height != frame->height) {
    Log().Error(L"Failed to decode frame. frame : %d", number);
    return E_FAIL;
  }
  const Frame& geometry = frames_[static_cast<std::size_t>(image)];
  // A key frame may be reached by a jump, with the canvas still showing some other frame.
  if (geometry.keyFrame) canvas_->Clear();
  canvas_->Draw(pixels.get(), geometry.rect, geometry.blend);
  return S_OK;
}

// Draws the frames after the current one up to image; the canvas holds the
// current frame as drawn, before its own disposal.
HRESULT CLibwebpReader::DrawUpTo(INT image) {
  const INT start = current_ + 1;
  for (INT next = start; next <= image; ++next) {
    if (next > 0 && frames_[static_cast<std::size_t>(next - 1)].disposeToBackground)
      canvas_->ClearRect(frames_[static_cast<std::size_t>(next - 1)].rect);
    const HRESULT hr = DrawFrame(next, next == start);
    if (FAILED(hr)) {
      // The canvas may be disposed or partly advanced by now, so the next request has to start
      // from a key frame.
      current_ = -1;
      return hr;
    }
    current_ = next;
  }
  return S_OK;
}

HRESULT CLibwebpReader::PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) {
  if (demuxer_ && !SameStillPath(loadedPath_, fileName)) Unload();
  if (!demuxer_ && FAILED(LoadFile(fileName))) return E_FAIL;
  if (!canvas_) return E_FAIL;
  if (image != current_) {
    // Moving forward draws every frame in between: from 2 to 5 it draws 3, 4 and 5.
    if (current_ < 0 || image < current_) {
      if (image < 0 || image >= static_cast<INT>(frames_.size())) {
        Log().Error(L"Invalid frame number. frame : %d", image + 1);
        return E_FAIL;
      }
      INT start = image;
      while (!frames_[static_cast<std::size_t>(start)].keyFrame) --start;
      // The search ends at frame 0 at the latest, as that is always a key frame. With key frames 0
      // and 4, going from 7 back to 6 sets current_ to 3 and draws 4, 5 and 6.
      current_ = start - 1;
    }
    const HRESULT hr = DrawUpTo(image);
    if (FAILED(hr)) return hr;
  }
  *picture = {VideoFourCC_BGRA, canvas_->Pixels(), canvas_->Width(), canvas_->Height(), canvas_->Pitch()};
  return S_OK;
}
