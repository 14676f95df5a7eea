#pragma once
// The video stream of a remux run: collects each access unit, checks it
// against the demuxer's chunk and sample records, drops everything before
// the first random-access chunk, moves valid times onto the output time
// line and hands the unit to the multiplexer. AV1 units are taken whatever
// their records say, since the demuxer's counts do not cover them.

#include <memory>

#include "TeskRemuxer/streams/CEsStream.h"
#include "TeskRemuxer/streams/DemuxRecords.h"

class CVideoStream : public CEsStream {
 public:
  explicit CVideoStream(ITeskLogger* logger);

  // Fails with the multiplexer's answer when it refuses the stream.
  HRESULT Init(INT mediaType, const RemuxVideoInfo* info, ITeskRemuxMultiplexer* multiplexer);

  std::uint32_t AuxInfoCallback(std::uint32_t offset, std::uint32_t identifier, const void* record,
                                std::uint32_t size) override;

  // Output begins again at the next random-access chunk.
  void ResetForSplit() override;

  virtual HRESULT DeliverSample(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags);

 protected:
  // The rebasing delivery every video stream ends in.
  HRESULT DeliverRebased(const SAMPLE_INFO& sample, const BYTE* data, UINT length, UINT chunkFlags);

 private:
  bool RecordFits(std::uint32_t size, std::uint32_t expectedSize, std::uint32_t count) const;

  std::unique_ptr<SAMPLE_INFO> pendingSample_;
  std::unique_ptr<DMUX_CHUNK_INFO> pendingChunk_;
  bool started_ = false;
};
