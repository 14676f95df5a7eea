/*
 * Cuts the queued access units of one track into transport packets, each call of WriteChunk
 * sending one packet from the front unit. unitStart_ carries the position between calls: it is
 * true when the next packet opens a unit and so needs the PES header and, on the carrier track,
 * the PCR. Whatever the payload cannot fill goes into the adaptation field, so the packet size
 * stays fixed. Counter, PCR and LPCM frame state move on only when the write succeeds, so a failed
 * packet can be built again unchanged.
 */
#include "ZemMuxer/mpeg2ts/MPEG2TSChunkWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "ZemMuxer/mpeg2ps/AudioFrameStarts.h"
#include "ZemMuxer/mpeg2ps/LpcmSubHeader.h"
#include "ZemMuxer/mpeg2ps/PesHeader.h"
#include "ZemMuxer/mpeg2ts/MPEG2TableWriter.h"

namespace UMC {

namespace {

constexpr std::uint32_t kPayloadRoom = kTsPacketSize - 4;
// Adaptation field length byte, flag byte and the 6 PCR bytes.
constexpr std::uint32_t kPcrFieldBytes = 8;
constexpr double kTick27MHz = 1.0 / 27000000.0;

void WritePcr(double seconds, std::uint8_t* out) {
  // Rounding to the nearest tick keeps the one-tick step of NextPcr from being lost to
  // floating-point error, as plain truncation could do.
  const auto ticks = static_cast<std::uint64_t>(std::floor(seconds * 27000000.0 + 0.5));
  const std::uint64_t base = (ticks / 300) & ((std::uint64_t{1} << 33) - 1);
  const auto extension = static_cast<std::uint32_t>(ticks % 300);
  out[0] = static_cast<std::uint8_t>(base >> 25);
  out[1] = static_cast<std::uint8_t>(base >> 17);
  out[2] = static_cast<std::uint8_t>(base >> 9);
  out[3] = static_cast<std::uint8_t>(base >> 1);
  // Holds the lowest base bit, six reserved bits set to 1, and the top bit of the 9-bit extension.
  out[4] = static_cast<std::uint8_t>(((base & 1) << 7) | 0x7E | (extension >> 8));
  out[5] = static_cast<std::uint8_t>(extension);
}

}  // namespace

Status MPEG2TSChunkWriter::Init(MediaReceiverParams* params) {
  // The kind check has to come before the cast below, which does no check itself.
  if (params == nullptr || !params->IsKindOf(&MPEG2TSChunkWriterParams::ClassName)) return UMC_ERR_NULL_PTR;
  const auto* own = static_cast<const MPEG2TSChunkWriterParams*>(params);
  const Status status = MPEG2ChunkWriter::Init(params);
  if (status != UMC_OK) return status;
  pid_ = own->pid;
  streamId_ = own->streamId;
  pcrCarrier_ = own->pcrCarrier;
  unitStart_ = true;
  continuity_ = 0;
  lastPcr_ = kNoTime;
  framePointer_ = 0;
  lpcmFrameNumber_ = 0;
  return UMC_OK;
}

Status MPEG2TSChunkWriter::Close() {
  pid_ = 0;
  streamId_ = 0;
  pcrCarrier_ = false;
  unitStart_ = true;
  continuity_ = 0;
  lastPcr_ = kNoTime;
  framePointer_ = 0;
  lpcmFrameNumber_ = 0;
  return MPEG2ChunkWriter::Close();
}

double MPEG2TSChunkWriter::NextPcr() {
  const double clock = std::max(chunkTime_, 0.0);
  // Keeps the PCR rising even if the chunk time stands still or steps back: the last value plus
  // one tick is used then.
  return lastPcr_ >= 0 && clock <= lastPcr_ ? lastPcr_ + kTick27MHz : clock;
}

std::uint32_t MPEG2TSChunkWriter::WriteAdaptationField(std::uint8_t* out, std::uint8_t length, bool pcr) {
  out[0] = length;
  // Length 0 is a valid field of just its length byte, for a packet that is short by exactly one
  // byte.
  if (length == 0) return 1;
  out[1] = pcr ? 0x10 : 0x00;
  std::uint32_t at = 2;
  if (pcr) {
    lastPcr_ = NextPcr();
    WritePcr(lastPcr_, out + at);
    at += 6;
  }
  // Fills up to 1 + length bytes in all. With a PCR the length must be at least 7, or this count
  // would wrap.
  std::memset(out + at, 0xFF, 1u + length - at);
  return 1u + length;
}

Status MPEG2TSChunkWriter::PutPacket(std::uint8_t* bytes) {
  std::uint32_t size = kTsPacketSize;
  if (stamped_) {
    // The prefix goes into the four bytes the caller left free before the packet, so both leave in
    // one write.
    const std::array<std::uint8_t, kTtsPrefixSize> prefix = TimeStampPrefix(chunkTime_, zeroStamp_);
    std::memcpy(bytes, prefix.data(), kTtsPrefixSize);
    size += kTtsPrefixSize;
  }
  return PutBytes(bytes, size);
}

Status MPEG2TSChunkWriter::WriteChunk() {
  if (dataWriter_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  MPEG2SampleDescriptor first;
  if (!FirstQueued(first)) return buffer_.EndOfStream() ? UMC_ERR_END_OF_STREAM : UMC_ERR_NOT_ENOUGH_DATA;

  // Data units travel without a PES header, and therefore also without a PCR from this method.
  const bool pesHeader = unitStart_ && streamType_ != kStreamTypeData;
  const bool pcr = pesHeader && pcrCarrier_;
  const bool lpcm = streamType_ == kStreamTypeLpcm;
  // Half a sample cannot be played: an LPCM unit of odd size leaves its
  // last byte out. The packets before consume even counts, so the rest of
  // the unit keeps the parity of the whole.
  const std::uint32_t dropped = lpcm ? first.size % 2 : 0;
  const std::uint32_t unitBytes = first.size - dropped;
  std::uint32_t capacity = kPayloadRoom - (pcr ? kPcrFieldBytes : 0);
  PesHeaderFields pes;
  FrameStarts frames;
  if (pesHeader) {
    pes.streamId = streamId_;
    pes.pts = first.pts;
    pes.dts = first.pts >= 0 ? first.dts : kNoTime;
    const std::uint32_t stampBytes = PesStampBytes(pes.pts, pes.dts);
    const std::uint32_t privateBytes = lpcm ? kLpcmFieldsSize : 0;
    // With a PCR and only a PTS, a track other than LPCM keeps 184 - 8 - 14 = 162 bytes.
    capacity -= stampBytes + 9 + privateBytes;
    // Samples are swapped word by word inside each packet, so no packet of
    // LPCM may end inside a word: a stuffing byte evens out the first one.
    if (lpcm && capacity % 2 != 0) {
      pes.stuffing = 1;
      --capacity;
    }
    // The 3 stands for the two flag bytes and the header length byte, which the packet length
    // counts too. A 160-byte unit with a PTS gives 168.
    const std::uint64_t length = std::uint64_t{unitBytes} + privateBytes + stampBytes + pes.stuffing + 3;
    pes.packetLength = length > 0xFFFF ? 0 : static_cast<std::uint16_t>(length);
    if (lpcm) frames = LpcmFrameStarts(framePointer_, unitBytes);
  }
  const std::uint32_t payload = std::min(unitBytes, capacity);
  const std::uint32_t shortBy = capacity - payload;
  const bool adaptation = pcr || shortBy > 0;
  // A field of its own costs its length byte, so it is one shorter.
  const auto fieldLength = static_cast<std::uint8_t>(pcr ? 7 + shortBy : shortBy - 1);

  // Every byte of the packet is written below.
  std::array<std::uint8_t, kTtsPrefixSize + kTsPacketSize> bytes;
  std::uint8_t* packet = bytes.data() + (stamped_ ? kTtsPrefixSize : 0);
  packet[0] = 0x47;
  packet[1] = static_cast<std::uint8_t>((unitStart_ ? 0x40 : 0x00) | ((pid_ >> 8) & 0x1F));
  packet[2] = static_cast<std::uint8_t>(pid_);
  packet[3] = static_cast<std::uint8_t>((adaptation ? 0x30 : 0x10) | continuity_);
  std::uint32_t at = 4;
  const double pcrBefore = lastPcr_;
  if (adaptation) at += WriteAdaptationField(packet + at, fieldLength, pcr);
  if (pesHeader) at += WritePesHeader(pes, packet + at);
  if (pesHeader && lpcm) {
    WriteLpcmFields(frames, lpcmFrameNumber_, packet + at);
    at += kLpcmFieldsSize;
  }
  if (lpcm)
    CopyLpcmSwapped(first.data, payload, packet + at);
  else
    std::memcpy(packet + at, first.data, payload);

  const Status status = PutPacket(bytes.data());
  if (status != UMC_OK) {
    // The PCR was not sent, so the next attempt must not count it as the last one.
    lastPcr_ = pcrBefore;
    return status;
  }
  continuity_ = static_cast<std::uint8_t>((continuity_ + 1) & 0x0F);
  if (pesHeader && lpcm) {
    // The frame state belongs to the sub-stream header, so it advances once per unit and not with
    // the packets that continue it.
    framePointer_ = frames.next;
    lpcmFrameNumber_ = NextLpcmFrameNumber(lpcmFrameNumber_, frames);
  }
  unitStart_ = payload == unitBytes;
  // The odd LPCM byte is consumed with the last packet of its unit; otherwise it would stay queued
  // and be taken for a new unit.
  return Consume(unitStart_ ? payload + dropped : payload);
}

Status MPEG2TSChunkWriter::WritePcrPacket() {
  if (dataWriter_ == nullptr) return UMC_ERR_NOT_INITIALIZED;
  std::array<std::uint8_t, kTtsPrefixSize + kTsPacketSize> bytes{};
  std::uint8_t* packet = bytes.data() + (stamped_ ? kTtsPrefixSize : 0);
  packet[0] = 0x47;
  packet[1] = static_cast<std::uint8_t>((pid_ >> 8) & 0x1F);
  packet[2] = static_cast<std::uint8_t>(pid_);
  // Adaptation field only: it repeats the counter of the packet before.
  packet[3] = static_cast<std::uint8_t>(0x20 | ((continuity_ + 15) & 0x0F));
  const double pcrBefore = lastPcr_;
  // Length 183 fills the packet: flags and PCR take 7 bytes, stuffing the other 176. The counter
  // is left alone, since no payload is sent.
  WriteAdaptationField(packet + 4, kPayloadRoom - 1, true);
  const Status status = PutPacket(bytes.data());
  if (status != UMC_OK) lastPcr_ = pcrBefore;
  return status;
}

}  // namespace UMC
