#pragma once
// The NVDEC decoder core: the driver's video parser and hardware decoder
// for one stream, the output surface format chosen from the stream's chroma
// format and depth, and a pool of decoded pictures in device memory with
// their times. Every failure throws NVDECException. Runs on the bridge's
// decode thread; the pool has a mutex of its own for the bridge's takes.

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hw/CudaDriver.h"

class NVDECException : public std::exception {
 public:
  NVDECException(std::string message, int code) : message_(std::move(message)), code_(code) {}
  // "<function> : <text> at <file>:<line>" and a line end.
  static NVDECException Make(const std::string& text, int code, const char* function, const char* file, int line);

  const char* what() const noexcept override { return message_.c_str(); }
  int getErrorCode() const { return code_; }

 private:
  std::string message_;
  int code_;
};

class NvDecoder {
 public:
  NvDecoder(const platform::hw::CudaDriver& driver, CUcontext context, cudaVideoCodec codec);
  NvDecoder(const NvDecoder&) = delete;
  NvDecoder& operator=(const NvDecoder&) = delete;
  virtual ~NvDecoder();

  // The number of pictures this packet completed; null data or size 0 ends
  // the stream and drains the parser.
  int Decode(const std::uint8_t* data, std::uint32_t size, std::int64_t timestamp);

  // The next picture of the last Decode call in display order, in device
  // memory, with its time; false when none is left.
  [[nodiscard]] bool TakePicture(CUdeviceptr* picture, std::int64_t* timestamp);

  platform::hw::SurfaceFormat OutputFormat() const { return outputFormat_; }
  int Width() const { return width_; }
  int LumaHeight() const { return lumaHeight_; }
  int BytesPerSample() const { return bytesPerSample_; }
  // The row pitch of the pool's pictures.
  int PicturePitch() const;
  const CUVIDEOFORMAT& VideoFormat() const { return videoFormat_; }

 protected:
  virtual int HandleVideoSequence(CUVIDEOFORMAT* format);

 private:
  static int CUDAAPI SequenceCallback(void* self, CUVIDEOFORMAT* format);
  static int CUDAAPI DecodeCallback(void* self, CUVIDPICPARAMS* picture);
  static int CUDAAPI DisplayCallback(void* self, CUVIDPARSERDISPINFO* display);
  static int CUDAAPI OperatingPointCallback(void* self, CUVIDOPERATINGPOINTINFO* info);
  // Runs a callback body; a throw is kept for Decode to rethrow once the
  // driver's parser has returned, and fails the callback.
  template <typename Body>
  int Guarded(Body body);

  int Reconfigure(CUVIDEOFORMAT* format);
  int HandlePictureDecode(CUVIDPICPARAMS* picture);
  int HandlePictureDisplay(CUVIDPARSERDISPINFO* display);
  void Copy(CUdeviceptr from, unsigned int fromPitch, CUdeviceptr to, int rows);
  void PushContext();
  void PopContext();

  const platform::hw::CudaDriver driver_;
  const CUcontext context_;
  CUvideoctxlock contextLock_ = nullptr;
  CUvideoparser parser_ = nullptr;
  CUvideodecoder decoder_ = nullptr;
  CUstream stream_ = nullptr;

  cudaVideoCodec codec_;
  cudaVideoChromaFormat chromaFormat_ = cudaVideoChromaFormat_420;
  platform::hw::SurfaceFormat outputFormat_ = platform::hw::kSurfaceFormatNV12;
  int bitDepthMinus8_ = 0;
  int bytesPerSample_ = 1;
  int width_ = 0;
  int lumaHeight_ = 0;
  int chromaHeight_ = 0;
  int chromaPlanes_ = 0;
  int surfaceWidth_ = 0;
  int surfaceHeight_ = 0;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
  int decodeSurfaces_ = 0;
  struct {
    int left, top, right, bottom;
  } displayRect_{};
  CUVIDEOFORMAT videoFormat_{};

  std::mutex poolMutex_;
  std::vector<CUdeviceptr> pool_;
  std::vector<std::int64_t> poolTimes_;
  int decodedPictures_ = 0;
  int handedOutPictures_ = 0;

  int picturesDecoded_ = 0;
  int pictureNumberInDecodeOrder_[32] = {};
  std::exception_ptr callbackFailure_;
};
