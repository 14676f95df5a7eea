#pragma once
// Where an import stream reads its packets: a demuxer context of its own,
// or, in an MP4, the one its file's streams take turns on (Mp4SharedInput),
// since every open of an MP4 reads its sample index, which a fragmented
// file spreads over the whole file. A stream whose turn follows another's
// moves the input back to the packet its own reads left off at. A stream's
// first read on an input is a ReadTo.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/ImportPacketTable.h"
#include "platform/codecsdk/engine/Mp4SharedInput.h"

namespace platform::codecsdk {

class ImportStreamInput {
 public:
  // stream's packets are listed in table, which must outlive the input.
  ImportStreamInput(std::unique_ptr<ExternalIoInput> own, int stream, AVRational timeBase,
                    const ImportPacketTable& table);
  ImportStreamInput(std::shared_ptr<Mp4SharedInput> shared, int stream, AVRational timeBase,
                    const ImportPacketTable& table);
  ImportStreamInput(const ImportStreamInput&) = delete;
  ImportStreamInput& operator=(const ImportStreamInput&) = delete;

  AVFormatContext* Format() const { return shared_ ? shared_->Format() : own_->Format(); }
  // ReadToPacket on the input.
  [[nodiscard]] bool ReadTo(std::int32_t start, bool fromStart, AVPacket* packet);
  // The stream's next packet (ReadStreamPacket), which the reads since the
  // last ReadTo make the table's packet `next`. Where another stream moved
  // the input, AVERROR_EOF past the table's last packet and
  // AVERROR_INVALIDDATA when `next` cannot be found again.
  int ReadNext(std::int32_t next, AVPacket* packet);

 private:
  std::unique_ptr<ExternalIoInput> own_;
  std::shared_ptr<Mp4SharedInput> shared_;
  const int stream_;
  const AVRational timeBase_;
  const ImportPacketTable& table_;
};

}  // namespace platform::codecsdk
