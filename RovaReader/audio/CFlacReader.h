/*
 * Joins a file, a libFLAC decoder and a read cache in one audio reader. Control comes in from two
 * sides: the base class calls the overrides, and the decoder calls the static callbacks with the
 * reader's address. Both meet in the private fields, two of which are optional and stay empty
 * until opening has got far enough to set them.
 */
#pragma once
// The reader of native FLAC files over libFLAC's stream decoder: the block
// that holds a requested sample is decoded from the sample on by a seek of
// the decoder and kept as the read cache.

#include <FLAC/stream_decoder.h>

#include <memory>
#include <optional>

#include "RovaReader/audio/AudioFile.h"
#include "RovaReader/audio/AudioSampleCache.h"
#include "RovaReader/audio/CAudioReaderBase.h"

// The decoder keeps this object's address while a file is open, so the object must stay where it
// is until it is closed.
class CFlacReader final : public CAudioReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CFlacReader(IRovaLogger* logger) : CAudioReaderBase(logger) {}
  ~CFlacReader() override { Close(); }

 private:
  struct DeleteDecoder {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
  };
  // Copied from STREAMINFO. bitsPerSample is the coded depth, which OnWrite compares with each
  // block, and totalSamples counts sample frames.
  struct StreamInfo {
    INT samplesPerSec;
    INT bitsPerSample;
    INT channels;
    INT64 totalSamples;
  };

  HRESULT OpenAudioFile(const wchar_t* path, UINT flags, platform::Event* cancel) override;
  void CloseAudioFile() override;
  HRESULT ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) override;
  UINT GetContainerFormat() const override { return RovaContainer_Flac; }

  [[nodiscard]] HRESULT InitDecoder(platform::Event* cancel);
  [[nodiscard]] HRESULT SeekTo(INT64 position);

  // The callbacks are static because libFLAC is a C library that takes plain function pointers;
  // self brings the object back.
  static FLAC__StreamDecoderReadStatus OnRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                              void* self);
  static FLAC__StreamDecoderSeekStatus OnSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self);
  static FLAC__StreamDecoderTellStatus OnTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self);
  static FLAC__StreamDecoderLengthStatus OnLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* self);
  static FLAC__bool OnEof(const FLAC__StreamDecoder*, void* self);
  static FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                const FLAC__int32* const buffer[], void* self);
  static void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self);
  static void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self);

  // Declared before decoder_, so that destruction in reverse order also ends the decoder before
  // the file it reads.
  AudioFile file_;
  std::unique_ptr<FLAC__StreamDecoder, DeleteDecoder> decoder_;
  std::optional<StreamInfo> streamInfo_;
  // Holds the last decoded block. It is set as the final step of opening, so its presence means
  // that the format is known.
  std::optional<AudioSampleCache> cache_;
};
