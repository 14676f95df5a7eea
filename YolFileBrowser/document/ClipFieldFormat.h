#pragma once
// The text the views show for one field of one clip, addressed by its column
// id. Columns drawn as pictures (labels, favourite, thumbnail) and the DICOM
// columns give an empty text. Medical fields whose column is masked read
// kMaskText, also when the clip has no value for them.
//
// Threads: the caller's thread; the clip is only read.

#include <cstdint>
#include <functional>
#include <string>

#include "YolClipInfo.h"

inline constexpr const wchar_t* kMaskText = L"********";

struct ClipFieldOptions {
  // Bit k set masks the medical fields that follow the mask of column k
  // (columns below 64 only; every masked column is).
  std::uint64_t maskedColumns = 0;
  // Ages are taken at the recording date; otherwise at today().
  bool ageAtRecordDate = true;
  std::function<SYSTEMTIME()> today;

  bool Masked(INT column) const { return column >= 0 && column < 64 && (maskedColumns >> column & 1U) != 0; }
};

std::wstring FormatClipField(const ClipFieldOptions& options, INT column, IYolClipInfo& clip);

// "%.1f GB" from 1 GiB, "%d KB" rounded up below 1 MiB, "%.1f MB" between;
// the one definition is the path helpers' (common/files/ByteSizeText).
std::wstring FormatByteSize(LONGLONG bytes);
