#pragma once
// One stream of an MPEG-2 program or transport stream read on its own, as
// the SDK's stream parsers read it: its packets in decode order with their
// presentation times, and a move to where decoding resumes for a target
// time. Made by Mpeg2Demux, whose index (when it built one) it shares.
// Time stamps are in 27 MHz ticks. One thread at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecsdk/ExternalIoInput.h"

namespace platform::codecsdk {

class ImportPacketTable;

struct Mpeg2Sample {
  const std::uint8_t* data;  // valid until the next read or seek
  std::uint32_t size;
  std::int64_t presentationTime;  // -1 when the stream gives none
  bool key;
  // Where in the file the packet begins: the byte offset of the transport
  // packet (its sync byte) or pack that holds its start; -1 unknown.
  std::int64_t position;
};

class Mpeg2StreamParser {
 public:
  // keep: the stream's FFmpeg id (PID or stream id); index: the demuxer's
  // packets of it, or null without index mode. hdmvHeader: each packet
  // begins with the 4-byte header of HDMV LPCM, which is dropped.
  static HRESULT Open(const ExternalIo& io, const wchar_t* path, int keep,
                      std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader, AVIOInterruptCB interrupt,
                      ReadFailureCB readFailure, std::unique_ptr<Mpeg2StreamParser>& out);
  ~Mpeg2StreamParser();
  Mpeg2StreamParser(const Mpeg2StreamParser&) = delete;
  Mpeg2StreamParser& operator=(const Mpeg2StreamParser&) = delete;

  // S_OK with the next packet; S_FALSE after the last; a read failure.
  // After a sleep the stream reads from its start until it is sought.
  HRESULT ReadSample(Mpeg2Sample& sample);
  // Moves to where decoding resumes for target and gives that packet's
  // presentation time. Video: the key picture that the picture shown at
  // target can be decoded from (one shown at or before it); audio: the last
  // packet that starts at or before it. E_FAIL when there is none.
  HRESULT Seek(std::int64_t target, bool video, std::int64_t* reference);
  // The presentation time a video seek to target would give, without
  // moving: S_OK from the index; S_FALSE without one (only a seek finds
  // it); E_FAIL when there is none.
  HRESULT KeyTime(std::int64_t target, std::int64_t* reference) const;
  // Lets go of the file; the next read or seek opens it again.
  void Sleep();
  // The external I/O handle the parser reads through; null while asleep.
  void* ReadHandle() const;

 private:
  struct Source {
    const ExternalIo& io;
    std::wstring path;
    int keep;
    AVIOInterruptCB interrupt;
    ReadFailureCB readFailure;
  };

  Mpeg2StreamParser(Source source, std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader, AVPacket* packet);
  // The input over the file and the number of the kept stream in it.
  static HRESULT OpenInput(const Source& source, std::unique_ptr<ExternalIoInput>& input, int* stream);
  HRESULT EnsureInput();
  HRESULT SeekByIndex(std::int64_t target, bool video, std::int64_t* reference);
  // The index entry a seek to target starts from; -1 when there is none.
  std::int32_t IndexEntryFor(std::int64_t target, bool video) const;
  // Reads from the entry's byte position up to the entry itself; false
  // when the packets there are not the ones the index holds.
  bool ReadFromPosition(std::int32_t entry);
  HRESULT SeekByTime(std::int64_t target, bool video, std::int64_t* reference);
  std::int64_t Ticks(std::int64_t time) const;
  std::int64_t Native(std::int64_t ticks) const;

  const Source source_;
  std::unique_ptr<ExternalIoInput> input_;
  int stream_ = -1;
  const std::shared_ptr<const ImportPacketTable> index_;
  const bool hdmvHeader_;
  AVPacket* packet_;
  // The index entry of the packet read last; -1 unknown.
  std::int32_t current_ = -1;
  // The packet a seek found, handed out by the next read.
  bool pending_ = false;
};

}  // namespace platform::codecsdk
