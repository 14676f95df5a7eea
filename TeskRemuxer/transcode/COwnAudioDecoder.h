#pragma once
// The remux engine's own audio decoders behind the codec SDK's decoder
// buffer-stream contract, so that the transcoding stream drives them as it
// drives the SDK's: 0x10001 sets the output record (McAudioOutput), 0x10202
// forgets it, 0x10003 answers 1 (a frame is ready after every copy), copy
// decodes into the record and answers the bytes taken; free deletes the
// decoder.

#include <cstdint>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "platform/codecsdk/AudioDecoder.h"
#include "platform/codecsdk/records/BufferStream.h"

inline constexpr std::uint32_t AUDIO_FRAME_READY = 0x10003;

class COwnAudioDecoder {
 public:
  virtual ~COwnAudioDecoder() = default;
  COwnAudioDecoder(const COwnAudioDecoder&) = delete;
  COwnAudioDecoder& operator=(const COwnAudioDecoder&) = delete;

  platform::codecsdk::BufferStream* Face() { return &face_; }

 protected:
  explicit COwnAudioDecoder(const RemuxAudioInfo& description);

  // Decodes from data into output (set, capacity known); answers the bytes
  // taken and sets output's capacity to the bytes written.
  virtual std::uint32_t Decode(const std::uint8_t* data, std::uint32_t length,
                               platform::codecsdk::McAudioOutput& output) = 0;

  const RemuxAudioInfo description_;

 private:
  static COwnAudioDecoder& Of(platform::codecsdk::BufferStream* face);
  static std::uint32_t Usable(platform::codecsdk::BufferStream* face);
  static std::uint8_t* Request(platform::codecsdk::BufferStream* face, std::uint32_t bytes);
  static std::uint32_t Confirm(platform::codecsdk::BufferStream* face, std::uint32_t bytes);
  static std::uint32_t Copy(platform::codecsdk::BufferStream* face, std::uint8_t* data, std::uint32_t bytes);
  static std::uint32_t AuxInfo(platform::codecsdk::BufferStream* face, std::uint32_t offset, std::uint32_t identifier,
                               void* data, std::uint32_t size);
  static std::uint32_t Split(platform::codecsdk::BufferStream* face);
  static void Done(platform::codecsdk::BufferStream* face, int abort);
  static void Free(platform::codecsdk::BufferStream* face);

  platform::codecsdk::BufferStream face_;
  platform::codecsdk::McAudioOutput* output_ = nullptr;
};
