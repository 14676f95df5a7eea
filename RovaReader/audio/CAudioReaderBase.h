#pragma once
// What every audio-only reader shares beside the file reader base: the audio
// records a format class fills in, the channel map, and a placeholder video
// stream (black 1920x1080 NV12 frames at 29.97 fps, at least as long as the
// audio) so that an audio file can sit on a timeline like a movie. A format
// class opens, closes and reads its file and names its container; everything
// else lives here. A close drops the channel map.
//
// A format class calls Close() in its own destructor, while its fields
// still exist: the base destructor cannot reach CloseAudioFile any more.

#include "RovaReader/filereader/CFileReaderBase.h"
#include "RovaReaderControls.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"

class CAudioReaderBase : public CFileReaderBase {
 public:
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  // option bit 0: the caller plays backwards.
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;

  INT IsActive() noexcept override;

 protected:
  explicit CAudioReaderBase(IRovaLogger* logger) : CFileReaderBase(logger) {}
  ~CAudioReaderBase() override = default;

  // Opens the file and sets the audio format, stream record and length;
  // E_ABORT when the cancel event was seen. The base closes again on
  // failure.
  [[nodiscard]] virtual HRESULT OpenAudioFile(const wchar_t* path, UINT flags, platform::Event* cancel) = 0;
  virtual void CloseAudioFile() = 0;
  // Writes up to count frames of interleaved little-endian PCM in the audio
  // format from position on, adding the frames written to *delivered; the
  // rest of the buffer is already silence. option as GetAudioBuffer's.
  [[nodiscard]] virtual HRESULT ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) = 0;
  virtual UINT GetContainerFormat() const = 0;

  // For OpenAudioFile.
  [[nodiscard]] HRESULT SetAudioFormat(INT samplesPerSec, INT bitsPerSample, INT channels);
  [[nodiscard]] HRESULT SetAudioStream(UINT formatCode, INT bitrate);
  void SetAudioLength(INT64 sampleFrames) { audioLength_ = sampleFrames; }
  IRovaAudioInfo* AudioFormat() const { return audioInfo_.Get(); }

  const CRovaLog& Log() const { return log_; }

 private:
  [[nodiscard]] HRESULT OpenFile(const wchar_t* path, UINT flags, platform::Event* cancel) final;
  void CloseFile() final;
  [[nodiscard]] HRESULT CreateDummyVideoInfo();
  [[nodiscard]] HRESULT AllocateFrame(IRovaVideoFrame* destination, UINT fourCC);

  INT64 audioLength_ = 0;
  INT totalFrames_ = 0;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  INT active_ = 0;
};
