#pragma once
// Named clips for the finder's tests: each list the set gives out holds
// every clip in order, and Names tells which survived a pass.

#include <optional>
#include <string>
#include <vector>

#include "ClipDoubles.h"
#include "YolFileBrowser/finder/FinderFilters.h"

struct FinderTestClip {
  std::wstring name;
  ClipDoubleSpec spec{};
  // Medical texts of their own, over spec.record.medicalTexts.
  std::optional<std::wstring> patientName{};
  std::optional<std::wstring> patientId{};
  std::optional<std::wstring> department{};
};

class FinderClipSet {
 public:
  explicit FinderClipSet(const std::vector<FinderTestClip>& clips);

  FinderClipList List() const;
  // The survivors' names joined by commas, in list order.
  std::wstring Names(const FinderClipList& list) const;

 private:
  std::vector<std::wstring> names_;
  std::vector<platform::ComPtr<IYolClipInfo>> clips_;
};

// A clip with only a title.
FinderTestClip TitledClip(std::wstring name, std::wstring title);
// A clip recorded at that moment.
FinderTestClip RecordedClip(std::wstring name, SYSTEMTIME recorded);
