/*
 * Packs the queued bytes of one track into program stream packs, each built whole in pack_ and put
 * out in one piece. WriteChunk first lets PrepareChunk settle sizes, stamps and frame counts, then
 * writes the headers, payload and padding by that layout. The audio frame position and the system
 * header flag are shared between the two and change only after the pack has been put out, so both
 * see the same state. Init must succeed before the first WriteChunk.
 */
#include "ZemMuxer/mpeg2ps/MPEG2PSChunkWriter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace UMC {

namespace {

constexpr std::uint32_t kLpcmHeaderSize = 1 + kLpcmFieldsSize;
// Sub-stream id, frame count and a two-byte pointer, as WritePrivateHeader lays them out.
constexpr std::uint32_t kAc3HeaderSize = 4;
// PES header bytes before PES_header_data_length's data: start code,
// stream_id and PES_packet_length (6), then the flag bytes and the length (3).
constexpr std::uint32_t kPesStartBytes = 6;
constexpr std::uint32_t kPesFlagBytes = 3;
// A shortfall below this fits as stuffing in the PES header; a padding
// packet needs its own 6-byte header.
constexpr std::uint32_t kShortestPadding = 7;

}  // namespace

MPEG2PSChunkWriter::~MPEG2PSChunkWriter() { MPEG2PSChunkWriter::Close(); }

Status MPEG2PSChunkWriter::Init(MediaReceiverParams* params) {
  // Closing comes before the parameter check, so a refused Init also leaves the writer closed and
  // without its earlier pack buffer.
  Close();
  if (params == nullptr || !params->IsKindOf(&MPEG2PSChunkWriterParams::ClassName)) return UMC_ERR_NULL_PTR;
  const Status status = MPEG2ChunkWriter::Init(params);
  if (status != UMC_OK) return status;
  const auto* own = static_cast<const MPEG2PSChunkWriterParams*>(params);
  // PrepareChunk subtracts the headers from packSize_ in unsigned arithmetic; a pack too small for
  // them would wrap to a huge payload.
  packSize_ = std::max(own->packSize, kSmallestPack);
  pack_.reset(new (std::nothrow) std::uint8_t[packSize_]);
  if (!pack_) {
    Close();
    return UMC_ERR_ALLOC;
  }
  privateHeaderSize_ = streamType_ == kStreamTypeLpcm  ? kLpcmHeaderSize
                       : streamType_ == kStreamTypeAc3 ? kAc3HeaderSize
                                                       : 0;
  packHeader_ = own->packHeader != 0;
  streamId_ = static_cast<std::uint8_t>(own->streamId);
  subStreamId_ = static_cast<std::uint8_t>(own->subStreamId);
  return UMC_OK;
}

Status MPEG2PSChunkWriter::Close() {
  pack_.reset();
  packSize_ = 0;
  packHeader_ = false;
  streamId_ = subStreamId_ = 0;
  privateHeaderSize_ = 0;
  systemHeader_ = SystemHeaderFields{};
  systemHeaderDue_ = false;
  framePointer_ = 0;
  lpcmFrameNumber_ = 0;
  return MPEG2ChunkWriter::Close();
}

