#pragma once
// The small cache of decoded pictures a time-addressed demuxer answers
// from, in decode order, with the frames of pictures it let go kept as
// spares so that a later picture reuses one instead of a new frame. One
// thread at a time, the demuxer's.

#include <deque>
#include <memory>

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaVideoFrame.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"

class DecodedPictureCache {
 public:
  struct CACHED_VIDEO_FRAME {
    platform::ComPtr<IRovaVideoFrame> frame;
    UINT fourCC = 0;
    // The picture's time stamp in 27 MHz ticks; -1 until it is decoded.
    INT64 time = -1;
  };
  using Entry = std::shared_ptr<CACHED_VIDEO_FRAME>;

  bool Empty() const { return cache_.empty(); }
  // The picture decoded last; the cache must not be empty.
  const CACHED_VIDEO_FRAME& Newest() const { return *cache_.back(); }
  // Every picture becomes a spare.
  void Clear();
  // Every picture but the one decoded last becomes a spare.
  void KeepNewestOnly();
  // Clears the cache when a picture in it is of another FourCC.
  void KeepOnly(UINT fourCC);
  // Whether a picture lies at or after time less the tolerance.
  bool Reaches(INT64 time, INT64 tolerance) const;

  // The picture for target: one at it or within the tolerance of it, else
  // the one before it (the one on screen then) when one after it is cached
  // too. With anyNeighbour, whichever neighbour there is. Null for none.
  Entry FindCachedPicture(INT64 target, INT64 tolerance, bool anyNeighbour) const;

  // A frame in the decoder's format with fourCC for the next picture: a
  // spare one when there is one, else a new one.
  [[nodiscard]] HRESULT TakeCacheFrame(IMCLLVideoDecoder* decoder, UINT fourCC, Entry* entry);
  // Caches entry with its time stamp when the decoder answered S_OK;
  // makes it a spare otherwise, or when it carries no time stamp, and
  // answers the failure (E_FAIL for a decoder's other success).
  [[nodiscard]] HRESULT Keep(const Entry& entry, HRESULT decoded);
  // Decodes the pictures after the newest one into the cache, at most
  // limit of them, until one reaches target less the tolerance; each
  // picture before it lets the one before go.
  [[nodiscard]] HRESULT DecodeAheadIntoCache(IMCLLVideoDecoder* decoder, UINT fourCC, INT64 target, INT64 tolerance,
                                             INT limit, const CRovaLog& log);

 private:
  std::deque<Entry> cache_;
  std::deque<Entry> spare_;
};

// Copies a cached picture into destination, converted to its FourCC.
[[nodiscard]] HRESULT DeliverCachedPicture(const DecodedPictureCache::CACHED_VIDEO_FRAME& picture,
                                           IRovaVideoFrame* destination);
