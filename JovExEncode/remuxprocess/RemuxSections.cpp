/*
 * Does the arithmetic of a remux job without touching files or the engine: cutting sources into
 * sections, turning a section's progress into the job's, and numbering output names.
 */
#include "JovExEncode/remuxprocess/RemuxSections.h"

#include <algorithm>

#include "platform/text/Format.h"

std::vector<RemuxSection> MakeRemuxSections(const std::vector<RemuxSection>& sources, INT64 length) {
  std::vector<RemuxSection> sections;
  for (const RemuxSection& source : sources) {
    if (length <= 0) {
      if (source.in < source.out) sections.push_back(source);
      continue;
    }
    // A source from 0 to 100 with length 40 gives 0-40, 40-80 and 80-100. The positive length
    // checked above is what makes the loop advance.
    for (INT64 at = source.in; at < source.out; at = std::min(at + length, source.out))
      sections.push_back({source.path, at, std::min(at + length, source.out)});
  }
  return sections;
}

INT RemuxProgress(const std::vector<RemuxSection>& sections, size_t current, INT value) {
  if (sections.empty()) return 0;
  const bool timed =
      std::all_of(sections.begin(), sections.end(), [](const RemuxSection& s) { return s.in != -1 && s.out != -1; });
  INT64 total = 0, before = 0;
  for (size_t i = 0; i < sections.size(); ++i) {
    const INT64 length = sections[i].out - sections[i].in;
    total += length;
    if (i < current) before += length;
  }
  INT64 progress = 0;
  if (timed && total > 0) {
    const INT64 length = current < sections.size() ? sections[current].out - sections[current].in : 0;
    // With sections of 100 and 300 ticks and the second at 500, this is (100 + 150) * 1000 / 400 =
    // 625.
    progress = (before + INT64{value} * length / 1000) * 1000 / total;
  } else {
    // With four sections and the second at 500, this is 1500 / 4 = 375.
    progress = (static_cast<INT64>(current) * 1000 + value) / static_cast<INT64>(sections.size());
  }
  return static_cast<INT>(std::clamp<INT64>(progress, 0, 1000));
}

std::wstring MakeSequencedOutputPath(const std::wstring& path, INT sequence, INT overwrite) {
  if (overwrite == 0 || sequence == 0) return path;
  const size_t slash = path.find_last_of(L'/');
  const size_t dot = path.find_last_of(L'.');
  // A dot in a folder name is no extension: "a.b/c" with sequence 2 becomes "a.b/c-0002", while
  // "a/b.mp4" becomes "a/b-0002.mp4".
  const bool extension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  const std::wstring stem = extension ? path.substr(0, dot) : path;
  const std::wstring suffix = extension ? path.substr(dot) : std::wstring();
  return platform::FormatWide(L"%s-%04d%s", stem.c_str(), sequence, suffix.c_str());
}
