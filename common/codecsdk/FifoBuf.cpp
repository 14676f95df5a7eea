/*
 * Implements both sides of an in-memory byte queue as callbacks over one shared ring. The write
 * side copies bytes in or hands out a region that counts only once it is confirmed; the read side
 * hands out one contiguous run, which stays queued until its own confirm. Both sides find the same
 * positions through the record's implementation pointer. Nothing is locked, and a write request
 * can move rd just as a read does, so calls on the two sides must not overlap in time.
 */
#include "common/codecsdk/FifoBuf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using platform::codecsdk::BufferStream;

namespace {

FifoBuf& Fifo(BufferStream* stream) { return *static_cast<FifoBuf*>(stream->implementation); }
FifoRing& Ring(BufferStream* stream) { return *Fifo(stream).ring; }

// With the unread bytes in one piece, the room is what lies up to hi plus the ring start up to one
// byte before rd. For lo 3, hi 11, rd 6 and wr 9 that is 2 + 2 = 4. While rd lies inside the
// margin, only the part up to hi counts.
std::uint32_t FifoBufFreeBytes(BufferStream* stream) {
  const FifoRing& r = Ring(stream);
  if (r.wr < r.rd) return r.rd - r.wr - 1;
  // Writing never lets wr catch up with rd from behind, so that rd == wr
  // always means empty.
  return (r.hi - r.wr) + (r.rd > r.lo ? r.rd - r.lo - 1 : 0);
}

// An empty ring starts again at its beginning: a FIFO that is drained at
// every unit then keeps writing into the same warm pages instead of walking
// through the whole ring, touching fresh memory all the way.
void RewindIfEmpty(FifoRing& r) {
  if (r.rd == r.wr) r.rd = r.wr = r.lo;
}

std::uint8_t* FifoBufRequestWrite(BufferStream* stream, std::uint32_t bytes) {
  FifoRing& r = Ring(stream);
  RewindIfEmpty(r);
  if (r.wr >= r.rd) {
    if (r.hi - r.wr >= bytes) {
      r.pending = r.wr;
      return r.storage + r.pending;
    }
    // Across the ring end: the caller writes into the margin and on into
    // the ring start; the confirm moves the margin part to the tail.
    const std::uint32_t tail = r.hi - r.wr;
    // The margin is free to lend here: with rd inside it the free count would equal the tail,
    // which has just proved too small. With lo 3, hi 11, rd 8 and wr 9, a request for 4 bytes has
    // a tail of 2 and starts at pending 1.
    if (tail < r.lo && bytes <= FifoBufFreeBytes(stream)) {
      r.pending = r.lo - tail;
      return r.storage + r.pending;
    }
  } else if (bytes < r.rd - r.wr) {
    r.pending = r.wr;
    return r.storage + r.pending;
  }
  r.pending = 0;
  return nullptr;
}

std::uint32_t FifoBufConfirmWrite(BufferStream* stream, std::uint32_t bytes) {
  FifoRing& r = Ring(stream);
  if (r.pending == r.wr) {
    r.wr += bytes;
  } else if (r.pending + bytes < r.lo) {
    // The confirmed bytes end before lo, so they do not fill the tail and wr stays below hi.
    std::memcpy(r.storage + r.wr, r.storage + r.pending, bytes);
    r.wr += bytes;
  } else {
    // The bytes from lo on are already in place, so only the margin part is copied. Confirming 4
    // bytes from pending 1 with lo 3 and wr 9 copies 2 bytes to position 9 and sets wr to 5.
    std::memcpy(r.storage + r.wr, r.storage + r.pending, r.lo - r.pending);
    r.wr = r.pending + bytes;
  }
  return bytes;
}

std::uint32_t FifoBufCopyIn(BufferStream* stream, std::uint8_t* data, std::uint32_t bytes) {
  FifoRing& r = Ring(stream);
  RewindIfEmpty(r);
  // Takes what fits and answers that count, so the caller must look for a short copy.
  const std::uint32_t count = std::min(bytes, FifoBufFreeBytes(stream));
  if (r.wr >= r.rd && count > r.hi - r.wr) {
    const std::uint32_t tail = r.hi - r.wr;
    std::memcpy(r.storage + r.wr, data, tail);
    std::memcpy(r.storage + r.lo, data + tail, count - tail);
    r.wr = r.lo + count - tail;
  } else {
    std::memcpy(r.storage + r.wr, data, count);
    r.wr += count;
  }
  return count;
}

std::uint32_t FifoBufChunkSize(BufferStream* stream) { return Ring(stream).lo; }

std::uint32_t FifoBufForwardAuxInfo(BufferStream* stream, std::uint32_t offset, std::uint32_t identifier, void* data,
                                    std::uint32_t size) {
  // Calls whatever function the read record holds at that moment, at first the one that answers 0.
  BufferStream* read = &Fifo(stream).read;
  return read->auxInfo(read, offset, identifier, data, size);
}

std::uint32_t FifoBufIgnoreAuxInfo(BufferStream*, std::uint32_t, std::uint32_t, void*, std::uint32_t) { return 0; }

void FifoBufDone(BufferStream*, int) {}

std::uint32_t FifoBufAvailableBytes(BufferStream* stream) {
  const FifoRing& r = Ring(stream);
  return r.wr < r.rd ? (r.hi - r.rd) + (r.wr - r.lo) : r.wr - r.rd;
}

std::uint8_t* FifoBufRequestRead(BufferStream* stream, std::uint32_t bytes) {
  FifoRing& r = Ring(stream);
  if (r.wr < r.rd) {
    const std::uint32_t tail = r.hi - r.rd;
    if (tail >= bytes) return r.storage + r.rd;
    // Such a tail does not fit the margin. It is met only by requests for more than chunk bytes,
    // as bytes exceeds tail and lo is chunk - 1.
    if (tail > r.lo) return nullptr;
    // Move the tail into the margin, in front of the bytes at the ring start.
    std::memmove(r.storage + r.lo - tail, r.storage + r.rd, tail);
    // With lo 3, hi 11, rd 9 and wr 5, the 2 tail bytes land at 1 and rd becomes 1, so the same 4
    // bytes are now one run.
    r.rd = r.lo - tail;
  }
  if (r.wr < r.rd + bytes) return nullptr;
  return r.storage + r.rd;
}

std::uint32_t FifoBufConfirmRead(BufferStream* stream, std::uint32_t bytes) {
  FifoRing& r = Ring(stream);
  if (r.wr < r.rd) {
    const std::uint32_t tail = r.hi - r.rd;
    const std::uint32_t count = std::min(bytes, tail + (r.wr - r.lo));
    // A count equal to the tail leaves rd at hi; the next larger request then moves nothing and
    // sets rd to lo.
    r.rd = count > tail ? r.lo + (count - tail) : r.rd + count;
    return count;
  }
  const std::uint32_t count = std::min(bytes, r.wr - r.rd);
  r.rd += count;
  return count;
}

// All or nothing.
std::uint32_t FifoBufCopyOut(BufferStream* stream, std::uint8_t* data, std::uint32_t bytes) {
  const std::uint8_t* run = FifoBufRequestRead(stream, bytes);
  if (!run) return 0;
  std::memcpy(data, run, bytes);
  return FifoBufConfirmRead(stream, bytes);
}

}  // namespace

