#pragma once
// The reader behind Mpeg2StreamReader.h: one stream of an MPEG-2 program
// or transport stream on an FFmpeg input of its own, moved by the demuxer's
// index of its packets when there is one (else by a search by time stamp),
// and following another reader's packets of the same file where they go on
// from its own. Time stamps are in 27 MHz ticks. One thread at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/records/Mpeg2SampleRecords.h"

namespace platform::codecsdk {

class ImportPacketTable;

class Mpeg2StreamReader {
 public:
  // keep: the stream's FFmpeg id (PID or stream id); index: the demuxer's
  // packets of it, or null without index mode. hdmvHeader: each packet
  // begins with the 4-byte header of HDMV LPCM, which is dropped.
  static HRESULT Open(const ExternalIo& io, const wchar_t* path, int keep,
                      std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader, AVIOInterruptCB interrupt,
                      ReadFailureCB readFailure, std::unique_ptr<Mpeg2StreamReader>& out);
  ~Mpeg2StreamReader();
  Mpeg2StreamReader(const Mpeg2StreamReader&) = delete;
  Mpeg2StreamReader& operator=(const Mpeg2StreamReader&) = delete;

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
  // From the index, the presentation time of the last picture shown at or
  // before target (the first picture for a target before it): S_OK; S_FALSE
  // without an index; E_FAIL when the stream has no picture.
  HRESULT ShownTime(std::int64_t target, std::int64_t* shown) const;
  // From the index, how many pictures are shown from `from` up to before
  // `to`: S_OK; S_FALSE without an index.
  HRESULT CountShown(std::int64_t from, std::int64_t to, std::int64_t* count) const;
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
  HRESULT Follow(Mpeg2StreamReader& leader);

 private:
  struct Source {
    const ExternalIo& io;
    std::wstring path;
    int keep;
    AVIOInterruptCB interrupt;
    ReadFailureCB readFailure;
  };

  Mpeg2StreamReader(Source source, std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader, AVPacket* packet);
  // The input over the file and the number of the kept stream in it;
  // alsoKeep (an FFmpeg id, or -1) is kept too and numbered in `also`.
  static HRESULT OpenInput(const Source& source, int alsoKeep, std::unique_ptr<ExternalIoInput>& input, int* stream,
                           int* also);
  HRESULT EnsureInput();
  // The next packet of the stream into packet_, from wherever it comes,
  // with its index entry when that is known (else -1); a negative FFmpeg
  // error at the end.
  int NextPacket(std::int32_t& entry);
  // The leader's read: its own packets, the follower's handed over.
  int ReadLeading();
  // Reads the leader's input until the follower has a packet; 1 when the
  // leader has read too far ahead of its own use to go on.
  int ReadAheadForFollower();
  void Offer(AVPacket* packet);
  // Starts following when the packets offered go on from the last one read.
  void TryJoin();
  // Stops taking the leader's packets; the own input is moved back to the
  // next packet only when it is read again.
  void LeaveFollowing();
  // Leaves packet_ holding index entry `entry` of the own input; one past
  // the last entry reads the packet after the last one. A negative FFmpeg
  // error when it cannot.
  int ResumeOwnInput(std::int32_t entry);
  void ClearOffered();
  void ClearAhead();
  void Unlink();
  HRESULT SeekByIndex(std::int64_t target, bool video, std::int64_t* reference);
  // The index entry a seek to target starts from; -1 when there is none.
  std::int32_t IndexEntryFor(std::int64_t target, bool video) const;
  // Reads from a little before the entry's byte position (that of the
  // packet before it with one, for an entry without) up to the entry
  // itself; false when the packets there are not the ones the index holds.
  bool ReadFromPosition(std::int32_t entry);
  HRESULT SeekByTime(std::int64_t target, bool video, std::int64_t* reference);
  // Reads from byte position `from` up to the packet at `position` with
  // that time and size, which packet_ then holds; false when it does not come.
  bool ReadBackTo(std::int64_t from, std::int64_t position, std::int64_t time, int size);
  // Without the index, the presentation time of the packet read last. An
  // MPEG picture that begins in the packet of the picture before carries
  // none, and the demuxer gives it its decoding time: it is shown as long
  // after that as the last picture of its kind (bidirectional or not) that
  // carried both; in a stream that reorders, a reference picture is shown
  // when the next one is decoded, and the last one after the pictures
  // decoded after it.
  std::int64_t PresentationTimeWithoutIndex();
  // The time a reordered reference picture decoded at dts is shown, from
  // the packets after it, read ahead; AV_NOPTS_VALUE when they do not tell.
  std::int64_t ReferenceShownTime(std::int64_t dts);
  // Drops the packets read ahead and the last reference picture's time.
  void ClearLookahead();
  std::int64_t Ticks(std::int64_t time) const;
  // The index's presentation times in order, made at the first use.
  const std::vector<std::int64_t>& ShownTimes() const;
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
  // The last packet read could not be found in the index.
  bool lost_ = false;
  mutable std::vector<std::int64_t> shownTimes_;
  // Without the index: how long after their decoding the last reference
  // picture and the last bidirectional one that carried both times were
  // shown.
  std::array<std::int64_t, 2> shownAfterDecoding_{};
  // Without the index: the packets read past the one handed out last, and
  // the time the last reference picture handed out is shown.
  std::deque<AVPacket*> lookahead_;
  std::int64_t referenceShown_ = AV_NOPTS_VALUE;

  // Sharing: a follower's leader, or a leader's follower.
  Mpeg2StreamReader* leader_ = nullptr;
  Mpeg2StreamReader* follower_ = nullptr;
  // Leader: the follower's stream number in the leader's input, and its
  // own packets read while reading for the follower, with their bytes.
  int followerStream_ = -1;
  std::deque<AVPacket*> ahead_;
  std::size_t aheadBytes_ = 0;
  // Follower: the leader's packets of its stream with their index entries.
  std::deque<std::pair<std::int32_t, AVPacket*>> offered_;
  std::int32_t lastOffered_ = -1;
  bool following_ = false;
  // The own input lags behind what was taken from the leader.
  bool ownStale_ = false;
};

}  // namespace platform::codecsdk
