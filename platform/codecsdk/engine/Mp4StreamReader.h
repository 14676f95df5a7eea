#pragma once
// The reader behind Mp4StreamParser.h: one stream of an MP4/QuickTime file
// on an FFmpeg input of its own or on the file's shared one, its samples
// turned into the decoders' forms (Annex B through libavcodec's
// mp4toannexb filters, AAC behind ADTS headers), a seek to the sync sample
// a target depends on, and the samples that seek read past kept to hand out
// again. Time stamps are in 27 MHz ticks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/bsf.h>
}

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mp4SharedInput.h"
#include "platform/codecsdk/records/Mp4SampleRecords.h"

namespace platform::codecsdk {

class Mp4StreamReader {
 public:
  // As Mp4Demux::Open, for the stream of that index; E_INVALIDARG when the
  // file has no such stream.
  static HRESULT Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream, AVIOInterruptCB interrupt,
                      ReadFailureCB readFailure, std::unique_ptr<Mp4StreamReader>& out);
  // The same on the file's input that its other readers of packets take
  // turns on (Mp4Demux::Input).
  static HRESULT Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                      std::unique_ptr<Mp4StreamReader>& out);
  ~Mp4StreamReader();
  Mp4StreamReader(const Mp4StreamReader&) = delete;
  Mp4StreamReader& operator=(const Mp4StreamReader&) = delete;

  // S_OK with the next sample; S_FALSE after the last; a read failure.
  HRESULT ReadSample(Mp4Sample& sample);
  // Time in seconds from the file's time zero (see Mp4TimeShift). E_FAIL
  // when no sample lies at or before it.
  HRESULT Seek(double seconds, Mp4SeekResult& result);
  void HandLengthPrefixed();
  // The external I/O handle the parser reads through.
  void* ReadHandle() const { return input_->ReadHandle(); }
  // The most sample bytes a seek keeps to hand out again (64 MiB unless
  // set); a longer search reads the file twice instead.
  void LimitReplay(std::size_t bytes) { replayLimit_ = bytes; }

 private:
  Mp4StreamReader(std::shared_ptr<Mp4SharedInput> input, AVStream* stream, AVPacket* packet, std::int64_t shift);
  HRESULT OpenAnnexBFilter();
  // The next sample in the decoder's form.
  HRESULT ReadPacket();
  // The next sample as the file holds it: one a seek read past first.
  HRESULT ReadStoredPacket();
  // Under the input's lock: takes the input's turn, back where this
  // parser's reads left off when another reader moved it.
  HRESULT TakeInput();
  HRESULT ReadFilePacket();
  std::int64_t Ticks(std::int64_t time) const;
  // The packet behind an ADTS header made from the stream's configuration.
  HRESULT FrameAacSample(Mp4Sample& sample);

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
  bool handsLengthPrefixed_ = false;
  // Whether the sample read last passed as the file holds it.
  bool lengthPrefixed_ = false;
  std::vector<std::uint8_t> adts_;  // the framed AAC sample
  // The program config element every frame carries when the header's
  // channel configuration is 0; empty otherwise.
  std::vector<std::uint8_t> programConfig_;
};

}  // namespace platform::codecsdk
