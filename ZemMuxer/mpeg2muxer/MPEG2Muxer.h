#pragma once
// The multiplexer of MPEG-2 systems output: program streams of fixed-size
// packs, transport streams of 188-byte packets and of 192-byte packets
// with a real or a zero time stamp, and a plain elementary stream of the
// first track. One chunk writer per track; the track whose next byte is
// due first writes the next pack or packet at a multiplex clock 0.3 s
// behind the tracks' times; PAT and PMT (transport) or the system header
// (program) go out first and after every 4.9 s of clock, and the PCR
// track of a transport stream keeps the PCR interval under 0.1 s.

#include <cstdint>
#include <memory>
#include <vector>

#include "ZemMuxer/framework/Mutex.h"
#include "ZemMuxer/framework/Muxer.h"
#include "ZemMuxer/mpeg2muxer/StreamCodings.h"
#include "ZemMuxer/mpeg2ps/MPEG2PSChunkWriter.h"
#include "ZemMuxer/mpeg2ts/MPEG2TSChunkWriter.h"
#include "ZemMuxer/mpeg2ts/PATTableWriter.h"
#include "ZemMuxer/mpeg2ts/PMTTableWriter.h"

namespace UMC {

enum MPEG2SystemStreamType : std::int32_t {
  MPEG2_PES_STREAM = 0x1240,       // the packs of one track
  MPEG2_TTS_STREAM = 0x12C1,       // 192-byte packets with the 27 MHz time
  MPEG2_TTS_ZERO_STREAM = 0x12C2,  // 192-byte packets with a zero time
};

class MPEG2Muxer : public Muxer {
 public:
  static const char* ClassName() { return "MPEG2Muxer"; }
  bool TryCast(ClassNameFunction name) const override { return name == &ClassName || Muxer::TryCast(name); }
  bool IsKindOf(ClassNameFunction name) const override {
    return SameClassName(name, ClassName()) || Muxer::IsKindOf(name);
  }

  ~MPEG2Muxer() override;

  Status Close() override;
  // UMC_ERR_UNSUPPORTED for a coding the stream cannot carry (LPCM other
  // than 48 kHz 16-bit stereo among them); UMC_ERR_INVALID_PARAMS for more
  // streams than a PMT holds or an identifier out of its range or taken.
  // Nothing is written.
  Status Init(MuxerParams* params) override;
  Status UnlockBuffer(MediaData* data, std::int32_t track) override;
  Status PutEndOfStream(std::int32_t track) override;
  // Writes everything queued; UMC_ERR_END_OF_STREAM once all tracks ended
  // and are written.
  Status Flush() override;
  Status GetOutputTime(std::int32_t track, double& time) override;
  // The tracks written: the first alone for the elementary and PES types.
  std::int32_t TrackCount() const { return trackCount_; }

 private:
  Status Build(MuxerParams* params);
  // Every other system type: the first track as it came.
  Status BuildElementary();
  Status BuildProgramStream();
  Status BuildTransportStream();
  Status InitTransportTrack(std::size_t index, IdentifierRow& pids);
  Status InitTables();
  // Writes until a track waits for data (0), all is written
  // (UMC_ERR_END_OF_STREAM) or a write fails.
  Status WriteOut(bool flush);
  Status WriteElementary();
  Status WriteTables(double& clock);
  void Adopt(std::size_t index, std::unique_ptr<MPEG2ChunkWriter> writer);

  Mutex lock_;
  std::vector<MPEG2ChunkWriter*> writers_;          // owned by buffers_
  std::vector<MPEG2PSChunkWriter*> packWriters_;    // program streams
  std::vector<MPEG2TSChunkWriter*> packetWriters_;  // transport streams
  // The write-out loop's view of each track's head: its time and status.
  std::vector<double> headTime_;
  std::vector<Status> headStatus_;
  bool elementary_ = false;
  std::unique_ptr<PATTableWriter> pat_;
  std::unique_ptr<PMTTableWriter> pmt_;
  std::vector<std::uint32_t> streamTypes_;
  std::vector<std::uint32_t> pids_;
  std::size_t pcrTrack_ = 0;
  double totalRate_ = 0;  // bytes per second
  double lastClock_ = 0;
  double lastTables_ = -5.0;
};

}  // namespace UMC
