#pragma once
// Video decoding on Intel graphics through oneVPL: a session with a
// system-memory frame allocator, a bitstream buffer the demuxer's packets
// are appended to, a decoder prepared from the first stream header, and a
// decode thread that recycles surfaces through their pools and hands each
// synced picture to one request (Quick Sync's variant of the NVDEC
// request protocol). The caller's thread only sets requests and waits.

#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaReader/delivery/HiddenPictureTimes.h"
#include "RovaReader/hardwaredecoders/HardwareDecoderRequest.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/hw/SystemFrameAllocator.h"
#include "platform/hw/Vpl.h"

class CQSVDecoder final : public platform::ComObject<IMCLLVideoDecoder> {
 public:
  // The device argument is taken like the NVDEC decoder's and ignored.
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, UINT formatCode,
                                              const platform::codecsdk::McVideoFormat* format, UINT flags, void* device,
                                              IMCLLDemuxerCallback* source, IRovaLogger* logger);

  CQSVDecoder(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CQSVDecoder() override;

  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;

  static constexpr std::size_t kBitstreamBytes = 0x1000000;
  // Bytes that may wait for a stream header: a stream that has shown none
  // by then is not one this decoder can read.
  static constexpr std::size_t kBytesBeforeHeader = 4 * kBitstreamBytes;

 private:
  struct OutputNode {
    mfxFrameSurface1* surface = nullptr;
    mfxSyncPoint sync = nullptr;
  };

  [[nodiscard]] HRESULT Init(const platform::codecsdk::McVideoFormat* format);
  [[nodiscard]] HRESULT InitQsv();
  [[nodiscard]] HRESULT StartDecodeThread();
  void StopDecodeThread();
  void DecodeThread();
  // false when the pass ended the request.
  [[nodiscard]] bool ReadPacket();
  [[nodiscard]] HRESULT PrepareDecoderByParsedHeaderInfo();
  mfxStatus AllocSurfaces();
  void FreeSurfaces();
  mfxStatus InitDecoder();
  mfxFrameSurface1* TakeFreeSurface();
  void RecycleUsedSurface();
  mfxStatus Deliver(mfxU32 waitMs);
  [[nodiscard]] HRESULT WritePicture(const mfxFrameSurface1& surface,
                                     platform::codecsdk::McFrameDescriptor& destination);
  void ParseActualVideoInfo(const mfxFrameSurface1& surface);

  const CRovaLog log_;
  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  const UINT formatCode_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;

  std::unique_ptr<platform::hw::VplSession> session_;
  std::unique_ptr<platform::hw::VplDecode> decoder_;
  mfxVideoParam parameters_{};
  bool hasParameters_ = false;
  std::vector<std::uint8_t> bitstreamBuffer_;
  mfxBitstream bitstream_{};
  bool draining_ = false;
  mfxExtVideoSignalInfo signalInfo_{};
  mfxExtHEVCParam hevcParameters_{};
  std::unique_ptr<platform::hw::SystemFrameAllocator> allocator_;
  mfxFrameAllocResponse response_{};

  // The surface pools, under the pool mutex: every surface, those free to
  // decode into, those the runtime may still hold, and the pictures
  // decoded and waiting for delivery.
  std::mutex poolMutex_;
  std::vector<mfxFrameSurface1> surfaces_;
  std::vector<int> renderLocks_;
  std::deque<mfxFrameSurface1*> freeSurfaces_;
  std::deque<mfxFrameSurface1*> usedSurfaces_;
  std::deque<OutputNode> outputQueue_;
  mfxFrameSurface1* workSurface_ = nullptr;
  OutputNode delivering_{};
  bool holdsNode_ = false;

  HardwareDecoderRequest request_;
  HiddenPictureTimes hidden_;
  std::thread thread_;
  // Lives on the decode thread between passes.
  mfxStatus lastStatus_ = MFX_ERR_NONE;
  bool synced_ = false;

  CCritSec lock_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
  bool ready_ = false;
  bool firstPicture_ = false;
};
