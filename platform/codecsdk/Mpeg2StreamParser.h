#pragma once
// One stream of an MPEG-2 program or transport stream read on its own, as
// the SDK's stream parsers read it: its packets in decode order with their
// presentation times, and a move to where decoding resumes for a target
// time. Made by Mpeg2Demux, whose index (when it built one) it shares.
// Time stamps are in 27 MHz ticks. One thread at a time.

extern "C" {
#include <libavformat/avio.h>
}

#include <cstdint>
#include <memory>

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/codecsdk/records/Mpeg2SampleRecords.h"

namespace platform::codecsdk {

class ImportPacketTable;
class Mpeg2StreamReader;

class Mpeg2StreamParser {
 public:
  // keep: the stream's FFmpeg id (PID or stream id); index: the demuxer's
  // packets of it, or null without index mode. hdmvHeader: each packet
  // begins with the 4-byte header of HDMV LPCM, which is dropped.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, int keep,
                                    std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<Mpeg2StreamParser>& out);
  ~Mpeg2StreamParser();
  Mpeg2StreamParser(const Mpeg2StreamParser&) = delete;
  Mpeg2StreamParser& operator=(const Mpeg2StreamParser&) = delete;

  // S_OK with the next packet; S_FALSE after the last; a read failure.
  // After a sleep the stream reads from its start until it is sought.
  [[nodiscard]] HRESULT ReadSample(Mpeg2Sample& sample);
  // Moves to where decoding resumes for target and gives that packet's
  // presentation time. Video: the key picture that the picture shown at
  // target can be decoded from (one shown at or before it); audio: the last
  // packet that starts at or before it. E_FAIL when there is none.
  [[nodiscard]] HRESULT Seek(std::int64_t target, bool video, std::int64_t* reference);
  // The presentation time a video seek to target would give, without
  // moving: S_OK from the index; S_FALSE without one (only a seek finds
  // it); E_FAIL when there is none.
  [[nodiscard]] HRESULT KeyTime(std::int64_t target, std::int64_t* reference) const;
  // From the index, the presentation time of the last picture shown at or
  // before target (the first picture for a target before it): S_OK; S_FALSE
  // without an index; E_FAIL when the stream has no picture.
  [[nodiscard]] HRESULT ShownTime(std::int64_t target, std::int64_t* shown) const;
  // From the index, how many pictures are shown from `from` up to before
  // `to`: S_OK; S_FALSE without an index.
  [[nodiscard]] HRESULT CountShown(std::int64_t from, std::int64_t to, std::int64_t* count) const;
  // Lets go of the file; the next read or seek opens it again.
  void Sleep();
  // The external I/O handle the parser reads through; null while asleep.
  void* ReadHandle() const;
  // Lets this parser take its packets from the leader's reading of the
  // same file wherever they follow on from its own, so the file is read
  // once for both. It gives the same packets as reading on its own, and
  // falls back to its own input when the leader's reading drifts away
  // (a seek, a sleep, a long stretch without this stream's packets).
  // Both need the demuxer's index; E_INVALIDARG otherwise or when either
  // already shares. The pair unlinks itself when either goes; both are
  // then used on one thread.
  [[nodiscard]] HRESULT Follow(Mpeg2StreamParser& leader);

 private:
  explicit Mpeg2StreamParser(std::unique_ptr<Mpeg2StreamReader> reader);

  std::unique_ptr<Mpeg2StreamReader> reader_;
};

}  // namespace platform::codecsdk
