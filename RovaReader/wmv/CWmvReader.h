#pragma once
// The reader of Windows Media files (".wmv", ".asf") over the Windows Media
// Format SDK's synchronous reader. The file is opened twice, once for video
// and once for audio, so video seeks and audio reads never move each
// other. Pictures are found by their sample times in a small cache of
// decoded NV12 pictures; audio is always 48 kHz 16-bit stereo, served from
// a cache of a few seconds. A file without usable audio opens as video
// only, and its audio calls fail.

#include <memory>

#include "RovaReader/filereader/CFileReaderBase.h"
#include "RovaReader/wmv/WmvAudioCache.h"
#include "RovaReader/wmv/WmvPictureCache.h"
#include "RovaReaderControls.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/codecsdk/VideoDecoder.h"
#include "platform/wmf/SyncReader.h"

// A close keeps the channel map until the next open replaces it.
class CWmvReader final : public CFileReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CWmvReader(IRovaLogger* logger) : CFileReaderBase(logger) {}
  ~CWmvReader() override;

  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;

  INT IsActive() noexcept override { return 1; }

 private:
  class AudioSamples;
  struct SdkReader {
    std::unique_ptr<CMCExtIO> io;
    std::unique_ptr<platform::wmf::SyncReader> reader;
  };
  using Destination = platform::codecsdk::McFrameDescriptor;

  [[nodiscard]] HRESULT OpenFile(const wchar_t* path, UINT flags, platform::Event* cancel) override;
  void CloseFile() override;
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

  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
  SdkReader video_;
  SdkReader audio_;
  std::uint64_t duration_ = 0;  // 100 ns units
  WORD videoStream_ = 0xFFFF;
  WORD audioStream_ = 0xFFFF;
  platform::wmf::VIDEOINFOHEADER header_{};
  WmvPictureCache pictures_;
  INT64 lastVideoTime_ = -1;
  INT64 videoStart_ = 0;  // 100 ns units
  INT64 videoEnd_ = -1;   // 100 ns units, -1 unknown
  std::unique_ptr<WmvAudioCache> audioCache_;
};
