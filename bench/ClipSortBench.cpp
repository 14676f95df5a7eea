// Sorts 50,000 clip records in four modes (title, recording date, patient
// name, tags) with the clip sorter, and beside it, in the same run, sorts
// the same keys read in advance with std::stable_sort and the same key
// texts with GNU sort -s. Prints each figure, the ratios and whether the
// sorter meets its targets (title under 150 ms, recording date under 60 ms);
// fails only when a measurement could not be made.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "YolFileBrowser/viewrules/ClipSortRules.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/viewrules/NaturalTextOrder.h"
#include "common/CClipInfoEntry.h"
#include "common/CClipMedicalInfo.h"
#include "platform/text/Utf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 50000;
constexpr int kRuns = 5;

struct Mode {
  ClipSortMode mode;
  const char* name;
  std::optional<double> targetMs;
  // GNU sort's arguments for the key texts.
  std::vector<std::string> sortArguments;
};

ClipList MakeClips() {
  std::mt19937 random(50000);
  const wchar_t* const words[] = {L"Knee",      L"knee",        L"Shoulder", L"Hip",
                                  L"Endoscopy", L"Laparoscopy", L"手術",     L"Case"};
  auto word = [&] { return words[random() % std::size(words)]; };
  ClipList clips;
  clips.reserve(kClips);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    CreateClipInfoEntry(clip.ReleaseAndGetAddressOf());
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const auto number = random() % 5000;
    filler->SetTitle((std::wstring(word()) + L" " + std::to_wstring(number)).c_str());
    filler->SetProjectPath((L"/media/clips/" + std::to_wstring(i) + L"/project.xml").c_str());
    if (random() % 20 != 0) {
      const SYSTEMTIME date{static_cast<WORD>(2000 + random() % 25),
                            static_cast<WORD>(1 + random() % 12),
                            0,
                            static_cast<WORD>(1 + random() % 28),
                            static_cast<WORD>(random() % 24),
                            static_cast<WORD>(random() % 60),
                            static_cast<WORD>(random() % 60),
                            static_cast<WORD>(random() % 1000)};
      filler->SetRecordDate(&date);
    }
    ComPtr<IYolClipMedicalInfo> medical;
    CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf());
    medical->SetPatientName((std::wstring(word()) + L" Patient " + std::to_wstring(random() % 20000)).c_str());
    filler->SetMedicalInfo(medical.Get());
    for (auto t = random() % 4; t > 0; --t) filler->AddTagText(0, word());
    clips.push_back(clip);
  }
  return clips;
}

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

template <typename Body>
double BestOf(Body body) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, body());
  return best;
}

// The values of the mode's key, read once.
std::vector<ClipSortValue> ReadValues(const ClipList& clips, ClipSortMode mode) {
  const ClipSortRule& rule = ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2));
  std::vector<ClipSortValue> values(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) rule.read(*clips[i], values[i]);
  return values;
}

double StableSortOfPrecomputedKeys(const ClipList& clips, ClipSortMode mode) {
  const std::vector<ClipSortValue> values = ReadValues(clips, mode);
  if (ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2)).comparison == ClipSortComparison::Number) {
    std::vector<std::pair<std::int64_t, std::uint32_t>> keys;
    for (std::uint32_t i = 0; i < values.size(); ++i) keys.emplace_back(values[i].number, i);
    return BestOf([&] {
      auto copy = keys;
      const auto begin = Clock::now();
      std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      return Milliseconds(Clock::now() - begin);
    });
  }
  std::vector<std::pair<std::string, std::string>> keys;
  for (const ClipSortValue& value : values)
    keys.emplace_back(NaturalSortKey(value.text), NaturalSortKey(value.tieText));
  return BestOf([&] {
    auto copy = keys;
    const auto begin = Clock::now();
    std::stable_sort(copy.begin(), copy.end());
    return Milliseconds(Clock::now() - begin);
  });
}

// The key texts, one line each (title and path separated by a tab).
fs::path WriteKeyTexts(const ClipList& clips, ClipSortMode mode, const fs::path& folder) {
  const fs::path file = folder / ("keys-" + std::to_string(mode) + ".txt");
  std::ofstream out(file, std::ios::binary);
  for (const ClipSortValue& value : ReadValues(clips, mode)) {
    if (ClipSortRuleOf(static_cast<ClipSortKey>(mode / 2)).comparison == ClipSortComparison::Number)
      out << value.number << '\n';
    else
      out << platform::WideToUtf8(value.text) << '\t' << platform::WideToUtf8(value.tieText) << '\n';
  }
  return file;
}

// Wall time of GNU sort over the file, output discarded; -1 when it fails.
double GnuSort(const std::vector<std::string>& arguments, const fs::path& input) {
  std::vector<std::string> all{"sort", "-s", "-o", "/dev/null"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  all.push_back(input.string());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return BestOf([&] {
    const auto begin = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "sort", nullptr, nullptr, argv.data(), environ) != 0) return -1.0;
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return Milliseconds(Clock::now() - begin);
  });
}

}  // namespace

int main() {
  setenv("LC_ALL", "C.UTF-8", 1);
  const fs::path folder = fs::temp_directory_path() / ("ClipSortBench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const ClipList clips = MakeClips();
  const Mode modes[] = {
      {0, "title", 150.0, {"-t", "\t", "-k1,1fV", "-k2,2fV"}},
      {2, "recording date", 60.0, {"-n"}},
      {36, "patient name", std::nullopt, {"-t", "\t", "-k1,1fV"}},
      {88, "tags", std::nullopt, {"-t", "\t", "-k1,1fV"}},
  };
  bool measured = true;
  std::printf("%d clips, best of %d runs\n", kClips, kRuns);
  std::printf("%-16s %12s %18s %12s %10s %10s\n", "mode", "sorter ms", "stable_sort ms", "sort -s ms", "/stable",
              "/sort -s");
  for (const Mode& mode : modes) {
    const double ours = BestOf([&] {
      ClipList copy = clips;
      const auto begin = Clock::now();
      SortClipList(copy, mode.mode);
      return Milliseconds(Clock::now() - begin);
    });
    const double stable = StableSortOfPrecomputedKeys(clips, mode.mode);
    const double gnu = GnuSort(mode.sortArguments, WriteKeyTexts(clips, mode.mode, folder));
    measured = measured && gnu >= 0;
    std::printf("%2d %-13s %12.1f %18.1f %12.1f %10.2f %10.2f", mode.mode, mode.name, ours, stable, gnu, ours / stable,
                ours / gnu);
    if (mode.targetMs) {
      const bool within = ours < *mode.targetMs;
      std::printf("   target %.0f ms: %s", *mode.targetMs, within ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  fs::remove_all(folder);
  return measured ? 0 : 1;
}
