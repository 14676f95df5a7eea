#pragma once
// Clip records for the sorter tests: real records filled through their
// setters, and a clip that answers no companion interface at all.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "YolClipMedicalInfo.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"

// What one test clip holds. Unset optionals leave the record without that
// value; medicalTexts fills every medical text field with the same text.
struct SortClipSpec {
  std::wstring name{};  // the test's handle, not stored
  std::wstring title{};
  std::wstring path{};
  LONG duration = 0;
  std::optional<SYSTEMTIME> recordDate{};
  std::vector<LONG> channelMovies{};  // files per channel
  ULONG chapters = 0;
  std::vector<std::wstring> chapterStills{};  // the still paths of the first chapters
  std::vector<std::wstring> presets{};
  LONGLONG fileSize = 0;
  DWORD clipType = 0;
  std::vector<std::wstring> tags{};
  bool bare = false;  // answers IYolClipInfo only
  // Additional information.
  ULONG userChapters = 0;
  DWORD label = 0;
  DWORD specialLabel = 0;
  std::optional<std::wstring> singleThumbnail{};  // nullopt: the getter gives null
  std::wstring multipleThumbnail{};
  std::wstring comment{};
  std::optional<SYSTEMTIME> registerDate{};
  // Medical information, present when medicalTexts is.
  std::optional<std::wstring> medicalTexts{};
  LONG sex = 0;
  std::optional<SYSTEMTIME> dateOfBirth{};
};

platform::ComPtr<IYolClipInfo> MakeSortClip(const SortClipSpec& spec);

// The setters of the 25 medical text fields, from the patient ID to the
// fifth remark.
using MedicalTextSetter = HRESULT (IYolClipMedicalInfo::*)(LPCWSTR);
extern const std::array<MedicalTextSetter, 25> kMedicalTextSetters;

// The name of each clip in list order, one letter each when the names are.
std::wstring NamesOf(const ClipList& clips, const std::vector<SortClipSpec>& specs,
                     const std::vector<platform::ComPtr<IYolClipInfo>>& made);

constexpr SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                          WORD milliseconds = 0) {
  return SYSTEMTIME{year, month, 0, day, hour, minute, second, milliseconds};
}
