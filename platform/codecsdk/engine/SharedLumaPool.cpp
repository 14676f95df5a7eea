#include "platform/codecsdk/engine/SharedLumaPool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <deque>
#include <iterator>
#include <new>

#include "platform/codecsdk/engine/UccNv12Interleave.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace platform::codecsdk {
namespace {

// What libavcodec's own allocator leaves after each plane, for the SIMD
// reads past a row's end.
constexpr std::int64_t kPlaneSlack = 64;

std::int64_t RoundUp(std::int64_t value, std::int64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

std::int64_t PageBytes() {
  static const std::int64_t page = sysconf(_SC_PAGESIZE);
  return page;
}

}  // namespace

// The free buffers of pools that ended, for the next pool of their size: a
// decoder opened for one picture (a thumbnail, say) would otherwise fault in
// fresh pages of shared memory for every buffer it takes.
class SharedLumaPool::Spares {
 public:
  // Never destroyed: a pool may end while the process exits.
  static Spares& Instance() {
    static Spares* const spares = new Spares;
    return *spares;
  }

  void Keep(std::vector<std::unique_ptr<Buffer>>& buffers);
  std::unique_ptr<Buffer> Take(const Geometry& geometry);

 private:
  static constexpr std::int64_t kMostBytes = std::int64_t{64} << 20;

  std::mutex lock_;
  std::deque<std::unique_ptr<Buffer>> buffers_;  // the newest last
  std::int64_t bytes_ = 0;
};

struct SharedLumaPool::Buffer {
  // Offsets in the memory file.
  std::int64_t lumaOffset = 0;  // shown luma ends on a page there
  std::int64_t shownLumaEnd = 0;
  std::int64_t chromaOffset[2] = {};
  std::int64_t decoderBytes = 0;
  std::int64_t frameChromaOffset = 0;
  std::int64_t frameChromaBytes = 0;
  std::uint8_t* decoderView = nullptr;
  std::uint8_t* frameView = nullptr;
  Geometry geometry{};
  // Guards the two below between the buffer's users. Each also takes it as
  // it lets go, which orders what it read before the next writer for the
  // race detector too: the reference count is an atomic inside libavutil
  // that it does not see.
  std::mutex lock;
  // Whether the interleaved chroma of the picture decoded into the buffer
  // has been written.
  bool chromaWritten = false;
  // Set while the buffer is out: it keeps its pool.
  std::shared_ptr<SharedLumaPool> pool;

  // The bytes the frame's view holds from the luma on.
  std::int64_t FrameBytes() const { return shownLumaEnd - lumaOffset + frameChromaBytes; }
  // The bytes of its memory file.
  std::int64_t FileBytes() const { return frameChromaOffset + frameChromaBytes; }

  ~Buffer() {
    if (decoderView) munmap(decoderView, static_cast<std::size_t>(decoderBytes));
    if (frameView) munmap(frameView, static_cast<std::size_t>(shownLumaEnd + frameChromaBytes));
  }

