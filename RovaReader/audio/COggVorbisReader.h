#pragma once
// The reader of Ogg Vorbis files over vorbisfile: 16-bit PCM decoded from
// exact sample positions, one second at a time, through a read cache.

#include <memory>
#include <optional>

#include "RovaReader/audio/AudioFile.h"
#include "RovaReader/audio/AudioSampleCache.h"
#include "RovaReader/audio/CAudioReaderBase.h"
#include "RovaReader/audio/OggAudio.h"

class COggVorbisReader final : public CAudioReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit COggVorbisReader(IRovaLogger* logger) : CAudioReaderBase(logger) {}
  ~COggVorbisReader() override { Close(); }

 private:
  struct ClearFile {
    void operator()(OggVorbis_File* file) const {
      ov_clear(file);
      delete file;
    }
  };

  HRESULT OpenAudioFile(const wchar_t* path, UINT flags, platform::Event* cancel) override;
  void CloseAudioFile() override;
  HRESULT ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) override;
  UINT GetContainerFormat() const override { return RovaContainer_Ogg; }

  [[nodiscard]] HRESULT SetUp();
  [[nodiscard]] bool SameLayout(int link);

  AudioFile file_;
  std::unique_ptr<OggVorbis_File, ClearFile> vorbis_;
  INT64 length_ = 0;
  std::optional<AudioSampleCache> cache_;
};
