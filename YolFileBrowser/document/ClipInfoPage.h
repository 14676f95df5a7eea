#pragma once
// The clip information page: every field of the selected clips as a small
// HTML 4.01 page in UTF-8, with the medical masks applied, empty optional
// rows left out, the DICOM worklist rows and a note when more clips are
// selected than one page shows; and the identity of the shown clips that
// tells whether a page must be rebuilt.
//
// Threads: the caller's; the clips are only read.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/text/HtmlEscape.h"

struct ClipInfoPageContext {
  IYolColumnTable* columns = nullptr;
  IYolProductBrowserSetting* product = nullptr;
  CBrowserSetting* settings = nullptr;
  // Pixel width of the caption column.
  int labelWidth = 200;
  // The largest number of clips one page shows.
  UINT pageLimit = 1;
  // Today's local date, for ages not taken at the recording date.
  std::function<SYSTEMTIME()> today;
};

// The font element with one table per shown clip and the omission note.
std::string WriteClipInformation(const ClipInfoPageContext& context, const ClipList& clips);
// The whole page around the body.
std::string BuildClipInformationPage(const ClipInfoPageContext& context, const ClipList& clips);

// CRC-32 (0x04C11DB7, most significant bit first, initial 0, no final
// inversion) over the bytes given.
std::uint32_t Crc32Msb(const void* bytes, size_t length, std::uint32_t crc = 0);
// The identity of the first shown clips of a selection of selectedCount:
// over the count, then each clip's check sum and project path, so a new
// list that reuses objects or addresses for other clips differs.
std::uint32_t ClipIdentitySum(const ClipList& shown, INT selectedCount);
