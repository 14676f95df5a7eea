#pragma once
// The fixed texts of the clip copy from the browser's string table, by id
// (texts with values are formatted where they are shown), and the size and
// remaining-time texts of its progress dialogs.

#include <cstdint>
#include <string>

#include "platform/win/Types.h"

enum ClipCopyStringId : UINT {
  kCopyStringCancelled = 166,
  kCopyStringError = 203,
  kCopyStringImporterMismatch = 276,
  kCopyStringMixedImporters = 278,
  kCopyStringAbortQuestion = 412,
  kCopyStringDestinationMissing = 413,
  kCopyStringFinished = 414,
  kCopyStringConfirm = 415,
  kCopyStringCopyFailed = 416,
  kCopyStringSizeCaption = 417,
  kCopyStringSizeHeading = 418,
  kCopyStringSourceLabel = 419,
  kCopyStringSizeLabel = 420,
  kCopyStringFreeSpaceUnknown = 421,
  kCopyStringCalculating = 423,
  kCopyStringCopyCaption = 424,
  kCopyStringCopyHeading = 425,
  kCopyStringDestinationLabel = 426,
  kCopyStringRemainingFilesLabel = 427,
  kCopyStringSequenceOverflow = 431,
  // Added after "Copying finished" when source files were missing.
  kCopyStringMissingSources = 432,
};

// Empty for an id the copy does not use.
std::wstring ClipCopyString(UINT id);

// "%.1f GB" from just over 1 GiB, "%.1f KB" up to 1 MiB, "%.1f MB" between.
std::wstring FormatCopyByteSize(std::uint64_t bytes);

// "Approx. 1 hr 5 min", "Approx. 12 min" or "Approx. 40 sec".
std::wstring FormatRemainingTime(std::uint64_t milliseconds);