  bool Map(const Geometry& wanted) {
    geometry = wanted;
    const std::int64_t page = PageBytes();
    const std::int64_t shownLuma = std::int64_t{wanted.lumaStride} * wanted.shownHeight;
    shownLumaEnd = RoundUp(shownLuma, page);
    lumaOffset = shownLumaEnd - shownLuma;
    const std::int64_t chromaPlane = std::int64_t{wanted.chromaStride} * wanted.chromaRows;
    chromaOffset[0] = RoundUp(lumaOffset + std::int64_t{wanted.lumaStride} * wanted.lumaRows + kPlaneSlack, 64);
    chromaOffset[1] = RoundUp(chromaOffset[0] + chromaPlane + kPlaneSlack, 64);
    decoderBytes = RoundUp(chromaOffset[1] + chromaPlane + kPlaneSlack, page);
    frameChromaOffset = decoderBytes;
    frameChromaBytes = RoundUp(std::int64_t{wanted.lumaStride} * ((wanted.shownHeight + 1) / 2) + kPlaneSlack, page);

    const int file = memfd_create("picture", MFD_CLOEXEC);
    if (file < 0) return false;
    bool mapped = ftruncate(file, frameChromaOffset + frameChromaBytes) == 0;
    if (mapped) {
      void* decoder =
          mmap(nullptr, static_cast<std::size_t>(decoderBytes), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
      if (decoder != MAP_FAILED) decoderView = static_cast<std::uint8_t*>(decoder);
      // The frame's view in one reserved range: the luma pages, then the
      // frame's own chroma pages right after them.
      void* frame = mmap(nullptr, static_cast<std::size_t>(shownLumaEnd + frameChromaBytes), PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (frame != MAP_FAILED) frameView = static_cast<std::uint8_t*>(frame);
      mapped = decoderView && frameView &&
               mmap(frameView, static_cast<std::size_t>(shownLumaEnd), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED,
                    file, 0) != MAP_FAILED &&
               mmap(frameView + shownLumaEnd, static_cast<std::size_t>(frameChromaBytes), PROT_READ | PROT_WRITE,
                    MAP_SHARED | MAP_FIXED, file, frameChromaOffset) != MAP_FAILED;
    }
    close(file);
    return mapped;
  }
};

std::shared_ptr<SharedLumaPool> SharedLumaPool::Create() {
  return std::shared_ptr<SharedLumaPool>(new (std::nothrow) SharedLumaPool);
}

void SharedLumaPool::InstallOn(AVCodecContext* context) {
  const AVCodecID codec = context->codec_id;
  if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC && codec != AV_CODEC_ID_MPEG2VIDEO) return;
  context->opaque = this;
  context->get_buffer2 = &GetBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
  // Else a frame thread's call is passed to the thread that feeds the
  // decoder and waits for it; the pool takes calls from any thread.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  context->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

SharedLumaPool::~SharedLumaPool() { Spares::Instance().Keep(free_); }

void SharedLumaPool::Spares::Keep(std::vector<std::unique_ptr<Buffer>>& buffers) {
  // Declared before the lock: the oldest buffers are unmapped once it is let go.
  std::vector<std::unique_ptr<Buffer>> dropped;
  std::lock_guard hold(lock_);
  for (std::unique_ptr<Buffer>& buffer : buffers) {
    bytes_ += buffer->FileBytes();
    buffers_.push_back(std::move(buffer));
  }
  buffers.clear();
  while (bytes_ > kMostBytes) {
    bytes_ -= buffers_.front()->FileBytes();
    dropped.push_back(std::move(buffers_.front()));
    buffers_.pop_front();
  }
}

std::unique_ptr<SharedLumaPool::Buffer> SharedLumaPool::Spares::Take(const Geometry& geometry) {
  std::lock_guard hold(lock_);
  for (auto spare = buffers_.rbegin(); spare != buffers_.rend(); ++spare) {
    if (!((*spare)->geometry == geometry)) continue;
    std::unique_ptr<Buffer> buffer = std::move(*spare);
    buffers_.erase(std::next(spare).base());
    bytes_ -= buffer->FileBytes();
    return buffer;
  }
  return nullptr;
}

bool SharedLumaPool::FitsLayout(AVCodecContext* context, const AVFrame& frame, Geometry* geometry) {
  if (frame.format != AV_PIX_FMT_YUV420P && frame.format != AV_PIX_FMT_YUVJ420P) return false;
  if (!(context->codec->capabilities & AV_CODEC_CAP_DR1) || context->width <= 0 || context->height <= 0) return false;
  int width = frame.width;
  int height = frame.height;
  int align[AV_NUM_DATA_POINTERS] = {};
  avcodec_align_dimensions2(context, &width, &height, align);
  // An NV12 frame's rows are its shown width rounded up to even; the
  // decoder must be able to write its aligned rows at that stride.
  const int stride = (context->width + 1) & ~1;
  if (stride < width || align[0] <= 0 || stride % align[0] != 0 || height < context->height) return false;
  const int chromaAlign = align[1] > 0 ? align[1] : align[0];
  *geometry = {
      stride,          height, context->width, context->height, static_cast<int>(RoundUp((width + 1) / 2, chromaAlign)),
      (height + 1) / 2};
  return true;
}

int SharedLumaPool::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
  Geometry geometry{};
  if (!FitsLayout(context, *frame, &geometry)) return avcodec_default_get_buffer2(context, frame, flags);
  auto* pool = static_cast<SharedLumaPool*>(context->opaque);
  Buffer* buffer = pool->Take(geometry);
  if (!buffer) return avcodec_default_get_buffer2(context, frame, flags);
  frame->buf[0] =
      av_buffer_create(buffer->decoderView, static_cast<std::size_t>(buffer->decoderBytes), &ReturnBuffer, buffer, 0);
  if (!frame->buf[0]) {
    ReturnBuffer(buffer, nullptr);
    return AVERROR(ENOMEM);
  }
  frame->data[0] = buffer->decoderView + buffer->lumaOffset;
  frame->data[1] = buffer->decoderView + buffer->chromaOffset[0];
  frame->data[2] = buffer->decoderView + buffer->chromaOffset[1];
  frame->linesize[0] = geometry.lumaStride;
  frame->linesize[1] = frame->linesize[2] = geometry.chromaStride;
  frame->extended_data = frame->data;
  return 0;
}

SharedLumaPool::Buffer* SharedLumaPool::Take(const Geometry& geometry) {
  std::unique_ptr<Buffer> buffer;
  {
    std::lock_guard hold(lock_);
    if (unavailable_) return nullptr;
    // Buffers of another size are of no more use.
    if (!(geometry == geometry_)) free_.clear();
    geometry_ = geometry;
    if (!free_.empty()) {
      buffer = std::move(free_.back());
      free_.pop_back();
    }
  }
  if (!buffer) buffer = Spares::Instance().Take(geometry);
  if (!buffer) {
    buffer.reset(new (std::nothrow) Buffer);
    if (!buffer || !buffer->Map(geometry)) {
      std::lock_guard hold(lock_);
      unavailable_ = true;
      return nullptr;
    }
  }
  {
    std::lock_guard hold(buffer->lock);
    buffer->chromaWritten = false;
    buffer->pool = shared_from_this();
  }
  std::lock_guard hold(lock_);
  out_.insert(buffer.get());
  return buffer.release();
}

void SharedLumaPool::ReturnBuffer(void* opaque, std::uint8_t*) {
  auto* buffer = static_cast<Buffer*>(opaque);
  // The pool may end with the last buffer out, after it took this one back.
  std::shared_ptr<SharedLumaPool> pool;
  {
    std::lock_guard hold(buffer->lock);
    pool = std::move(buffer->pool);
  }
  pool->Return(buffer);
}

void SharedLumaPool::Return(Buffer* returned) {
  std::unique_ptr<Buffer> buffer(returned);
  std::lock_guard hold(lock_);
  out_.erase(returned);
  if (buffer->geometry == geometry_) free_.push_back(std::move(buffer));
}

void SharedLumaPool::ReleaseLoan(void* hold) {
  auto* reference = static_cast<AVBufferRef*>(hold);
  { std::lock_guard held(static_cast<Buffer*>(av_buffer_get_opaque(reference))->lock); }
  av_buffer_unref(&reference);
}

bool SharedLumaPool::Lend(const AVFrame& picture, McPictureLoan& loan) {
  if (loan.fourCC != MakeFourCC('N', 'V', '1', '2') || loan.width != static_cast<std::uint32_t>(picture.width) ||
      loan.height != static_cast<std::uint32_t>(picture.height) || !picture.buf[0] || picture.buf[1])
    return false;
  auto* buffer = static_cast<Buffer*>(av_buffer_get_opaque(picture.buf[0]));
  {
    std::lock_guard hold(lock_);
    if (!out_.contains(buffer)) return false;
  }
  const Geometry& geometry = buffer->geometry;
  const int stride = loan.stride;
  if (picture.data[0] != buffer->decoderView + buffer->lumaOffset || picture.linesize[0] != stride ||
      geometry.lumaStride != stride || picture.width != geometry.shownWidth || picture.height != geometry.shownHeight ||
      buffer->FrameBytes() < loan.bytes)
    return false;
  AVBufferRef* reference = av_buffer_ref(picture.buf[0]);
  if (!reference) return false;
  std::uint8_t* const pixels = buffer->frameView + buffer->lumaOffset;
  {
    std::lock_guard hold(buffer->lock);
    if (!buffer->chromaWritten) {
      SwsPicture planar;
      SwsPicture semiPlanar;
      for (int plane = 0; plane < 3; ++plane) {
        planar.data[plane] = picture.data[plane];
        planar.linesize[plane] = picture.linesize[plane];
      }
      semiPlanar.data[0] = pixels;
      semiPlanar.data[1] = buffer->frameView + buffer->shownLumaEnd;
      semiPlanar.linesize[0] = semiPlanar.linesize[1] = stride;
      InterleaveChromaOnly(planar, semiPlanar, picture.width, picture.height);
      buffer->chromaWritten = true;
    }
  }
  loan.pixels = pixels;
  loan.hold = reference;
  loan.release = &ReleaseLoan;
  return true;
}

}  // namespace platform::codecsdk
