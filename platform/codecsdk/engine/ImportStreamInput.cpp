#include "platform/codecsdk/engine/ImportStreamInput.h"

#include <mutex>

namespace platform::codecsdk {

ImportStreamInput::ImportStreamInput(std::unique_ptr<ExternalIoInput> own, int stream, AVRational timeBase,
                                     const ImportPacketTable& table)
    : own_(std::move(own)), stream_(stream), timeBase_(timeBase), table_(table) {}

ImportStreamInput::ImportStreamInput(std::shared_ptr<Mp4SharedInput> shared, int stream, AVRational timeBase,
                                     const ImportPacketTable& table)
    : shared_(std::move(shared)), stream_(stream), timeBase_(timeBase), table_(table) {}

bool ImportStreamInput::ReadTo(std::int32_t start, bool fromStart, AVPacket* packet) {
  if (!shared_) return ReadToPacket(own_->Format(), stream_, timeBase_, table_, start, fromStart, packet);
  const std::lock_guard hold(shared_->Lock());
  shared_->TakeTurn(this, stream_);
  return ReadToPacket(shared_->Format(), stream_, timeBase_, table_, start, fromStart, packet);
}

int ImportStreamInput::ReadNext(std::int32_t next, AVPacket* packet) {
  if (!shared_) return ReadStreamPacket(own_->Format(), stream_, packet);
  const std::lock_guard hold(shared_->Lock());
  if (!shared_->TakeTurn(this, stream_)) return ReadStreamPacket(shared_->Format(), stream_, packet);
  if (next >= table_.Count()) return AVERROR_EOF;
  return ReturnToPacket(shared_->Format(), stream_, timeBase_, table_, next, packet) ? 0 : AVERROR_INVALIDDATA;
}

}  // namespace platform::codecsdk
