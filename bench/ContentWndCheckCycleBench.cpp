// One update of the content window's clip list after an importer report, at
// 10,000 and 50,000 clips: collect the importer's visible clips, filter them
// by an empty, a one-word and a three-word OR keyword text, sort the result
// by recording date and hand it over as the view's shared list. Beside it,
// in the same run: grep -F -i -c over a file of the same field texts (one
// line per clip) for the same words, and a plain copy and std::sort of the
// clip pointers. Prints each figure and whether the cycle stays under 100 ms
// at 50,000 clips; fails only when a measurement could not be made.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/contentwnd/FreeWordFilter.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "common/CClipAdditionalInfo.h"
#include "common/CClipInfoEntry.h"
#include "common/CClipMedicalInfo.h"
#include "platform/text/Utf.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kTargetMs = 100.0;
constexpr ClipSortMode kByRecordingDate = 2;
// The browser's default clip-type filter: every type.
constexpr DWORD kAllClipTypes = 0xFFFFFFFF;

const wchar_t* const kWords[] = {L"Knee",        L"Shoulder", L"Hip",  L"Endoscopy",
                                 L"Laparoscopy", L"手術",     L"Case", L"Spine"};

struct Fixture {
  ClipList clips;
  std::vector<std::string> lines;  // the field texts of each clip
};

Fixture MakeClips(int count) {
  std::mt19937 random(static_cast<unsigned>(count));
  auto word = [&] { return std::wstring(kWords[random() % std::size(kWords)]); };
  Fixture fixture;
  for (int i = 0; i < count; ++i) {
    ComPtr<IYolClipInfo> clip;
    CreateClipInfoEntry(clip.ReleaseAndGetAddressOf());
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const std::wstring title = word() + L" " + std::to_wstring(random() % 5000);
    const std::wstring path = L"/media/clips/" + std::to_wstring(i) + L"/movie.mp4";
    const std::wstring comment = word() + L" follow-up";
    const std::wstring patient = L"Patient " + std::to_wstring(random() % 20000);
    const std::wstring tag = word();
    filler->SetTitle(title.c_str());
    filler->SetProjectPath(path.c_str());
    filler->AddChannelMovie(0, path.c_str(), 10);
    const SYSTEMTIME date{static_cast<WORD>(2000 + random() % 25),
                          static_cast<WORD>(1 + random() % 12),
                          0,
                          static_cast<WORD>(1 + random() % 28),
                          static_cast<WORD>(random() % 24),
                          static_cast<WORD>(random() % 60),
                          static_cast<WORD>(random() % 60),
                          0};
    filler->SetRecordDate(&date);
    ComPtr<IYolClipAdditionalInfo> additional;
    CreateClipAdditionalInfo(additional.ReleaseAndGetAddressOf());
    additional->SetComment(comment.c_str());
    filler->SetAdditionalInfo(additional.Get());
    ComPtr<IYolClipMedicalInfo> medical;
    CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf());
    medical->SetPatientName(patient.c_str());
    filler->SetMedicalInfo(medical.Get());
    filler->AddTagText(0, tag.c_str());
    fixture.clips.push_back(clip);
    char dateText[32];
    std::snprintf(dateText, sizeof dateText, "%04d/%02d/%02d %02d:%02d:%02d", date.wYear, date.wMonth, date.wDay,
                  date.wHour, date.wMinute, date.wSecond);
    fixture.lines.push_back(platform::WideToUtf8(title) + '\t' + dateText + '\t' + platform::WideToUtf8(path) + '\t' +
                            platform::WideToUtf8(comment) + '\t' + platform::WideToUtf8(patient) + '\t' +
                            platform::WideToUtf8(tag));
  }
  return fixture;
}

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

template <typename Body>
double BestOf(Body body) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, body());
  return best;
}

