#pragma once
// The common body of the codec-SDK video decoders: a decode thread that
// pulls samples from the demuxer, feeds the SDK decoder and hands exactly
// one picture across per request, either the next one or the one a target
// search takes; the search itself runs on the decode thread. The caller's
// operations run on the demuxer's thread, one request at a time; the
// decode thread holds the decoder's lock while it feeds a sample, including
// while a ready picture waits for the next request (Flush breaks that wait
// through the stop event). Where the demuxer allows it, the thread reads on
// after a next-picture request until the following picture is ready, and
// offers that picture: while it waits, the caller may take it on its own
// thread, and then only signals that it did; the thread decodes on while
// the caller converts the picture it took.

#include <memory>
#include <mutex>
#include <thread>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/codecsdk/records/VideoFormat.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CMCLLVideoDecoderBase : public platform::ComObject<IMCLLVideoDecoder, IMCLLReadAhead> {
 public:
  ~CMCLLVideoDecoderBase() override;

  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;
  void AllowReadAhead() noexcept override { readAheadAllowed_ = true; }

  // Builds the formats, the SDK decoder and the events, and starts the
  // decode thread; any failure leaves nothing running.
  [[nodiscard]] HRESULT StartDecodeThread(const platform::codecsdk::McVideoFormat* format);

 protected:
  CMCLLVideoDecoderBase(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger);

  // The class's SDK decoder, created with the bridge's callbacks; null on
  // failure.
  virtual platform::codecsdk::BufferStream* CreateSdkDecoder(const platform::codecsdk::McCallbacks* callbacks) = 0;
  virtual const wchar_t* ClassName() const = 0;
  // Reads back what the decoder found in the stream once the first request
  // has run.
  virtual void ParseActualVideoInfo() = 0;
  // Starts the thread; E_FAIL when the system refuses one.
  [[nodiscard]] virtual HRESULT LaunchThread();

  [[nodiscard]] HRESULT CreateDecodeBufStream();
  void ApplyDecoderAspectRatio();
  // Chroma format, bit depth and the native FourCC they give.
  void ApplyNativeFormat(INT chromaFormat, INT bitDepth);

  std::uint32_t SendCommand(std::uint32_t command, std::uint32_t offset = 0, void* data = nullptr,
                            std::uint32_t size = 0);

  const CRovaLog log_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;

 private:
  void DecodeThread();
  [[nodiscard]] bool RequestInFlight();
  // Ends reading ahead; a failure waits for the next request.
  void StopReadingAhead(HRESULT failure = S_OK);
  void FeedSample(const McSampleRecord& sample);
  void DrainDecoder();
  [[nodiscard]] HRESULT ProcessDecoderOutput();
  [[nodiscard]] HRESULT HandOverPicture(std::uint32_t state);
  // Sets whether a read-ahead picture is offered; whether it was.
  bool SetOffered(bool offered);
  std::int64_t CurrentPictureTime();
  [[nodiscard]] HRESULT DeliverNextPicture();
  // The caller's side of an offered picture: takes it, lets the decode
  // thread go on and converts it meanwhile.
  [[nodiscard]] HRESULT TakeOfferedPicture();
  [[nodiscard]] HRESULT DeliverCurrentPicture(std::int64_t time);
  // A picture the search may still replace is converted only once it ends.
  [[nodiscard]] HRESULT KeepCurrentPicture(std::int64_t time);
  [[nodiscard]] HRESULT DeliverKeptPicture();
  // Writes the picture the command copies.
  [[nodiscard]] HRESULT DeliverPictureBy(std::uint32_t copyCommand, std::int64_t time) noexcept;
  void FinishRequest(HRESULT status);
  void WaitForDone(const wchar_t* slowWarning);
  void ParseActualVideoInfoOnce();
  void StopDecodeThread();
  void SetDestination(UINT fourCC, IRovaVideoFrame* destination);

  const INT formatCode_;
  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  platform::codecsdk::BufferStream* decoder_ = nullptr;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;

  std::unique_ptr<platform::Event> breakEvent_;
  std::unique_ptr<platform::Event> requestEvent_;
  std::unique_ptr<platform::Event> stopEvent_;
  std::unique_ptr<platform::Event> doneEvent_;
  // Set while the thread may read on without a request.
  std::unique_ptr<platform::Event> readAheadEvent_;
  // Set by the caller once it has taken an offered picture.
  std::unique_ptr<platform::Event> takenEvent_;
  std::thread thread_;

  // Written by the caller before it sets the request event, read by the
  // thread after it wakes.
  INT64 target_ = -1;
  bool delivered_ = false;
  bool reached_ = false;
  // How many more pictures a target search may take.
  INT searchPicturesLeft_ = 0;
  // Whether the decoder holds a picture the search wrote but did not yet
  // convert, and its time.
  bool pictureKept_ = false;
  std::int64_t keptTime_ = 0;
  UINT fourCC_ = 0;
  platform::ComPtr<IRovaVideoFrame> destination_;
  HRESULT status_ = S_FALSE;

  bool actualInfoParsed_ = false;
  bool readAheadAllowed_ = false;
  // What went wrong while reading ahead, for the next request; the decode
  // thread's own.
  HRESULT readAheadFailure_ = S_OK;
  // Whoever clears the offer owns the decoder until the taken event.
  std::mutex offerLock_;
  bool offered_ = false;
  CCritSec lock_;
};
