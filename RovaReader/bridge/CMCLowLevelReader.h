#pragma once
// The reader that assembles its own pipeline: it probes the container, has
// the demuxer of that family choose and own the decoders, checks that the
// first pictures and sound really decode, and then forwards every call to
// the demuxer under its lock.

#include <string>

#include "RovaReader/bridge/MCLLDemuxerFactory.h"
#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMCLowLevelReader final
    : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaFileReader5, IRovaFileReader6> {
 public:
  // A reader over the engine's demuxers.
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);
  // A reader over demuxers of the caller's making.
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, MCLLDemuxerFactory demuxers, IRovaLogger* logger);

  CMCLowLevelReader(MCLLDemuxerFactory demuxers, IRovaLogger* logger);
  ~CMCLowLevelReader() override;

  // The channel map's face is the map's own object.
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

 protected:
  // The frame-addressed faces only while the demuxer has them.
  void* FindInterface(REFIID iid) noexcept override;

 private:
  [[nodiscard]] HRESULT OpenDemuxer(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel);
  [[nodiscard]] HRESULT CheckDecoder();
  [[nodiscard]] HRESULT CheckAudio();
  void CloseLocked();

  const MCLLDemuxerFactory demuxers_;
  const CRovaLog log_;
  CCritSec lock_;
  std::wstring path_;
  UINT container_ = RovaContainer_Unknown;
  platform::ComPtr<IMCLLDemuxer> demuxer_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  platform::ComPtr<IRovaUserData> userData_;
};
