#include "platform/codecsdk/engine/Mp4SharedInput.h"

namespace platform::codecsdk {

bool Mp4SharedInput::TakeTurn(const void* reader, int stream) {
  if (reader_ == reader) return false;
  AVFormatContext* format = input_->Format();
  for (unsigned i = 0; i < format->nb_streams; ++i)
    format->streams[i]->discard = i == static_cast<unsigned>(stream) ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  // The first reader finds the input where the open left it.
  const bool moved = reader_ != nullptr;
  reader_ = reader;
  return moved;
}

}  // namespace platform::codecsdk
