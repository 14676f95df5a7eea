#pragma once
// The time-addressed Matroska/WebM demuxer: frame N is the decoded picture
// whose time stamp lies nearest the frame's time, else the picture shown at
// that time, taken from a small cache of decoded pictures in system memory.
// This keeps frame access stable on files whose time stamps are irregular.

#include <deque>

#include "RovaReader/matroska/CMFMKVDemuxerBase.h"
#include "platform/codecsdk/VideoDecoder.h"

class CMFMKVTimeDemuxer final : public CMFMKVDemuxerBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLDemuxer** out, IRovaLogger* logger);
  explicit CMFMKVTimeDemuxer(IRovaLogger* logger) : CMFMKVDemuxerBase(logger) {}

  HRESULT GetVideoFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;

 private:
  struct CachedVideoFrame {
    platform::ComPtr<IRovaVideoFrame> frame;
    INT64 time = 0;  // 27 MHz ticks
    UINT fourCC = 0;
  };
  // What one read looks for: the target time T and how near a picture must
  // lie to count as T's own, both in 27 MHz ticks.
  struct Target {
    INT64 time;
    INT64 tolerance;
    UINT64 rate;
    UINT fourCC;
  };

  void ForgetVideoPosition() override;
  // S_OK with a cached picture copied, S_FALSE when none is cached.
  [[nodiscard]] HRESULT Select(const Target& target, platform::codecsdk::McFrameDescriptor& destination,
                               INT64* reported);
  // The picture for the target among the cached ones; null when none fits.
  const CachedVideoFrame* ExactPick(const Target& target) const;
  const CachedVideoFrame* LoosePick(const Target& target) const;
  [[nodiscard]] HRESULT Refill(const Target& target);
  [[nodiscard]] HRESULT DecodeForward(const Target& target, INT limit);
  [[nodiscard]] HRESULT TakeSlot(UINT fourCC, CachedVideoFrame* slot);
  void KeepNewestOnly();

  std::deque<CachedVideoFrame> cache_;  // decode order, oldest first
  std::deque<CachedVideoFrame> free_;
};

// Copies a system-memory picture into the planes of a destination of the
// same size and FourCC, row by row where the pitches differ.
[[nodiscard]] HRESULT CopyCachedPicture(IRovaVideoFrame* source, platform::codecsdk::McFrameDescriptor& destination);
