/*
 * Interleaves the tracks' chunks into one output in the order of their times, or writes a plain
 * elementary stream. Init copies the parameters and builds the writers, each of which is both a
 * track's input buffer and its output. A finished sample, an end of stream or a flush then runs
 * WriteOut, which repeatedly picks the track with the earliest head time and lets it write at a
 * steadily rising clock. Tables, system headers and extra PCR packets are fitted in between as
 * they fall due.
 */
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"

#include <new>

namespace UMC {

namespace {

constexpr double kTablesInterval = 4.9;   // seconds of multiplex clock
constexpr double kPcrInterval = 0.09;     // under the 0.1 s the standard allows
constexpr double kTick = 1.0 / 27000000;  // one step of the 27 MHz clock

bool IsTransportStream(std::int32_t type) {
  return type == MPEG2_TRANSPORT_STREAM || type == MPEG2_TTS_STREAM || type == MPEG2_TTS_ZERO_STREAM;
}

bool IsProgramStream(std::int32_t type) { return type == MPEG2_PROGRAMM_STREAM || type == MPEG2_PES_STREAM; }

}  // namespace

MPEG2Muxer::~MPEG2Muxer() { MPEG2Muxer::Close(); }

Status MPEG2Muxer::Close() {
  // These are plain pointers to objects that buffers_ owns, so they go before the base class
  // closes.
  writers_.clear();
  headTime_.clear();
  headStatus_.clear();
  packWriters_.clear();
  packetWriters_.clear();
  elementary_ = false;
  pat_.reset();
  pmt_.reset();
  streamTypes_.clear();
  pids_.clear();
  pcrTrack_ = 0;
  totalRate_ = 0;
  lastClock_ = 0;
  // The first clock is above 0 and so more than kTablesInterval after -5.0, which makes tables or
  // a system header due with the very first chunk.
  lastTables_ = -5.0;
  return Muxer::Close();
}

Status MPEG2Muxer::Init(MuxerParams* params) {
  Close();
  const Status status = Build(params);
  // A half-built muxer would hand samples to writers that do not exist.
  if (status != UMC_OK) Close();
  return status;
}

Status MPEG2Muxer::Build(MuxerParams* params) {
  if (params == nullptr) return UMC_ERR_NULL_PTR;
  // params_ gets the derived type even when the caller passes plain MuxerParams, because WriteOut
  // casts it back; the extra fields then keep their defaults.
  auto* own = new (std::nothrow) MPEG2MuxerParams;
  if (own == nullptr) return UMC_ERR_ALLOC;
  params_.reset(own);
  if (const Status status = CopyMuxerParams(params); status != UMC_OK) return status;
  if (params->IsKindOf(&MPEG2MuxerParams::ClassName)) {
    const auto* given = static_cast<const MPEG2MuxerParams*>(params);
    own->alignmentMask = given->alignmentMask;
    own->systemClockDelay = given->systemClockDelay;
    own->packSize = given->packSize;
    own->programNumber = given->programNumber;
    own->pmtPid = given->pmtPid;
    own->transportStreamId = given->transportStreamId;
  }
  if (trackCount_ == 0) return UMC_ERR_INVALID_PARAMS;
  if (own->dataWriter == nullptr) return UMC_ERR_NULL_PTR;
  try {
    writers_.assign(static_cast<std::size_t>(trackCount_), nullptr);
    headTime_.assign(writers_.size(), 0.0);
    headStatus_.assign(writers_.size(), UMC_OK);
  } catch (const std::bad_alloc&) {
    return UMC_ERR_ALLOC;
  }
  const Status built = IsTransportStream(own->systemType) ? BuildTransportStream()
                       : IsProgramStream(own->systemType) ? BuildProgramStream()
                                                          : BuildElementary();
  if (built != UMC_OK) return built;
  return lock_.Init() == UMC_OK ? UMC_OK : UMC_ERR_ALLOC;
}

// buffers_ takes ownership, while writers_ keeps the same object under its derived type; the
// pointer must be read before the move.
void MPEG2Muxer::Adopt(std::size_t index, std::unique_ptr<MPEG2ChunkWriter> writer) {
  writers_[index] = writer.get();
  buffers_[index] = std::move(writer);
}

Status MPEG2Muxer::UnlockBuffer(MediaData* data, std::int32_t track) {
  if (const Status status = Muxer::UnlockBuffer(data, track); status != UMC_OK) return status;
  const Status status = WriteOut(false);
  // Running out of data here only means that some track has to deliver more first, which is no
  // error for the caller.
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::PutEndOfStream(std::int32_t track) {
  if (const Status status = Muxer::PutEndOfStream(track); status != UMC_OK) return status;
  const Status status = WriteOut(false);
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::Flush() {
  // Passing true skips tracks that have nothing queued, so they no longer hold back what the
  // others have.
  const Status status = WriteOut(true);
  return status == UMC_ERR_NOT_ENOUGH_DATA ? UMC_OK : status;
}

Status MPEG2Muxer::GetOutputTime(std::int32_t track, double& time) {
  if (track < 0 || static_cast<std::size_t>(track) >= writers_.size() ||
      writers_[static_cast<std::size_t>(track)] == nullptr)
    return UMC_ERR_INVALID_PARAMS;
  return writers_[static_cast<std::size_t>(track)]->GetOutputTime(time);
}

// Each table takes a clock step of its own, and the advanced clock goes back to the caller so that
// the chunk written next comes later still.
Status MPEG2Muxer::WriteTables(double& clock) {
  pat_->SetChunkTime(clock);
  if (const Status status = pat_->WriteChunk(); status != UMC_OK) return status;
  clock += kTick;
  pmt_->SetChunkTime(clock);
  if (const Status status = pmt_->WriteChunk(); status != UMC_OK) return status;
  clock += kTick;
  lastTables_ = clock;
  return UMC_OK;
}

// Writes only the first track, until its writer answers something other than UMC_OK; waiting for
// data and the end of the stream are also reported this way.
Status MPEG2Muxer::WriteElementary() {
  for (;;) {
    if (const Status status = writers_.front()->WriteChunk(); status != UMC_OK) return status;
  }
}

Status MPEG2Muxer::WriteOut(bool flush) {
  // Build sets up the lock last and a failed Init empties writers_, so this test has to come
  // before the lock is taken.
  if (writers_.empty()) return UMC_ERR_NOT_INITIALIZED;
  ScopedMutexLock hold(lock_);
  if (elementary_) return WriteElementary();
  const double delay = static_cast<const MPEG2MuxerParams&>(*params_).systemClockDelay;
  // Each track's head time; then only the track that wrote moves, and its
  // writer tells where with the chunk's own consumption.
  for (std::size_t index = 0; index < writers_.size(); ++index) {
    headStatus_[index] = writers_[index]->GetOutputTime(headTime_[index]);
  }
  for (;;) {
    std::size_t winner = writers_.size();
    for (std::size_t index = 0; index < writers_.size(); ++index) {
      const Status status = headStatus_[index];
      // A waiting track might still deliver the earliest time, so nothing more is written until it
      // does; an ended track is merely skipped.
      if (status == UMC_ERR_NOT_ENOUGH_DATA && !flush) return UMC_ERR_NOT_ENOUGH_DATA;
      if (status != UMC_OK) continue;
      // On equal times the track with the lower index goes first.
      if (winner == writers_.size() || headTime_[index] < headTime_[winner]) winner = index;
    }
    if (winner == writers_.size()) return UMC_ERR_END_OF_STREAM;
    double clock = headTime_[winner] - delay;
    // The clock must rise strictly. With a delay of 0.5, a head at 10.0 s is written at 9.5, but
    // if lastClock_ is already 9.5 it moves one tick beyond.
    if (clock <= lastClock_) clock = lastClock_ + kTick;
    if (clock - lastTables_ > kTablesInterval) {
      if (packetWriters_.empty()) {
        // Without packet writers there are no tables; the same interval then sets when the
        // winner's system header is due.
        packWriters_[winner]->SetSystemHeaderDue();
        lastTables_ = clock;
      } else if (const Status status = WriteTables(clock); status != UMC_OK) {
        return status;
      }
    }
    if (!packetWriters_.empty()) {
      MPEG2TSChunkWriter* pcrWriter = packetWriters_[pcrTrack_];
      // A separate PCR packet is needed only while other tracks are writing: with the last PCR at
      // 3.00, a clock of 3.10 exceeds the 0.09 limit. A negative LastPcr gives no time to measure
      // from, so none is written then.
      if (pcrTrack_ != winner && pcrWriter->LastPcr() >= 0 && clock - pcrWriter->LastPcr() > kPcrInterval) {
        pcrWriter->SetChunkTime(clock);
        if (const Status status = pcrWriter->WritePcrPacket(); status != UMC_OK) return status;
        clock += kTick;
      }
    }
    MPEG2ChunkWriter* writer = writers_[winner];
    writer->SetChunkTime(clock);
    writer->SetMuxRate(totalRate_);
    if (const Status status = writer->WriteChunk(); status != UMC_OK) return status;
    // Stored with the ticks spent on tables and PCR packets included, so the next chunk starts
    // after them.
    lastClock_ = clock;
    headStatus_[winner] = writer->HeadAfterLastChunk(headTime_[winner]);
  }
}

}  // namespace UMC
