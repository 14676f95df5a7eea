#pragma once
// Picture buffers libavcodec decodes into whose luma a caller's NV12 frame
// can take without a copy. Each buffer is one memory file seen twice: the
// decoder's view holds the luma with the rows it decodes below the shown
// picture, then its own planar chroma; the frame's view holds the same luma
// pages, then pages of its own for the interleaved chroma, which begin right
// after the shown luma as the frame lays them out. The luma is placed so that
// its shown rows end on a page boundary.
//
// A buffer goes back to the pool only when the decoder and every loan have
// let it go: a loan is a reference on the decoder's own AVBuffer, so the
// decoder also sees the picture as not writable while it is lent. The free
// buffers of a pool that ends are kept, up to 64 MiB in all, for the next
// pool of their size.
// Threads: every member may be called from any thread.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {

class SharedLumaPool : public std::enable_shared_from_this<SharedLumaPool> {
 public:
  // Null without memory. The pool stays alive while any of its buffers is
  // out.
  static std::shared_ptr<SharedLumaPool> Create();
  // The pool becomes the picture allocator of a context of the H.264, HEVC
  // or MPEG-2 decoder, the ones whose pictures it is known to lay out as
  // they need; contexts one after another, or side by side, may share it.
  // Any other context stays as it is.
  void InstallOn(AVCodecContext* context);

  SharedLumaPool(const SharedLumaPool&) = delete;
  SharedLumaPool& operator=(const SharedLumaPool&) = delete;
  ~SharedLumaPool();

  // Fills the loan's pixels, hold and release with the picture as the NV12
  // frame the loan describes holds it, the chroma interleaved into the
  // frame's view; false (nothing held, the loan as it was) for a frame of
  // another FourCC or size, or a picture from another allocator, of another
  // layout or stride, cropped off its buffer's first row, or shorter than
  // the loan's bytes.
  bool Lend(const AVFrame& picture, McPictureLoan& loan);

 private:
  struct Geometry {
    int lumaStride;
    int lumaRows;  // the rows the decoder writes
    int shownWidth;
    int shownHeight;
    int chromaStride;
    int chromaRows;
    bool operator==(const Geometry&) const = default;
  };
  struct Buffer;
  class Spares;

  SharedLumaPool() = default;

  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  static void ReturnBuffer(void* opaque, std::uint8_t* data);
  static void ReleaseLoan(void* hold);
  // False when the picture cannot be laid out so: it comes from libavcodec's
  // own allocator instead.
  static bool FitsLayout(AVCodecContext* context, const AVFrame& frame, Geometry* geometry);
  // Null when no buffer can be made.
  Buffer* Take(const Geometry& geometry);
  void Return(Buffer* buffer);

  std::mutex lock_;
  Geometry geometry_{};
  std::vector<std::unique_ptr<Buffer>> free_;
  std::unordered_set<Buffer*> out_;
  // Set once a buffer could not be made (no memory files, say): every
  // picture comes from libavcodec's allocator from then on.
  bool unavailable_ = false;
};

}  // namespace platform::codecsdk
