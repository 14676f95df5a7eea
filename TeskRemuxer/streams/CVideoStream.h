#pragma once
// The video stream of a remux run: collects each access unit, checks it
// against the demuxer's chunk and sample records, drops everything before
// the first random-access chunk, moves valid times onto the output time
// line and hands the unit to the multiplexer. AV1 units are taken whatever
// their records say, since the demuxer's counts do not cover them.

#include <functional>
#include <memory>
#include <vector>

#include "TeskRemuxer/streams/CEsStream.h"
#include "TeskRemuxer/streams/DemuxRecords.h"

class CVideoStream : public CEsStream {
 public:
  explicit CVideoStream(ITeskLogger* logger);

  // Fails with the multiplexer's answer when it refuses the stream.
  [[nodiscard]] HRESULT Init(INT mediaType, const RemuxVideoInfo* info, ITeskRemuxMultiplexer* multiplexer);

  std::uint32_t AuxInfoCallback(std::uint32_t offset, std::uint32_t identifier, const void* record,
                                std::uint32_t size) override;

  // Before the next random-access unit with a valid time is delivered,
  // split(key time) runs once: the output's next part begins on it. A
  // failure of split becomes the error status and the unit is not
  // delivered.
  using SplitAtKey = std::function<HRESULT(std::int64_t keyTime)>;
  void RequestSplit(SplitAtKey split) { split_ = std::move(split); }
  bool SplitRequested() const { return static_cast<bool>(split_); }

  // A picture shown from the cut time on is held back rather than dropped
  // and written, with the others held, when a picture shown before the cut
  // follows it in decode order, which may refer to it.
  void KeepReferencesPastCut() { keepsReferences_ = true; }

  [[nodiscard]] virtual HRESULT DeliverSample(const SAMPLE_INFO& sample, const BYTE* data, UINT length,
                                              UINT chunkFlags);

 protected:
  // The rebasing delivery every video stream ends in.
  [[nodiscard]] HRESULT DeliverRebased(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags);

 private:
  bool RecordFits(std::uint32_t size, std::uint32_t expectedSize, std::uint32_t count) const;
  [[nodiscard]] HRESULT Write(SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags);

  struct HeldPicture {
    SAMPLE_INFO sample;
    std::vector<BYTE> data;
    UINT chunkFlags;
  };

  std::unique_ptr<SAMPLE_INFO> pendingSample_;
  std::unique_ptr<DMUX_CHUNK_INFO> pendingChunk_;
  bool started_ = false;
  SplitAtKey split_;
  bool keepsReferences_ = false;
  std::vector<HeldPicture> held_;
};
