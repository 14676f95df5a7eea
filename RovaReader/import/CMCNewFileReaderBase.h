#pragma once
// The reader over the codec SDK's import library, which demultiplexes and
// decodes the file itself. This base opens the file, describes its first
// decodable video stream and its audio streams, proves that they decode,
// and delivers pictures, time codes and interleaved audio. How a picture is
// positioned and fetched is left to the two variants: by stream frame index
// (CMCNewFileFrameReader) or by time (CMCNewFileTimeReader).
// Threads: a sound read takes only the sound's lock, so it runs beside a
// picture's decode; what the sound reads changes only under both locks.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RovaBuffer.h"
#include "RovaReaderControls.h"
#include "RovaVideoFrameFiller.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/ImportApi.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMCNewFileReaderBase : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFileReader5,
                                                        IRovaFileReader6, IRovaProxyFileInfo> {
 public:
  ~CMCNewFileReaderBase() override;

  // The channel map's face is the map's own, with the map's reference.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

  INT IsActive() noexcept override;

  HRESULT GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;

  HRESULT GetVideoBufferByFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags, INT* deliveredFrame,
                                INT64* deliveredTime) noexcept override;
  HRESULT GetVideoBufferByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                               INT64* deliveredTime) noexcept override;

  HRESULT SetProxyFilePath(const wchar_t* path) noexcept override;
  HRESULT GetProxyFilePath(const wchar_t** path) noexcept override;

 protected:
  using FrameDescriptor = platform::codecsdk::McFrameDescriptor;

  // One accepted audio stream.
  struct AudioStream {
    platform::ComPtr<IRovaAudioInfo> audioInfo;
    platform::ComPtr<IRovaAudioStreamInfo> streamInfo;
    platform::ComPtr<IRovaAudioBitrateCalc> bitrate;
    std::unique_ptr<platform::codecsdk::ImportStream> stream;
    INT64 totalSamples = 0;
    INT64 nextSample = -1;
    INT64 startTime = 0;  // 27 MHz
    INT64 seekBase = 0;
    // Sample frames the stream starts before the video (negative: after).
    INT64 startOffset = 0;
  };

  explicit CMCNewFileReaderBase(IRovaLogger* logger);

  // Where a picture goes: lent through the loan when the frame takes one
  // (non-null) and the stream can lend the picture, else into the planes.
  struct PictureDestination {
    const FrameDescriptor& planes;
    platform::codecsdk::McPictureLoan* loan;
  };

  // The variants' hooks. Pictures go where the destination says; S_FALSE
  // when a black picture stands for one past the end.
  [[nodiscard]] virtual HRESULT ReadVideoFrame(INT streamFrame, const PictureDestination& destination, UINT flags) = 0;
  // time is absolute stream time; the delivered time is relative to the
  // start time.
  [[nodiscard]] virtual HRESULT ReadVideoFrameAtTime(INT64 time, const PictureDestination& destination, UINT flags,
                                                     INT64* deliveredTime) = 0;
  [[nodiscard]] virtual HRESULT ReadVideoKeyFrame(INT streamFrame, const PictureDestination& destination, UINT flags,
                                                  INT* deliveredFrame, INT64* deliveredTime) = 0;
  // These two always answer S_OK.
  virtual HRESULT MakeAudioSeekPosition(platform::codecsdk::ImportSeekRecord& record, INT64 position,
                                        const AudioStream& stream) = 0;
  virtual HRESULT ResetVideoState() = 0;

  // Shared with the variants. The filler's failure, else S_OK.
  [[nodiscard]] HRESULT PaintBlack(const FrameDescriptor& destination);
  // The black picture past the end of the stream: S_FALSE once painted.
  [[nodiscard]] HRESULT PaintBlackAtTheEnd(const FrameDescriptor& destination);
  // Applies what the first positioned picture says that the stream
  // information did not.
  void ParseFrameAuxInfo();
  UINT64 NominalRate() const { return videoInfo_ ? videoInfo_->GetFrameRate() : 0; }
  // false when the video info has no exact rate.
  [[nodiscard]] bool ExactRate(RovaExactFrameRate& rate) const;
  bool IsPlaceholderVideo() const;
  INT PresentedFrameCount() const;
  INT64 PeriodTicks() const;

  const CRovaLog log_;
  // Taken before soundLock_ by everything but a sound read.
  CCritSec lock_;
  CCritSec soundLock_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  std::unique_ptr<platform::codecsdk::ImportStream> videoStream_;
  INT totalFrames_ = 0;
  INT64 duration_ = 0;
  INT nextFrame_ = -1;
  INT64 startTime_ = 0;
  INT64 seekBase_ = 0;
  bool auxParsed_ = false;

 private:
  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path, UINT flags, platform::Event* cancel);
  [[nodiscard]] HRESULT OpenFile(const wchar_t* path, UINT flags);
  [[nodiscard]] HRESULT RetryOpen(const std::wstring& path, platform::codecsdk::ImportOpenSettings& settings);
  [[nodiscard]] HRESULT WalkStreams();
  [[nodiscard]] HRESULT ParseVideoInfo(const platform::codecsdk::ImportStreamInfo& info);
  [[nodiscard]] HRESULT ParseAudioInfo(const platform::codecsdk::ImportStreamInfo& info, AudioStream& stream);
  [[nodiscard]] HRESULT CombineAudio();
  [[nodiscard]] HRESULT CreateDummyVideoInfo();
  void SearchStartTime();
  [[nodiscard]] HRESULT CheckDecoder();
  [[nodiscard]] HRESULT ComputeDisplayFrameRate(UINT flags);
  void ApplyStreamColorInfo();
  [[nodiscard]] HRESULT ReadStartTimecode();
  void CloseLocked();
  bool CancelSignalled() const;
  static int CancelPoll(void* self);

  [[nodiscard]] HRESULT DeliverVideo(IRovaVideoFrame* destination, UINT fourCC, INT64 timecodeFrame,
                                     const std::function<HRESULT(const PictureDestination&)>& hook);
  [[nodiscard]] HRESULT ReadAudioStream(INT64 position, BYTE* destination, INT count, AudioStream& stream,
                                        INT* delivered);

  std::unique_ptr<CMCExtIO> nativeAccess_;
  std::wstring path_;
  std::wstring proxyPath_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  std::unique_ptr<platform::codecsdk::ImportFile> file_;
  platform::Event* cancel_ = nullptr;
  platform::ComPtr<IRovaVideoStreamInfo> videoStreamInfo_;
  platform::codecsdk::ImportColourInfo videoColour_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  UINT container_ = RovaContainer_Unknown;
  std::vector<std::shared_ptr<AudioStream>> audioStreams_;
  platform::ComPtr<IRovaBuffer> audioScratch_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> firstAudioStreamInfo_;
  INT64 audioLength_ = 0;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  INT active_ = 0;
  std::unique_ptr<RovaTimeCode> startTimecode_;
  platform::ComPtr<IRovaUserData> userData_;
};
