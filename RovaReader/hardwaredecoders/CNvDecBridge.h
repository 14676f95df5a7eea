#pragma once
// Video decoding on an NVIDIA GPU: the CUDA set-up, a decode thread that
// feeds the decoder core packet by packet and hands each completed picture
// to one request (the next picture, or a step of a target search), and the
// copy of the requested picture from device memory into the caller's frame,
// straight when the frame takes the core's own layout, else through the
// colour converter. The caller's thread only sets requests and waits.

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaReader/delivery/HiddenPictureTimes.h"
#include "RovaReader/hardwaredecoders/HardwareDecoderRequest.h"
#include "RovaReader/hardwaredecoders/NvDecoder.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CNvDecBridge final : public platform::ComObject<IMCLLVideoDecoder> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, UINT formatCode,
                                              const platform::codecsdk::McVideoFormat* format, UINT flags,
                                              ID3D11Device* device, IMCLLDemuxerCallback* source, IRovaLogger* logger);

  CNvDecBridge(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  ~CNvDecBridge() override;

  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;

  // A stream that gives no picture fails at this packet of a request.
  static constexpr int kPacketsWithoutPicture = 36000;

 private:
  [[nodiscard]] HRESULT Init(const platform::codecsdk::McVideoFormat* format, ID3D11Device* device);
  [[nodiscard]] HRESULT InitCuda(ID3D11Device* device);
  [[nodiscard]] HRESULT StartDecodeThread();
  void StopDecodeThread();
  void DecodeThread();
  void Deliver(int pictures);
  [[nodiscard]] HRESULT WritePicture(CUdeviceptr picture, platform::codecsdk::McFrameDescriptor& destination);
  [[nodiscard]] HRESULT CopyPicture(CUdeviceptr picture, UINT fourCC,
                                    const platform::codecsdk::McFrameDescriptor& destination);
  void ParseActualVideoInfo();
  [[nodiscard]] HRESULT ResultOf(const NVDECException& failure);

  const CRovaLog log_;
  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  const UINT formatCode_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;

  platform::hw::CudaDriver driver_{};
  std::unique_ptr<NvDecoder> decoder_;
  CUcontext context_ = nullptr;
  CUstream stream_ = nullptr;
  cudaVideoCodec codec_ = cudaVideoCodec_H264;

  HardwareDecoderRequest request_;
  HiddenPictureTimes hidden_;
  std::thread thread_;

  CCritSec lock_;
  // The picture in the core's own layout on its way to the converter, and
  // the interleaved 4:2:2 chroma on its way to separate planes.
  std::vector<std::uint8_t> conversionFrame_;
  std::vector<std::uint8_t> deinterleaveBuffer_;
  platform::codecsdk::UccHandle converter_ = nullptr;
  bool firstPicture_ = false;
  std::set<int> loggedFailures_;
};
