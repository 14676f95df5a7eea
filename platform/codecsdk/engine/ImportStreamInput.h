#pragma once
// Where an import stream reads its packets: a demuxer context of its own,
// or, in an MP4, the one its file's streams share (ImportSharedInput),
// since every open of an MP4 reads its sample index, which a fragmented
// file spreads over the whole file. A stream's first read on an input is a
// ReadTo.

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <memory>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/ImportPacketTable.h"
#include "platform/codecsdk/engine/ImportSharedInput.h"

namespace platform::codecsdk {

class ImportStreamInput {
 public:
  // stream's packets are listed in table, which must outlive the input.
  ImportStreamInput(std::unique_ptr<ExternalIoInput> own, int stream, AVRational timeBase,
                    const ImportPacketTable& table);
  ImportStreamInput(std::shared_ptr<ImportSharedInput> shared, int stream, AVRational timeBase,
                    const ImportPacketTable& table);
  ~ImportStreamInput();
  ImportStreamInput(const ImportStreamInput&) = delete;
  ImportStreamInput& operator=(const ImportStreamInput&) = delete;

  AVFormatContext* Format() const { return shared_ ? shared_->Format() : own_->Format(); }
  // ReadToPacket on the input.
  [[nodiscard]] bool ReadTo(std::int32_t start, bool fromStart, AVPacket* packet);
  // The stream's next packet (ReadStreamPacket), which the reads since the
  // last ReadTo make the table's packet `next`; on a shared input, as its
  // ReadNext.
  int ReadNext(std::int32_t next, AVPacket* packet);

 private:
  std::unique_ptr<ExternalIoInput> own_;
  std::shared_ptr<ImportSharedInput> shared_;
  const int stream_;
  const AVRational timeBase_;
  const ImportPacketTable& table_;
};

}  // namespace platform::codecsdk
