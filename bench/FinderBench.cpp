// Runs 50,000 clips through the finder's filter chain (three text items, a
// recording-date range and an age range) beside a plain loop that runs the
// same case-insensitive searches over texts lowered beforehand, in the same
// run. Prints both figures, their ratio and whether the chain meets its
// target (under 40 ms); fails only when the clips cannot be made.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "YolFileBrowser/finder/FinderFilters.h"
#include "common/CClipAdditionalInfo.h"
#include "common/CClipInfoEntry.h"
#include "common/CClipMedicalInfo.h"

namespace {

using platform::ComPtr;
using Clock = std::chrono::steady_clock;

constexpr int kClips = 50000;
constexpr int kRuns = 5;
constexpr SYSTEMTIME kNow{2024, 5, 3, 8, 10, 0, 0, 0};

struct PlainTexts {
  std::wstring title;
  std::wstring comment;
  std::wstring patientName;
};

std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

bool MakeClips(FinderClipList& clips, std::vector<PlainTexts>& texts) {
  static const wchar_t* const kSites[] = {L"Knee", L"Hip", L"Shoulder", L"Spine", L"Ankle"};
  static const wchar_t* const kSides[] = {L"left side", L"Right side", L"both sides"};
  static const wchar_t* const kNames[] = {L"Jane Roe", L"John Doe", L"Mary Major", L"Richard Miles"};
  std::mt19937 random(40);
  for (int i = 0; i < kClips; ++i) {
    ComPtr<IYolClipInfo> clip;
    ComPtr<IYolClipAdditionalInfo> additional;
    ComPtr<IYolClipMedicalInfo> medical;
    if (FAILED(CreateClipInfoEntry(clip.ReleaseAndGetAddressOf())) ||
        FAILED(CreateClipAdditionalInfo(additional.ReleaseAndGetAddressOf())) ||
        FAILED(CreateClipMedicalInfo(medical.ReleaseAndGetAddressOf())))
      return false;
    const auto filler = platform::QueryAs<IYolClosedClipInfoSetter>(clip.Get());
    const PlainTexts text{std::wstring(kSites[random() % 5]) + L" arthroscopy " + std::to_wstring(i),
                          kSides[random() % 3], kNames[random() % 4]};
    filler->SetTitle(text.title.c_str());
    additional->SetComment(text.comment.c_str());
    medical->SetPatientName(text.patientName.c_str());
    const SYSTEMTIME recorded{static_cast<WORD>(2022 + random() % 3),
                              static_cast<WORD>(1 + random() % 12),
                              0,
                              static_cast<WORD>(1 + random() % 28),
                              static_cast<WORD>(random() % 24),
                              0,
                              0,
                              0};
    filler->SetRecordDate(&recorded);
    const SYSTEMTIME born{static_cast<WORD>(1930 + random() % 90),
                          static_cast<WORD>(1 + random() % 12),
                          0,
                          static_cast<WORD>(1 + random() % 28),
                          0,
                          0,
                          0,
                          0};
    medical->SetDateOfBirth(&born);
    filler->SetAdditionalInfo(additional.Get());
    filler->SetMedicalInfo(medical.Get());
    clips.push_back(clip);
    texts.push_back({Lowered(text.title), Lowered(text.comment), Lowered(text.patientName)});
  }
  return true;
}

double BestMs(const std::function<void()>& setUp, const std::function<void()>& work) {
  double best = 1e300;
  for (int run = 0; run < kRuns; ++run) {
    setUp();
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  FinderClipList clips;
  std::vector<PlainTexts> texts;
  if (!MakeClips(clips, texts)) {
    std::fprintf(stderr, "could not make the clips\n");
    return 1;
  }
  const std::wstring title = L"KNEE", comment = L"Side", name = L"o";
  const auto range = RecordDateRange(5, kNow, {}, {}, {});

  FinderClipList list;
  std::size_t kept = 0;
  const double chain = BestMs([&] { list = clips; },
                              [&] {
                                FilterByText(list, FinderTextField::Title, title);
                                FilterByText(list, FinderTextField::Comment, comment);
                                FilterByText(list, FinderTextField::PatientName, name);
                                FilterByRecordDate(list, *range);
                                FilterByAge(list, {20, 60, true, 20240508});
                                kept = list.size();
                              });
  const std::wstring lowTitle = Lowered(title), lowComment = Lowered(comment), lowName = Lowered(name);
  std::size_t plainKept = 0;
  const double plain = BestMs([] {},
                              [&] {
                                plainKept = 0;
                                for (const PlainTexts& text : texts)
                                  if (text.title.find(lowTitle) != std::wstring::npos &&
                                      text.comment.find(lowComment) != std::wstring::npos &&
                                      text.patientName.find(lowName) != std::wstring::npos)
                                    ++plainKept;
                              });

  std::printf("%d clips, best of %d runs; the chain kept %zu, the plain texts %zu\n", kClips, kRuns, kept, plainKept);
  std::printf("%-30s %10s %12s %8s\n", "", "ours ms", "plain ms", "ratio");
  std::printf("%-30s %10.2f %12.2f %8.2f   target 40 ms: %s\n", "three texts, a date, an age", chain, plain,
              chain / plain, chain < 40 ? "met" : "MISSED");
  return 0;
}
