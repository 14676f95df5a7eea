#pragma once
// The reader of Windows Media files (".wmv", ".asf") over the Windows Media
// Format SDK's synchronous reader. The file is opened twice, once for video
// and once for audio, so video seeks and audio reads never move each
// other. Pictures are found by their sample times in a small cache of
// decoded NV12 pictures; audio is always 48 kHz 16-bit stereo, served from
// a cache of a few seconds. A file without usable audio opens as video
// only, and its audio calls fail.

#include <memory>
#include <string>

#include "RovaReader/wmv/WmvAudioCache.h"
#include "RovaReader/wmv/WmvPictureCache.h"
#include "RovaReaderControls.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/wmf/SyncReader.h"

class CWmvReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CWmvReader(IRovaLogger* logger) : log_(logger) {}
  ~CWmvReader() override;

  // Also answers IRovaFileReaderAudioChannelMap with the map's own object.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  // Keeps the channel map until the next open replaces it.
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

  INT IsActive() noexcept override { return 1; }

 private:
  class AudioSamples;
  struct SdkReader {
    std::unique_ptr<CMCExtIO> io;
    std::unique_ptr<platform::wmf::SyncReader> reader;
  };
  using Destination = platform::codecsdk::McFrameDescriptor;

  [[nodiscard]] HRESULT CloseLocked();
  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path);
  [[nodiscard]] HRESULT OpenSdkReader(const wchar_t* path, SdkReader& sdk);
  [[nodiscard]] HRESULT ReadDuration();
  [[nodiscard]] HRESULT SelectStreams();
  [[nodiscard]] HRESULT ParseVideoInfo(const platform::wmf::StreamConfig& stream);
  [[nodiscard]] HRESULT ParseAudioInfo(const platform::wmf::StreamConfig& stream);
  UINT PixelAspectTerm(const wchar_t* name) const;
  [[nodiscard]] HRESULT ChooseOutputFormats();
  // The time of the first picture, which frame 0 stands for.
  [[nodiscard]] HRESULT ReadVideoStart();
  [[nodiscard]] HRESULT ProbeFrameRate();
  // When the last picture ends: the file's duration may run on past it with
  // the sound.
  void ReadVideoEnd();
  void SetFrameRate(UINT64 rate);
  [[nodiscard]] HRESULT GetFrame(INT frame, const Destination& destination);
  [[nodiscard]] HRESULT DecodeToFrame(const WmvFrameTarget& target);
  void ApplySampleProperties(const platform::wmf::NssBuffer& sample);
  // Sample frames from the first picture's time to the end, and that
  // time's sample frame.
  INT64 AudioLengthLocked() const;
  INT64 AudioStartLocked() const;

  const CRovaLog log_;
  CCritSec lock_;
  std::wstring path_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
  SdkReader video_;
  SdkReader audio_;
  std::uint64_t duration_ = 0;  // 100 ns units
  WORD videoStream_ = 0xFFFF;
  WORD audioStream_ = 0xFFFF;
  platform::wmf::VIDEOINFOHEADER header_{};
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> videoStreamInfo_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> audioStreamInfo_;
  WmvPictureCache pictures_;
  INT64 lastVideoTime_ = -1;
  INT64 videoStart_ = 0;  // 100 ns units
  INT64 videoEnd_ = -1;   // 100 ns units, -1 unknown
  std::unique_ptr<WmvAudioCache> audioCache_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  platform::ComPtr<IRovaUserData> userData_;
};
