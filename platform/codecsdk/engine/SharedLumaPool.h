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
// decoder also sees the picture as not writable while it is lent.
// Threads: every member may be called from any thread.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace platform::codecsdk {

// A picture's pixels as an NV12 frame lays them out: the luma rows, then the
// interleaved chroma rows, one stride apart.
struct LumaLoan {
  std::uint8_t* pixels = nullptr;
  std::int32_t bytes = 0;
  void* hold = nullptr;  // SharedLumaPool::ReleaseLoan lets it go
};

class SharedLumaPool : public std::enable_shared_from_this<SharedLumaPool> {
 public:
  // Installs the pool as the context's picture allocator; the pool stays
  // alive while any of its buffers is out.
  static std::shared_ptr<SharedLumaPool> InstallOn(AVCodecContext* context);

  SharedLumaPool(const SharedLumaPool&) = delete;
  SharedLumaPool& operator=(const SharedLumaPool&) = delete;
  ~SharedLumaPool();

  // The picture's pixels as an NV12 frame of its size and of this stride
  // holds them, the chroma interleaved into the frame's view; false (nothing
  // held) for a picture from another allocator, of another layout or
  // stride, cropped off its buffer's first row, or shorter than bytes.
  bool Lend(const AVFrame& picture, int stride, std::int64_t bytes, LumaLoan* loan);
  // Lets a loan's hold go, from any thread.
  static void ReleaseLoan(void* hold);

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

  SharedLumaPool() = default;

  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags);
  static void ReturnBuffer(void* opaque, std::uint8_t* data);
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
