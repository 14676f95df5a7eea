#pragma once
// The orders of the clip list. A sort mode is 2 * key + direction: 46 keys,
// each a clip field with a comparison of its own, taken in the first
// direction (0, the one the list bar calls ascending or oldest first) or the
// reverse one (1). The sort is stable: clips with equal keys keep the order
// they had.
//
// Threads: the clips are only read; above 999 clips their values are read
// on two to four threads, and the sort returns only after all have ended.

#include <vector>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

using ClipSortMode = INT;
using ClipList = std::vector<platform::ComPtr<IYolClipInfo>>;

enum class ClipSortKey : INT {
  Title,
  RecDate,
  Duration,
  Chapter,
  UserChapter,
  MovieFileCount,
  ColorLabel,
  FavoriteLabel,
  Catalog,
  Thumbnail,
  Comment,
  FileSize,
  Path,
  RegisterDate,
  ThreeD,
  MultiChannel,
  PatientID,
  PatientNameKana,
  PatientName,
  Sex,
  DateOfBirth,
  Department,
  OrderID,
  DiseaseName,
  SurgicalItem,
  SurgicalSite,
  OperativeProcedure,
  SurgeonName1,
  SurgeonName2,
  SurgeonName3,
  SurgeonName4,
  SurgeonName5,
  Anesthesiologist1,
  Anesthesiologist2,
  Anesthesiologist3,
  Anesthesiologist4,
  Anesthesiologist5,
  OperationRoom,
  Remark1,
  Remark2,
  Remark3,
  Remark4,
  Remark5,
  ClipType,
  TagText,
  Age,
};

inline constexpr INT kClipSortKeyCount = 46;
inline constexpr ClipSortMode kClipSortModeCount = 2 * kClipSortKeyCount;

constexpr ClipSortMode MakeClipSortMode(ClipSortKey key, bool reverse) {
  return 2 * static_cast<INT>(key) + (reverse ? 1 : 0);
}

// Puts clips into the order of mode: S_OK, or E_FAIL for a mode outside 0 to
// 91 and E_OUTOFMEMORY, with clips left exactly as they were.
[[nodiscard]] HRESULT SortClipList(ClipList& clips, ClipSortMode mode) noexcept;
