/*
 * Sends each read to the stream's own demuxer context or to the shared input, depending on whether
 * shared_ is set.
 */
#include "platform/codecsdk/engine/ImportStreamInput.h"

namespace platform::codecsdk {

ImportStreamInput::ImportStreamInput(std::unique_ptr<ExternalIoInput> own, int stream, AVRational timeBase,
                                     const ImportPacketTable& table)
    : own_(std::move(own)), stream_(stream), timeBase_(timeBase), table_(table) {}

ImportStreamInput::ImportStreamInput(std::shared_ptr<ImportSharedInput> shared, int stream, AVRational timeBase,
                                     const ImportPacketTable& table)
    : shared_(std::move(shared)), stream_(stream), timeBase_(timeBase), table_(table) {
  // This object's address is its key in the shared input until Leave.
  shared_->Join(this, stream, timeBase, table);
}

ImportStreamInput::~ImportStreamInput() {
  // Drops the packets still held for this reader and the pointer to its table, which need not
  // outlive it.
  if (shared_) shared_->Leave(this);
}

bool ImportStreamInput::ReadTo(std::int32_t start, bool fromStart, AVPacket* packet) {
  if (!shared_) return ReadToPacket(own_->Format(), stream_, timeBase_, table_, start, fromStart, packet);
  return shared_->ReadTo(this, start, fromStart, packet);
}

int ImportStreamInput::ReadNext(std::int32_t next, AVPacket* packet) {
  // The context's position alone decides the packet here; the shared input compares next with its
  // own count and seeks on a mismatch.
  if (!shared_) return ReadStreamPacket(own_->Format(), stream_, packet);
  return shared_->ReadNext(this, next, packet);
}

}  // namespace platform::codecsdk
