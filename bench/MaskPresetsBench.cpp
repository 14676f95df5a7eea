// Loads and saves a "MaskPreset.xml" of 1,000 presets of 4 tracks with 20
// rectangles each through the mask preset manager (named lock, whole-file
// read, the presets built; the list rebuilt, ".tmp" and rename on save);
// beside it, in the same run, tinyxml2 itself parsing the same file and
// saving it as safely (printed to a file beside it, synced, renamed over it
// and the folder synced), the two in alternating rounds. The manager should
// take at most twice the peer's time.

#include <fcntl.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "platform/text/Path.h"

namespace {

constexpr int kPresets = 1000;
constexpr int kRectangles = 20;
constexpr int kRuns = 7;
constexpr double kMostRatio = 2.0;

MaskPresetList Presets() {
  MaskPresetList presets;
  for (int p = 0; p < kPresets; ++p) {
    auto preset = std::make_shared<MASK_PREST>();
    // The last character lies outside ASCII, so the names also exercise multi-byte text in the
    // file.
    preset->name = L"Preset " + std::to_wstring(p) + L" 顔";
    for (int track = 0; track < kMaskPresetTrackCount; ++track)
      for (int r = 0; r < kRectangles; ++r) {
        // The modulo keeps x at 1799 or less, so a right edge is at most 1919. For p = 999 and r =
        // 19, 6993 + 1729 = 8722 gives x = 1522.
        const LONG x = (p * 7 + r * 91) % 1800;
        const LONG y = (track * 13 + r * 47) % 1000;
        preset->masks[static_cast<std::size_t>(track)].push_back(RECT{x, y, x + 120, y + 80});
      }
    presets.push_back(std::move(preset));
  }
  return presets;
}

// The document printed into "<target>.tmp", synced to the disk and renamed
// over target, then the folder synced; false when a step failed.
bool SaveDurably(tinyxml2::XMLDocument& document, const std::filesystem::path& target) {
  const std::filesystem::path temporary = target.string() + ".tmp";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  tinyxml2::XMLPrinter printer(file);
  document.Print(&printer);
  bool saved = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
  saved = std::fclose(file) == 0 && saved;
  saved = saved && std::rename(temporary.c_str(), target.c_str()) == 0;
  const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  saved = folder >= 0 && ::fsync(folder) == 0 && saved;
  if (folder >= 0) ::close(folder);
  return saved;
}

std::string Note(const bench::Rounds& rounds) {
  return rounds.Ratio().median <= kMostRatio ? "ratio at most 2: met" : "ratio at most 2: MISSED";
}

}  // namespace

int main() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "MaskPresetsBench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "MaskPreset.xml";
  const std::filesystem::path peerFile = folder / "peer.xml";

  CMaskPresetManager writer(nullptr, nullptr, platform::WideFromPath(file));
  writer.ResetDocument();
  writer.Presets() = Presets();
  if (FAILED(writer.Save())) {
    std::fprintf(stderr, "the preset file could not be written\n");
    return 1;
  }

  bool failed = false;
  const bench::Rounds load = bench::Alternate(
      kRuns,
      [&] {
        CMaskPresetManager manager(nullptr, nullptr, platform::WideFromPath(file));
        const double ms = bench::TimedMs([&] { failed |= manager.Load() != S_OK; });
        failed |= manager.Presets().size() != kPresets;
        return ms;
      },
      [&] {
        tinyxml2::XMLDocument document;
        return bench::TimedMs([&] { failed |= document.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS; });
      });

  CMaskPresetManager saver(nullptr, nullptr, platform::WideFromPath(file));
  failed |= saver.Load() != S_OK;
  tinyxml2::XMLDocument peerDocument;
  failed |= peerDocument.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS;
  const bench::Rounds save = bench::Alternate(
      kRuns, [&] { return bench::TimedMs([&] { failed |= saver.Save() != S_OK; }); },
      [&] { return bench::TimedMs([&] { failed |= !SaveDurably(peerDocument, peerFile); }); });

  std::printf("file: %ju bytes, %d presets x 4 tracks x %d rectangles\n",
              static_cast<std::uintmax_t>(std::filesystem::file_size(file)), kPresets, kRectangles);
  const bench::RoundsTable table("ms", kRuns, 24);
  table.Row("load MaskPreset.xml", load, "tinyxml2 LoadFile", Note(load));
  table.Row("save MaskPreset.xml", save, "tinyxml2 print, fsync, rename", Note(save));
  failed |= load.Failed() || save.Failed();
  std::filesystem::remove_all(folder);
  if (failed) {
    std::fprintf(stderr, "a load or save failed\n");
    return 1;
  }
  return 0;
}
