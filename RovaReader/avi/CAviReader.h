#pragma once
// The reader of AVI files: the file's own RIFF parser, a video format of its
// own with the aspect and field-order rules of the formats AVI files carry,
// one AVI video decoder chosen by the stream's FourCC and proved on frame 0
// at open, and PCM audio served straight from the file's audio chunks.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "RovaReader/avi/AviVideoDecoder.h"
#include "RovaReader/avi/CAviParser.h"
#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CAviReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CAviReader(IRovaLogger* logger) : log_(logger) {}

  // Also answers IRovaFileReaderAudioChannelMap with the map's own object.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  // Keeps the decoder and the channel map until the next open replaces them.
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
  // Always S_FALSE once the audio is there; delivered tells what came.
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

  INT IsActive() noexcept override { return 1; }

 private:
  [[nodiscard]] HRESULT CloseLocked();
  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path);
  bool HasUsableStreams() const;
  [[nodiscard]] HRESULT CreateVideoInfo();
  [[nodiscard]] HRESULT CreateAudioInfo();
  [[nodiscard]] HRESULT PrepareDecoder();
  [[nodiscard]] bool ApplyFrameInfoHeader(std::span<const BYTE> frame);
  [[nodiscard]] HRESULT DeliverFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination);
  [[nodiscard]] HRESULT DecodeFrame(INT frame, const platform::codecsdk::McFrameDescriptor& destination,
                                    RovaTimeCode* timeCode);

  const CRovaLog log_;
  CCritSec lock_;
  std::wstring path_;
  std::unique_ptr<CAviParser> parser_;
  std::vector<BYTE> readBuffer_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> videoStreamInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> audioStreamInfo_;
  platform::ComPtr<IAviVideoDecoder> decoder_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  platform::ComPtr<IRovaUserData> userData_;
};