FifoBuf* new_fifo_buf(std::uint32_t size, std::uint32_t chunk) {
  const std::uint32_t margin = chunk ? chunk - 1 : 0;
  const std::uint64_t allocated = std::uint64_t{size} + margin;
  // Ring positions are 32-bit, so the sum is formed in 64 bits and checked before it is narrowed.
  if (size < chunk || allocated > UINT32_MAX) return nullptr;
  std::unique_ptr<FifoBuf> fifo(new (std::nothrow) FifoBuf{});
  std::unique_ptr<FifoRing> ring(new (std::nothrow) FifoRing{});
  std::unique_ptr<std::uint8_t[]> storage(new (std::nothrow) std::uint8_t[allocated]);
  if (!fifo || !ring || !storage) return nullptr;

  *ring = FifoRing{storage.release(), allocated, 1, margin, margin, margin, static_cast<std::uint32_t>(allocated), 0};
  // Nothing can fail from here on, so ownership can pass to plain pointers.
  fifo->ring = ring.release();
  fifo->write = BufferStream{&FifoBufFreeBytes,
                             &FifoBufRequestWrite,
                             &FifoBufConfirmWrite,
                             &FifoBufCopyIn,
                             &FifoBufChunkSize,
                             &FifoBufForwardAuxInfo,
                             nullptr,
                             &FifoBufDone,
                             nullptr,
                             nullptr,
                             fifo.get()};
  fifo->read = BufferStream{&FifoBufAvailableBytes,
                            &FifoBufRequestRead,
                            &FifoBufConfirmRead,
                            &FifoBufCopyOut,
                            &FifoBufChunkSize,
                            &FifoBufIgnoreAuxInfo,
                            nullptr,
                            &FifoBufDone,
                            nullptr,
                            nullptr,
                            fifo.get()};
  return fifo.release();
}

void free_fifo_buf(FifoBuf* fifo) {
  if (!fifo) return;
  // The storage pointer lives in the ring, so it must be freed before the ring.
  delete[] fifo->ring->storage;
  delete fifo->ring;
  delete fifo;
}
