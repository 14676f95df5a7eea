#pragma once
// One stream of an MP4/QuickTime file read on its own, as the SDK's stream
// parsers read it: samples in decode order with their time stamps, and a
// seek to the sync sample a target time depends on. Each parser has its own
// FFmpeg input over the external I/O record, so the streams of a file keep
// independent positions. H.264 and HEVC samples are handed in Annex B form
// (start codes, parameter sets before sync samples), as the SDK's
// elementary-stream decoders take them, and AAC samples as ADTS frames
// (with the configuration's program config element when the header cannot
// name the channels).
// Parsers of the streams of one file may share its input (Mp4SharedInput).
// Time stamps are in 27 MHz ticks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
}

#include "platform/codecsdk/AvPointers.h"
#include "platform/codecsdk/ExternalIoInput.h"
#include "platform/codecsdk/Mp4SharedInput.h"

namespace platform::codecsdk {

struct Mp4Sample {
  const std::uint8_t* data;  // valid until the next read or seek
  std::uint32_t size;
  std::int64_t presentationTime;
  std::int64_t decodeTime;
  bool sync;
  std::int64_t duration;  // 0 when the file gives none
  // Decoded for the pictures after it but not shown: an edit list leaves
  // its picture out.
  bool hidden;
};

struct Mp4SeekResult {
  // The sync sample decoding starts from: the next sample read.
  std::int64_t referenceTime;
  // The latest presentation time at or before the target: the picture
  // shown at the target.
  std::int64_t targetTime;
};

class Mp4StreamParser {
 public:
  // As Mp4Demux::Open, for the stream of that index; E_INVALIDARG when the
  // file has no such stream.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<Mp4StreamParser>& out);
  // The same on the file's input that its other readers of packets take
  // turns on (Mp4Demux::Input).
  [[nodiscard]] static HRESULT Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                                    std::unique_ptr<Mp4StreamParser>& out);
  ~Mp4StreamParser();
  Mp4StreamParser(const Mp4StreamParser&) = delete;
  Mp4StreamParser& operator=(const Mp4StreamParser&) = delete;

  // S_OK with the next sample; S_FALSE after the last; a read failure.
  [[nodiscard]] HRESULT ReadSample(Mp4Sample& sample);
  // Time in seconds from the file's time zero (see Mp4TimeShift). E_FAIL
  // when no sample lies at or before it.
  [[nodiscard]] HRESULT Seek(double seconds, Mp4SeekResult& result);
  // The external I/O handle the parser reads through.
  void* ReadHandle() const { return input_->ReadHandle(); }
  // The most sample bytes a seek keeps to hand out again (64 MiB unless
  // set); a longer search reads the file twice instead.
  void LimitReplay(std::size_t bytes) { replayLimit_ = bytes; }

 private:
  Mp4StreamParser(std::shared_ptr<Mp4SharedInput> input, AVStream* stream, AVPacket* packet, std::int64_t shift);
  [[nodiscard]] HRESULT OpenAnnexBFilter();
  // The next sample in the decoder's form.
  [[nodiscard]] HRESULT ReadPacket();
  // The next sample as the file holds it: one a seek read past first.
  [[nodiscard]] HRESULT ReadStoredPacket();
  // Under the input's lock: takes the input's turn, back where this
  // parser's reads left off when another reader moved it.
  [[nodiscard]] HRESULT TakeInput();
  HRESULT ReadFilePacket();
  std::int64_t Ticks(std::int64_t time) const;
  // The packet behind an ADTS header made from the stream's configuration.
  [[nodiscard]] HRESULT FrameAacSample(Mp4Sample& sample);

  std::shared_ptr<Mp4SharedInput> input_;
  AVStream* stream_;
  AVPacket* packet_;
  std::int64_t shift_;  // Mp4TimeShift of the file
  // The samples a seek read past while looking for the target, as the file
  // holds them, handed out before the file is read on.
  std::deque<AvPacketPtr> replay_;
  // Where the input stands for this parser: just past the sample read last
  // from the file, decoded at this time; else (AV_NOPTS_VALUE) at the sync
  // sample the last seek to this decode time found (AV_NOPTS_VALUE: the
  // stream's start).
  std::int64_t lastRead_ = AV_NOPTS_VALUE;
  std::int64_t soughtSync_ = AV_NOPTS_VALUE;
  std::size_t replayLimit_ = std::size_t{64} << 20;
  AVBSFContext* annexB_ = nullptr;  // null for other codecs
  std::vector<std::uint8_t> adts_;  // the framed AAC sample
  // The program config element every frame carries when the header's
  // channel configuration is 0; empty otherwise.
  std::vector<std::uint8_t> programConfig_;
};

}  // namespace platform::codecsdk
