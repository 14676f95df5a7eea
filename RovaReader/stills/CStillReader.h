#pragma once
// What every still reader shares: one image file, or a numbered run of
// them, presented as a video-only stream whose frames are converted on
// request into any FourCC the colour converter writes. A concrete reader
// loads and decodes files; this class keeps the state, the lock, the open
// sequence, the video format and the frame delivery.

#include <memory>
#include <optional>
#include <string>

#include "RovaFileReader.h"
#include "RovaReader/stills/StillFrameDelivery.h"
#include "RovaReader/stills/StillLimits.h"
#include "RovaReader/stills/StillSequence.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// The colour description a file carries (CICP code points).
struct StillColour {
  INT primaries;
  INT transfer;
  INT matrix;
};

// The picture a loaded file holds.
struct StillDescription {
  UINT fourCC;  // the FourCC reported for the stream
  INT width;
  INT height;
  UINT formatCode;  // the still format code
  // An animation holds two or more images shown at frameRate.
  INT imageCount = 1;
  UINT64 frameRate = RovaMakePair(30000, 1001);
  // Whether a numbered run shows only each file's first image.
  bool firstImageInRuns = false;
  INT chromaFormat = 2;  // -1 leaves the format's own value
  INT bitDepth = 8;
  INT range = 1;  // 1 full, 0 limited
  std::optional<StillColour> colour;
};

class CStillReader : public platform::ComObject<IRovaFileReader, IRovaFileReader2> {
 public:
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

 protected:
  explicit CStillReader(IRovaLogger* logger, const StillLimits& limits = {});
  ~CStillReader() override;

  const CRovaLog& Log() const { return log_; }
  const StillLimits& Limits() const { return limits_; }

 private:
  // Opens and decodes the file, replacing whatever was loaded; logs its own
  // failure.
  [[nodiscard]] virtual HRESULT LoadFile(const std::wstring& path) = 0;
  // What the loaded file holds.
  [[nodiscard]] virtual HRESULT Describe(StillDescription* description) = 0;
  // The image-th picture of fileName, loading that file when another is
  // loaded.
  [[nodiscard]] virtual HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) = 0;
  virtual void Unload() = 0;

  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path, UINT flags);
  [[nodiscard]] HRESULT CreateVideoInfo(StillDescription* description);
  [[nodiscard]] HRESULT CheckDecoder();
  void CloseLocked();
  void ReleaseState();
  std::wstring FileNameOf(INT frame) const;

  const CRovaLog log_;
  const StillLimits limits_;
  CCritSec lock_;
  std::wstring path_;
  std::optional<StillSequence> sequence_;
  INT frameCount_ = 0;
  bool animated_ = false;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;
  platform::ComPtr<IRovaUserData> userData_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };
  // The bridge outlives the converter it serves.
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converter_;
};
