#pragma once
// What the muxer instance tests share: the stream records, a status
// recorder, generated streams written to files, putting units with 90 kHz
// times, and ffprobe's packet counts.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "TransportStreamUnits.h"
#include "ZemMuxer.h"
#include "ZemMuxer/instance/CZemMuxerImpl.h"

struct StatusRecorder {
  static int Callback(void* context, std::int32_t status, std::uint64_t value);
  std::vector<std::int32_t> Statuses();
  std::vector<std::wstring> Texts();
  std::vector<std::pair<std::int32_t, std::uint64_t>> Values();

  std::mutex lock;
  std::vector<std::pair<std::int32_t, std::uint64_t>> values;
  std::vector<std::wstring> texts;
  bool completed = false;
  std::atomic<int> afterCompleted{0};
};

tagZemSystemStreamInfo SystemInfo(const std::wstring& path, std::uint32_t flags, StatusRecorder* recorder);
tagZemVideoStreamInfo VideoInfo();
tagZemAudioStreamInfo AudioInfo();

// A transport stream made by ffmpeg in a folder that lives as long as the
// program, and its units; kind: "bframes", "plain" (no B frames).
struct GeneratedStream {
  std::string path;
  std::vector<StreamUnit> units;
};
const GeneratedStream& Generated(const std::string& kind);

// Puts the unit (video frame type 0, audio 8, as the engines send them),
// retrying a full queue; the put's last answer.
HRESULT PutUnit(CZemMuxerImpl& muxer, const StreamUnit& unit);

// ffprobe's packet count of the first stream of a kind ("v" or "a"); -1
// when the file cannot be read.
int PacketCount(const std::filesystem::path& path, const char* stream);
// The decoded video's frame checksums by ffmpeg's framemd5.
std::vector<std::string> VideoChecksums(const std::filesystem::path& path);
std::size_t CountOf(const std::vector<StreamUnit>& units, UnitTrack track);
