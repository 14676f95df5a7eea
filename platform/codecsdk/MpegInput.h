#pragma once
// The codec SDK's older MPEG-input interface of its import library: one
// video and one audio stream of a file, their properties in one large
// information record, pictures by frame index into the frame description
// the record names, and PCM by sample position. Stands in over the import
// library's engine (engine/MpegInputReader.h), which indexes the file at
// open. One thread at a time per instance.

#include <cstdint>

#include "platform/codecsdk/records/ImportRecords.h"
#include "platform/codecsdk/records/McCallbacks.h"
#include "platform/codecsdk/records/MpegInputRecords.h"

namespace platform::codecsdk {

struct MpegInInstance;

// Null when the instance cannot be made. callbacks may be null.
MpegInInstance* mpegInCreate(const McCallbacks* callbacks, std::int32_t reserved);
// The instance's information record, set before the open and read after.
MpegInInfo* mpegInInfo(MpegInInstance* instance);
// 0 on success.
int mpegInOpenW(MpegInInstance* instance, const wchar_t* path);
void mpegInClose(MpegInInstance* instance);
void mpegInFree(MpegInInstance* instance);
// Decodes picture `frame` into the record's frame description.
int mpegInSeekFrame(MpegInInstance* instance, std::int32_t frame);
int mpegInGetNextFrame(MpegInInstance* instance);
// Sample frames delivered, -1 on failure. Positions count from the audio
// stream's first sample. (instance, null, 0, 0) moves to the start.
std::int32_t mpegInSeekSample64(MpegInInstance* instance, std::uint8_t* destination, std::int64_t position,
                                std::uint32_t count);
std::int32_t mpegInGetNextSample(MpegInInstance* instance, std::uint8_t* destination, std::uint32_t count);
// 0 and what the H.264 or HEVC sequence parameters say of the colours
// (the SDK's auxiliary video records); kMpegInFailed for other video.
int mpegInVideoColour(MpegInInstance* instance, ImportColourInfo& colour);
// 0 and the start time code of a file that carries one (MXF).
int mpegInGetStartTimecode(MpegInInstance* instance, ImportTimecode& timecode);
void mpegInSleepFiles(MpegInInstance* instance);
void mpegInWakeFiles(MpegInInstance* instance);

}  // namespace platform::codecsdk
