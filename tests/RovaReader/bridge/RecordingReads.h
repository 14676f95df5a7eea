#pragma once
// Reading recordings through the engine's export as a caller reads them, in
// every open mode, against ffmpeg's framemd5 lines: each frame index gives
// the picture of that index, whatever was read before it.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "RovaReader.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

struct ModeCase {
  const char* name;
  UINT flags;
};

inline void PrintTo(const ModeCase& mode, std::ostream* out) { *out << mode.name; }

inline constexpr ModeCase kModes[] = {
    {"default", 0},
    {"low-level", RovaOpen_LowLevelFirst},
    {"time-addressed", RovaOpen_TimeAddressed},
    {"low-level time-addressed", RovaOpen_LowLevelFirst | RovaOpen_TimeAddressed},
};
inline constexpr ModeCase kOldReaderMode = {"older reader", RovaOpen_OldSdkReaderFirst};

class EngineLibrary {
 public:
  EngineLibrary();
  platform::ComPtr<IRovaFileReader> Open(const std::string& path, UINT flags, HRESULT* result,
                                         IRovaLogger* logger = nullptr) const;

 private:
  platform::Module library_;
  decltype(&CreateRovaFileReader) create_ = nullptr;
};

struct Recording {
  std::string path;
  std::vector<std::string> hashes;
  std::vector<double> times;  // when each picture is shown, in seconds from the first
  double seconds = 0;         // of the video stream
  // When given, the picture each frame shows in every mode, instead of the
  // one counted from the times above.
  std::vector<std::size_t> pictureOfFrame;
  // A picture the file holds only part of, with nothing to tell: what a
  // decoder makes of its missing part differs from one decode to the next
  // (ffmpeg's own, with more or fewer threads), so only its read is checked.
  std::optional<std::size_t> concealedPicture;
};

// What ffmpeg and ffprobe make of the file at path: its pictures' hashes, their
// times and the video stream's duration.
Recording DescribeRecording(const std::string& path);

// Reads every frame in order and then in a shuffled order, and expects
// ffmpeg's picture for each in both passes, in each of the modes.
void ExpectEveryFrameInBothOrders(const EngineLibrary& engine, const Recording& recording,
                                  std::initializer_list<ModeCase> modes = {kModes[0], kModes[1], kModes[2], kModes[3]});

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
