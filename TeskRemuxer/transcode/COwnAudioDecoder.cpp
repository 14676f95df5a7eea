/*
 * Puts C++ decoders behind the SDK's table of function pointers. The static functions get back to
 * their object through the face's implementation pointer. An output record must be set through
 * AuxInfo before Copy can decode, and Done or a parser reset forgets it again.
 */
#include "TeskRemuxer/transcode/COwnAudioDecoder.h"

using platform::codecsdk::BufferStream;
using platform::codecsdk::McAudioOutput;

namespace {
constexpr std::uint32_t REFUSED = 0xFFFFFFFF;
}

// The entries must follow the field order of BufferStream; the last one is the pointer that Of
// reads back.
COwnAudioDecoder::COwnAudioDecoder(const RemuxAudioInfo& description)
    : description_(description), face_{&Usable, &Request, &Confirm, &Copy,   &Usable, &AuxInfo,
                                       &Split,  &Done,    &Free,    nullptr, this} {}

COwnAudioDecoder& COwnAudioDecoder::Of(BufferStream* face) {
  return *static_cast<COwnAudioDecoder*>(face->implementation);
}

// Before a decode this is the room in the record, after it the bytes written.
std::uint32_t COwnAudioDecoder::Usable(BufferStream* face) {
  const McAudioOutput* output = Of(face).output_;
  return output ? output->capacity : 0;
}

std::uint8_t* COwnAudioDecoder::Request(BufferStream* face, std::uint32_t) {
  const McAudioOutput* output = Of(face).output_;
  return output ? output->pcm : nullptr;
}

std::uint32_t COwnAudioDecoder::Confirm(BufferStream*, std::uint32_t bytes) { return bytes; }

std::uint32_t COwnAudioDecoder::Copy(BufferStream* face, std::uint8_t* data, std::uint32_t bytes) {
  COwnAudioDecoder& self = Of(face);
  // Without a record nothing is taken, which callers see as the end of the input.
  if (!self.output_ || !self.output_->pcm || !data) return 0;
  return self.Decode(data, bytes, *self.output_);
}

std::uint32_t COwnAudioDecoder::AuxInfo(BufferStream* face, std::uint32_t, std::uint32_t identifier, void* data,
                                        std::uint32_t size) {
  COwnAudioDecoder& self = Of(face);
  switch (identifier) {
    case platform::codecsdk::kAudioSetOutput:
      if (size != sizeof(McAudioOutput) || !data) return REFUSED;
      // The record is kept by address, not copied: it must stay alive until Copy has run, and
      // Decode reports its byte count in it.
      self.output_ = static_cast<McAudioOutput*>(data);
      return 0;
    case AUDIO_FRAME_READY:
      return 1;
    case platform::codecsdk::kAudioInitFrameParser:
      self.output_ = nullptr;
      return 0;
    default:
      return REFUSED;
  }
}

std::uint32_t COwnAudioDecoder::Split(BufferStream*) { return 0; }

void COwnAudioDecoder::Done(BufferStream* face, int) { Of(face).output_ = nullptr; }

// The face is a member of the deleted object, so it must not be touched afterwards.
void COwnAudioDecoder::Free(BufferStream* face) { delete &Of(face); }