Status MPEG2PSChunkWriter::SetSystemHeader(const SystemHeaderFields& fields) {
  if (fields.streams.empty()) return UMC_ERR_NULL_PTR;
  try {
    systemHeader_ = fields;
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  return UMC_OK;
}

Status MPEG2PSChunkWriter::PrepareChunk(PackLayout& layout) {
  const std::uint32_t systemHeaderSize = systemHeaderDue_ ? SystemHeaderSize(systemHeader_) : 0;
  // pesLength counts what follows the length field, and payload what is left after the flag bytes
  // and the private header. A 2048-byte LPCM pack with a 14-byte pack header and no system header
  // has a pesLength of 2028 and a payload of 2018 before stamps.
  std::uint32_t pesLength = packSize_ - systemHeaderSize - (packHeader_ ? kPackHeaderSize : 0) - kPesStartBytes;
  std::uint32_t payload = pesLength - privateHeaderSize_ - kPesFlagBytes;
  // AC-3 looks at the header of a frame that begins at the payload's end.
  const std::uint32_t lookAhead = streamType_ == kStreamTypeAc3 ? 4 : 0;
  const Status status = buffer_.GetChunk(payload + lookAhead, layout.chunk);
  if (status != UMC_OK) return status;
  MPEG2Chunk& chunk = layout.chunk;
  // Kept before chunk.size is cut to the payload, so that Ac3FrameStarts can read a frame header
  // that runs past the payload's end.
  const std::uint32_t available = chunk.size;

  PesHeaderFields& pes = layout.pes;
  pes.streamId = privateHeaderSize_ > 0 ? kPrivateStream1 : streamId_;
  const std::uint8_t stampBytes = PesStampBytes(chunk.pts, chunk.dts);
  payload -= stampBytes;
  // Too little data must still fill the pack. If 5 bytes are missing, the PES header takes 5
  // stuffing bytes; if 20 are missing, the PES packet shrinks by 20 and a padding packet of 20
  // bytes, its own header included, follows.
  if (chunk.size < payload) {
    const std::uint32_t shortBy = payload - chunk.size;
    if (shortBy < kShortestPadding) {
      pes.stuffing = static_cast<std::uint8_t>(shortBy);
    } else {
      pesLength -= shortBy;
      layout.padding = shortBy;
    }
    payload = chunk.size;
    pes.pts = chunk.pts;
    pes.dts = chunk.dts;
  } else {
    chunk.size = payload;
    // Stamps belong to an access unit that begins in this payload; the
    // header keeps its length with stuffing in their place.
    if (stampBytes > 0 && chunk.accessUnitOffset < payload) {
      pes.pts = chunk.pts;
      pes.dts = chunk.dts;
    } else {
      pes.stuffing = stampBytes;
    }
  }
  // An odd payload would split a 16-bit sample and break the byte swap, so the last byte waits for
  // the next pack and stuffing takes its place: 2013 becomes 2012. A payload of 1 is kept, since 0
  // would never drain the queue.
  if (streamType_ == kStreamTypeLpcm && payload % 2 != 0 && payload > 1) {
    --payload;
    ++pes.stuffing;
  }
  pes.packetLength = static_cast<std::uint16_t>(pesLength);
  layout.payload = payload;
  // From pointer 0 a payload of 2012 bytes begins 7 frames of 320, and the next one starts 2240 -
  // 2012 = 228 bytes into the following payload.
  if (streamType_ == kStreamTypeLpcm) layout.frames = LpcmFrameStarts(framePointer_, payload);
  if (streamType_ == kStreamTypeAc3) layout.frames = Ac3FrameStarts(framePointer_, chunk.data, payload, available);
  return UMC_OK;
}

std::uint32_t MPEG2PSChunkWriter::WritePrivateHeader(const PackLayout& layout, std::uint8_t* out) const {
  const FrameStarts& frames = layout.frames;
  out[0] = subStreamId_;
  if (streamType_ == kStreamTypeLpcm) {
    WriteLpcmFields(frames, lpcmFrameNumber_, out + 1);
    return kLpcmHeaderSize;
  }
  out[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(frames.count, 31));
  // The pointer counts from its own last byte, so the payload's first byte
  // is at 1; 0 when no frame begins here.
  const std::uint32_t pointer = frames.count == 0 ? 0 : frames.first + 1;
  out[2] = static_cast<std::uint8_t>(pointer >> 8);
  out[3] = static_cast<std::uint8_t>(pointer);
  return kAc3HeaderSize;
}

Status MPEG2PSChunkWriter::WriteChunk() {
  if (dataWriter_ == nullptr || !pack_) return UMC_ERR_NOT_INITIALIZED;
  MPEG2SampleDescriptor first;
  // An empty queue means the end for a finished track, but a wait for more data otherwise.
  if (!buffer_.FirstSample(first)) return buffer_.EndOfStream() ? UMC_ERR_END_OF_STREAM : UMC_ERR_NOT_ENOUGH_DATA;
  PackLayout layout;
  if (const Status status = PrepareChunk(layout); status != UMC_OK) return status;
  std::uint8_t* out = pack_.get();
  std::uint32_t at = 0;
  if (packHeader_) at += WritePackHeader(chunkTime_, muxRate_, out);
  if (systemHeaderDue_) at += WriteSystemHeader(systemHeader_, out + at);
  at += WritePesHeader(layout.pes, out + at);
  if (privateHeaderSize_ > 0) at += WritePrivateHeader(layout, out + at);
  if (streamType_ == kStreamTypeLpcm)
    CopyLpcmSwapped(layout.chunk.data, layout.payload, out + at);
  else
    std::memcpy(out + at, layout.chunk.data, layout.payload);
  at += layout.payload;
  if (layout.padding > 0) {
    WritePaddingPacket(layout.padding, out + at);
    at += layout.padding;
  }
  // A failure returns before the steps below, so the payload is not consumed and the system header
  // stays due.
  if (const Status status = PutBytes(out, at); status != UMC_OK) return status;

  systemHeaderDue_ = false;
  framePointer_ = layout.frames.next;
  lpcmFrameNumber_ = NextLpcmFrameNumber(lpcmFrameNumber_, layout.frames);
  // Just the payload leaves the queue; look-ahead bytes and a held-back odd byte open the next
  // pack.
  return Consume(layout.payload);
}

}  // namespace UMC
