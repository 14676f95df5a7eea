#pragma once
// The video stream of an MP4 source. The MP4 demuxer's first samples may
// come without valid times, so they are held back until five valid times
// in a row have arrived; then the held samples take their times from the
// demuxer's sample table, the source engine hands them on with
// DeliverPreserved and the stream passes the rest straight through.
//
// A sample table that does not explain the held samples fails the run:
// their times cannot be known, and writing them with made-up times or
// dropping them would spoil the output unnoticed.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "TeskRemuxer/streams/CVideoStream.h"

// One entry of the MP4 demuxer's sample table (46 bytes, times in 27 MHz
// ticks).
#pragma pack(push, 1)
struct demuxer_sample_info {
  std::int64_t timestamp;
  std::int64_t duration;
  std::uint8_t reserved16[30];
};
#pragma pack(pop)
static_assert(sizeof(demuxer_sample_info) == 46);

class CMcMp4VideoStream final : public CVideoStream {
 public:
  enum class Mode { Holding, TimesApplied, Passing };

  explicit CMcMp4VideoStream(ITeskLogger* logger);

  // Set by the source engine after it added the video stream to the demuxer.
  void SetSampleTable(const demuxer_sample_info* entries, std::size_t count);

  HRESULT DeliverSample(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags) override;
  // Hands on the oldest held sample and answers its length; 0 once none is
  // held, and the stream then passes samples through.
  UINT DeliverPreserved();

  Mode CurrentMode() const { return mode_; }
  std::size_t HeldCount() const { return held_.size(); }

 private:
  [[nodiscard]] HRESULT SampleInfoMap(const SAMPLE_INFO& current);

  Mode mode_ = Mode::Holding;
  int validInARow_ = 0;
  std::deque<std::shared_ptr<DEMUXED_BUFFER>> held_;
  std::vector<demuxer_sample_info> table_;
};
