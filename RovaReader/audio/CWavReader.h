#pragma once
// The reader of RIFF WAVE files: PCM and float samples served straight from
// the data chunk through a read cache of at least one second.

#include <optional>

#include "RovaReader/audio/AudioFile.h"
#include "RovaReader/audio/AudioSampleCache.h"
#include "RovaReader/audio/CAudioReaderBase.h"

class CWavReader final : public CAudioReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CWavReader(IRovaLogger* logger) : CAudioReaderBase(logger) {}
  ~CWavReader() override { Close(); }

 private:
  HRESULT OpenAudioFile(const wchar_t* path, UINT flags, platform::Event* cancel) override;
  void CloseAudioFile() override;
  HRESULT ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) override;
  UINT GetContainerFormat() const override { return RovaContainer_Wave; }

  [[nodiscard]] HRESULT Parse(platform::Event* cancel);
  [[nodiscard]] HRESULT FillCache(INT64 position, INT wanted, bool backwards);

  AudioFile file_;
  INT64 dataOffset_ = 0;
  // Sample frames of the data chunk that the file holds.
  INT64 dataFrames_ = 0;
  INT blockAlign_ = 0;
  std::optional<AudioSampleCache> cache_;
};