// The window's collection: clips with their additional information, not
// hidden, whose type passes the clip-type filter.
ClipList Collect(const ClipList& importerClips) {
  ClipList collected;
  collected.reserve(importerClips.size());
  for (const auto& clip : importerClips) {
    ComPtr<IYolClipAdditionalInfo> additional;
    if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo,
                                    reinterpret_cast<void**>(additional.ReleaseAndGetAddressOf()))) ||
        !additional || additional->GetHideFlag() != 0)
      continue;
    const DWORD type = clip->GetClipType() != 0 ? clip->GetClipType() : 0x10000;
    if ((type & kAllClipTypes) != 0) collected.push_back(clip);
  }
  return collected;
}

double Cycle(const ClipList& importerClips, const std::wstring& text) {
  const KeywordFieldOptions options{true, {L"Male", L"Female", L"Other"}};
  return BestOf([&] {
    const auto begin = Clock::now();
    const ClipList collected = Collect(importerClips);
    auto shown = std::make_shared<ClipList>(FilterClipsByKeywords(collected, ParseFreeWord(text), options));
    SortClipList(*shown, kByRecordingDate);
    const std::shared_ptr<ClipList> handedOver = std::move(shown);
    const double elapsed = Milliseconds(Clock::now() - begin);
    return handedOver ? elapsed : -1.0;
  });
}

double CopyAndSortPointers(const ClipList& clips) {
  std::vector<IYolClipInfo*> pointers;
  for (const auto& clip : clips) pointers.push_back(clip.Get());
  return BestOf([&] {
    const auto begin = Clock::now();
    std::vector<IYolClipInfo*> copy = pointers;
    std::sort(copy.begin(), copy.end());
    return Milliseconds(Clock::now() - begin);
  });
}

// Wall time of grep -F -i -c with the words over the file; -1 when it fails.
double Grep(const std::vector<std::string>& words, const fs::path& file) {
  std::vector<std::string> all{"grep", "-F", "-i", "-c"};
  if (words.empty()) all.push_back("");
  for (const std::string& word : words) {
    all.push_back("-e");
    all.push_back(word);
  }
  all.push_back(file.string());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const double elapsed = BestOf([&] {
    const auto begin = Clock::now();
    pid_t child = 0;
    if (posix_spawnp(&child, "grep", &actions, nullptr, argv.data(), environ) != 0) return -1.0;
    int status = 0;
    waitpid(child, &status, 0);
    // 1 is "no line matched", a result like any other.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1.0;
    return Milliseconds(Clock::now() - begin);
  });
  posix_spawn_file_actions_destroy(&actions);
  return elapsed;
}

}  // namespace

int main() {
  setenv("LC_ALL", "C.UTF-8", 1);
  const fs::path folder = fs::temp_directory_path() / ("ContentWndCheckCycleBench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  struct Filter {
    const char* name;
    std::wstring text;
    std::vector<std::string> words;
  };
  const Filter filters[] = {
      {"empty", L"", {}},
      {"one word", L"knee", {"knee"}},
      {"three-word OR", L"knee | hip | spine", {"knee", "hip", "spine"}},
  };
  bool measured = true;
  bool withinTarget = true;
  std::printf("best of %d runs\n", kRuns);
  std::printf("%7s %-14s %10s %10s %14s %8s\n", "clips", "filter", "cycle ms", "grep ms", "copy+sort ms", "/grep");
  for (const int count : {10000, 50000}) {
    const Fixture fixture = MakeClips(count);
    const fs::path texts = folder / ("fields-" + std::to_string(count) + ".txt");
    {
      std::ofstream out(texts, std::ios::binary);
      for (const std::string& line : fixture.lines) out << line << '\n';
    }
    const double pointers = CopyAndSortPointers(fixture.clips);
    for (const Filter& filter : filters) {
      const double ours = Cycle(fixture.clips, filter.text);
      const double grep = Grep(filter.words, texts);
      measured = measured && ours >= 0 && grep >= 0;
      if (count == 50000) withinTarget = withinTarget && ours < kTargetMs;
      std::printf("%7d %-14s %10.1f %10.1f %14.2f %8.2f\n", count, filter.name, ours, grep, pointers, ours / grep);
    }
  }
  std::printf("target under %.0f ms at 50000 clips: %s\n", kTargetMs, withinTarget ? "met" : "MISSED");
  fs::remove_all(folder);
  return measured ? 0 : 1;
}
