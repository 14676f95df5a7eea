#pragma once
// An opened reader presented at another frame rate: each converted frame is
// the whole source frame nearest to its time, so frames are dropped or
// repeated, never blended. The last source frame is kept to serve a repeat
// without a second decode, and the reader's own masks count converted
// frames. Everything but the video passes through to the source.
// Threads: no lock of its own; read video from one thread at a time.

#include <optional>

#include "RovaReader.h"
#include "RovaReader/bridge/FrameRateConversion.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CFrameRateConvertReader final
    : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFrameRateConvertReader> {
 public:
  // The reader is ready at once; E_FAIL for a rate pair it cannot convert.
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, UINT64 targetRate, UINT fieldOrder,
                                              IRovaFileReader* source, IRovaLogger* logger);

  CFrameRateConvertReader(IRovaFileReader* source, IRovaLogger* logger);

  // Its own mask control, and every interface it does not have, come from
  // the objects behind it.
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

  UINT64 GetFrameRate() noexcept override;
  HRESULT ConvertFrameIndex(INT frame, INT* sourceFrame) noexcept override;

 private:
  struct CachedFrame {
    INT sourceFrame;
    platform::ComPtr<IRovaVideoFrame> picture;
  };

  [[nodiscard]] HRESULT Initialize(UINT64 targetRate, UINT fieldOrder);
  std::optional<INT> SourceFrameOf(INT frame) const;
  void LogCreation(IRovaVideoInfo* sourceFormat, UINT64 targetRate);
  [[nodiscard]] HRESULT MakeConvertedFormat(IRovaVideoInfo* sourceFormat, UINT64 targetRate, UINT fieldOrder);
  [[nodiscard]] bool CopyFromCache(INT sourceFrame, UINT fourCC, IRovaVideoFrame* destination);
  void Remember(INT sourceFrame, IRovaVideoFrame* picture);
  [[nodiscard]] HRESULT ApplyMasks(INT frame, IRovaVideoFrame* destination, UINT flags);

  const CRovaLog log_;
  const platform::ComPtr<IRovaFileReader> source_;
  std::optional<FrameRateConversion> conversion_;
  platform::ComPtr<IRovaVideoInfo> format_;
  INT sourceFrames_ = 0;
  INT totalFrames_ = 0;
  platform::ComPtr<IRovaFileReaderMaskControl> masks_;
  std::optional<CachedFrame> cache_;
};
