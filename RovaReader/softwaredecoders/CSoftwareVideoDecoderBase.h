#pragma once
// The common body of the software video decoders (dav1d, libvpx and the
// libavcodec stand-in of the system decoder transform). A decode thread
// pulls packets from the demuxer and hands the library's pictures out one
// per request, either the next one or one a target search takes, converted
// into the caller's frame; the picture of a sample the demuxer marks hidden
// is decoded and dropped. While the library still holds pictures the
// thread keeps the decoder's lock and waits for the next request; Flush
// raises the reset event before it takes the lock, which ends that wait.

#include <exception>
#include <memory>
#include <thread>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaReader/delivery/HiddenPictureTimes.h"
#include "RovaReader/delivery/SoftwarePicture.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CSoftwareVideoDecoderBase : public platform::ComObject<IMCLLVideoDecoder> {
 public:
  ~CSoftwareVideoDecoderBase() override;

  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;

  // Builds the formats, the library decoder, the converter and the events,
  // and starts the decode thread.
  [[nodiscard]] HRESULT StartDecodeThread(const platform::codecsdk::McVideoFormat* format);

 protected:
  // className names the log lines, threadName the decode thread.
  CSoftwareVideoDecoderBase(const wchar_t* className, const wchar_t* threadName, INT formatCode,
                            IMCLLDemuxerCallback* source, IRovaLogger* logger);

  [[nodiscard]] virtual HRESULT OpenDecoder() = 0;
  virtual bool HasDecoder() const = 0;
  // Hands one packet to the library; size 0 is the demuxer's end of the
  // stream. A failure ends the request with it.
  [[nodiscard]] virtual HRESULT SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) = 0;
  // Whether the library refused part of the last packet until its pictures
  // are taken; the thread then sends that part again before reading on.
  virtual bool HoldsUnsentData() const { return false; }
  [[nodiscard]] virtual HRESULT ResendHeldData() { return S_OK; }
  // S_OK with a picture, S_FALSE when the library needs more data, or a
  // failure that ends the request.
  [[nodiscard]] virtual HRESULT TakePicture(SoftwarePicture* picture) = 0;
  virtual void ReleasePicture() = 0;
  virtual void FlushDecoder() = 0;
  // The result of a request the stream's end answers.
  [[nodiscard]] virtual HRESULT EndOfStreamResult() const = 0;

  // Derived classes stop the thread before they free what it uses.
  void StopDecodeThread();

  const CRovaLog log_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  bool firstPictureSeen_ = false;

 private:
  void DecodeThread();
  [[nodiscard]] HRESULT PictureStep(int* handedOut);
  [[nodiscard]] HRESULT HandOut(const SoftwarePicture& picture);
  [[nodiscard]] HRESULT Output(const SoftwarePicture& picture) noexcept;
  void ReadTrueFormat(const SoftwarePicture& picture);
  void FinishRequest(HRESULT status);
  void WaitForDone(const wchar_t* slowWarning);
  void SetDestination(UINT fourCC, IRovaVideoFrame* destination);

  const wchar_t* const className_;
  const wchar_t* const threadName_;
  const INT formatCode_;
  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;

  std::unique_ptr<platform::Event> stopEvent_;
  std::unique_ptr<platform::Event> requestEvent_;
  std::unique_ptr<platform::Event> resetEvent_;
  std::unique_ptr<platform::Event> doneEvent_;
  std::thread thread_;

  // Written by the caller before it sets the request event, read by the
  // thread after it wakes.
  // A target search, or the next picture; any time, even a negative one, is
  // a target.
  bool searching_ = false;
  INT64 target_ = -1;
  bool found_ = false;
  UINT fourCC_ = 0;
  platform::ComPtr<IRovaVideoFrame> destination_;
  HRESULT status_ = S_FALSE;
  HiddenPictureTimes hidden_;

  CCritSec lock_;
};

// The shared creation steps: log, construct, start the thread, hand out.
template <typename Decoder, typename... Args>
[[nodiscard]] HRESULT CreateSoftwareVideoDecoder(IMCLLVideoDecoder** out,
                                                 const platform::codecsdk::McVideoFormat* format,
                                                 IMCLLDemuxerCallback* source, IRovaLogger* logger, const wchar_t* name,
                                                 Args... args) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", name);
  if (!out || !format || !source) return E_POINTER;
  const HRESULT hr = platform::CreateComObject<Decoder>(
      out,
      [&](Decoder& decoder) {
        try {
          return decoder.StartDecodeThread(format);
        } catch (const std::exception&) {
          log.Error(L"Init() exception");
          return E_FAIL;
        }
      },
      args..., source, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new %s() exception", name);
  return hr;
}
