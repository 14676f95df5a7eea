/*
 * Guards a C-style interface around MpegInReader: each function checks the instance, and where
 * needed the stream and the caller's pointers, before it passes the call on. Picture and property
 * calls fail with kMpegInFailed, while the sample calls fail with -1 because their result is a
 * count. Pictures have no destination argument; they need the frame description to be set in the
 * information record first.
 */
#include "platform/codecsdk/MpegInput.h"

#include <new>

#include "platform/codecsdk/engine/MpegInputReader.h"

namespace platform::codecsdk {

// Holds the reader by value, so deleting the instance also destroys the reader. The callbacks go
// to the reader at construction.
struct MpegInInstance {
  explicit MpegInInstance(const McCallbacks* callbacks) : reader(callbacks) {}

  MpegInReader reader;
};

MpegInInstance* mpegInCreate(const McCallbacks* callbacks, std::int32_t) {
  return new (std::nothrow) MpegInInstance(callbacks);
}

MpegInInfo* mpegInInfo(MpegInInstance* instance) { return instance ? &instance->reader.Info() : nullptr; }

int mpegInOpenW(MpegInInstance* instance, const wchar_t* path) {
  // An instance that is already open is refused, so a caller closes it before opening another
  // path.
  if (!instance || !path || instance->reader.IsOpen()) return kMpegInFailed;
  return instance->reader.Open(path);
}

void mpegInClose(MpegInInstance* instance) {
  // Ends the file but keeps the instance, which mpegInFree deletes.
  if (instance) instance->reader.Close();
}

void mpegInFree(MpegInInstance* instance) { delete instance; }

int mpegInSeekFrame(MpegInInstance* instance, std::int32_t frame) {
  // Checked at each call, since the caller reaches the record through mpegInInfo and may change
  // the frame description between pictures.
  if (!instance || !instance->reader.HasVideo() || !instance->reader.Info().frameDescription) return kMpegInFailed;
  return instance->reader.SeekFrame(frame);
}

int mpegInGetNextFrame(MpegInInstance* instance) {
  if (!instance || !instance->reader.HasVideo() || !instance->reader.Info().frameDescription) return kMpegInFailed;
  return instance->reader.NextFrame();
}

std::int32_t mpegInSeekSample64(MpegInInstance* instance, std::uint8_t* destination, std::int64_t position,
                                std::uint32_t count) {
  if (!instance || !instance->reader.HasAudio()) return -1;
  if (!destination && position == 0 && count == 0) return 0;
  if (!destination || position < 0) return -1;
  return instance->reader.SeekSample(destination, position, count);
}

std::int32_t mpegInGetNextSample(MpegInInstance* instance, std::uint8_t* destination, std::uint32_t count) {
  // Unlike mpegInSeekSample64, this call accepts no null destination at all.
  if (!instance || !instance->reader.HasAudio() || !destination) return -1;
  return instance->reader.NextSample(destination, count);
}

int mpegInVideoColour(MpegInInstance* instance, ImportColourInfo& colour) {
  return instance ? instance->reader.VideoColour(colour) : kMpegInFailed;
}

int mpegInGetStartTimecode(MpegInInstance* instance, ImportTimecode& timecode) {
  return instance ? instance->reader.StartTimecode(timecode) : kMpegInFailed;
}

void mpegInSleepFiles(MpegInInstance* instance) {
  if (instance) instance->reader.Sleep();
}

// The streams open their inputs again at their next read.
void mpegInWakeFiles(MpegInInstance*) {}

}  // namespace platform::codecsdk
