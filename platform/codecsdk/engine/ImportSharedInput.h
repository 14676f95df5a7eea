#pragma once
// The one FFmpeg input on an MP4 file that the file's import streams read
// their packets from (ImportStreamInput), each stream its own, on threads of
// their own. The demuxer hands out the samples of all streams in the file's
// order, so while one reader reads on, the packets of the others' streams it
// comes upon are held for them: a reader whose turn follows another's takes
// up its packets where it left off, without a seek.
//
// A seek of one reader puts the others out of step: the packets of their
// streams that the demuxer hands out from then on, whoever reads, bring each
// back once one of them is the packet it reads next (those before it pass,
// up to a bound). A reader is lost when what it is held grows past that
// bound, when its packet went by, or when a read fails; a lost reader's
// stream is not read at all until its next read seeks back to its packet.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/ImportPacketTable.h"

namespace platform::codecsdk {

class ImportSharedInput {
 public:
  // How many bytes of packets one reader may be held, and may have passed
  // over while it comes back into step, unless told: some seconds of a
  // 1080p recording.
  static constexpr std::size_t kMostHeldBytes = std::size_t{16} << 20;

  explicit ImportSharedInput(std::unique_ptr<ExternalIoInput> input, std::size_t mostHeldBytes = kMostHeldBytes)
      : input_(std::move(input)), mostHeldBytes_(mostHeldBytes) {}
  ImportSharedInput(const ImportSharedInput&) = delete;
  ImportSharedInput& operator=(const ImportSharedInput&) = delete;

  AVFormatContext* Format() const { return input_->Format(); }

  // reader reads stream `stream`, whose packets table lists (it must outlive
  // the reader's stay), from now until it leaves. Its first read is a ReadTo.
  void Join(const void* reader, int stream, AVRational timeBase, const ImportPacketTable& table);
  void Leave(const void* reader);

  // ReadToPacket for reader.
  [[nodiscard]] bool ReadTo(const void* reader, std::int32_t start, bool fromStart, AVPacket* packet);
  // The table's packet `next` for reader, which follows the one it read
  // last: 0, AVERROR_EOF at the end of its stream, another negative FFmpeg
  // error when the read fails, AVERROR_INVALIDDATA when a reader out of step
  // cannot find it again.
  int ReadNext(const void* reader, std::int32_t next, AVPacket* packet);

 private:
  enum class Step {
    // Its packets are not read until it moves the input itself.
    Lost,
    // Waits for the demuxer to hand out its packet `next`.
    Returning,
    // The demuxer's next packet of its stream is the one after those held.
    InStep,
  };
  struct Reader {
    const void* id = nullptr;
    int stream = -1;
    AVRational timeBase{0, 1};
    const ImportPacketTable* table = nullptr;
    Step step = Step::Lost;
    // The table's packet it reads next: the first one held, if any.
    std::int32_t next = -1;
    std::deque<AvPacketPtr> held;
    // In step, the bytes held; returning, the bytes passed over.
    std::size_t bytes = 0;
  };

  Reader& Find(const void* id);
  void Lose(Reader& reader);
  // Each stream is read when a reader not lost reads it.
  void ChooseStreamsRead();
  // Hands a packet read to the readers of its stream, but to `reader` only
  // when it holds nothing, which then finds it in `packet`: true. Others
  // get it to hold, and a reader returning comes back into step on it.
  bool Hand(Reader& reader, AVPacket* packet);
  // Whether a packet of its stream brings a returning reader into step.
  bool BringsBack(Reader& reader, const AVPacket& packet);
  // Holds a reference to packet for reader, or the packet itself when it is
  // the last to take it.
  void Hold(Reader& reader, AVPacket* packet, bool last);
  // Moves the input for reader with move (a seek and the reads after it),
  // which leaves it before the table's packet `next` when it succeeds.
  template <typename Move>
  bool MoveFor(Reader& reader, std::int32_t next, Move move);

  std::unique_ptr<ExternalIoInput> input_;
  const std::size_t mostHeldBytes_;
  std::mutex lock_;
  std::list<Reader> readers_;
};

}  // namespace platform::codecsdk
