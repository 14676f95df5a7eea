/*
 * Supplies the wording of a clip copy: fixed messages picked by id, and byte counts and remaining
 * times turned into short text. The three functions share no state and do not call each other, so
 * they can be used in any order. Both formatters choose the unit from the integer value before
 * anything is rounded for display.
 */
#include "YolFileBrowser/copy/ClipCopyTexts.h"

#include "platform/text/Format.h"

std::wstring ClipCopyString(UINT id) {
  switch (id) {
    case kCopyStringCancelled:
      return L"Copying was canceled";
    case kCopyStringError:
      return L"Error";
    case kCopyStringImporterMismatch:
      return L"The selected clips contain clips that are different from the presets loaded in the copy destination. "
             L"Do you want to continue?";
    case kCopyStringMixedImporters:
      return L"Clips for multiple products have been selected. Are you sure you want to continue copying?";
    case kCopyStringAbortQuestion:
      return L"Do you want to stop copying?";
    case kCopyStringDestinationMissing:
      return L"The copy destination folder was not found";
    case kCopyStringFinished:
      return L"Copying finished";
    case kCopyStringConfirm:
      return L"Confirm";
    case kCopyStringCopyFailed:
      return L"An error occurred while copying files";
    case kCopyStringSizeCaption:
      return L"Check disk space";
    case kCopyStringSizeHeading:
      return L"Calculating the file size required for copying";
    case kCopyStringSourceLabel:
      return L"Copy source :";
    case kCopyStringSizeLabel:
      return L"File size :";
    case kCopyStringFreeSpaceUnknown:
      return L"Failed to retrieve free disk space information";
    case kCopyStringCalculating:
      return L"Calculating";
    case kCopyStringCopyCaption:
      return L"Copy clips";
    case kCopyStringCopyHeading:
      return L"Copying file(s)";
    case kCopyStringDestinationLabel:
      return L"Copy destination :";
    case kCopyStringRemainingFilesLabel:
      return L"Remaining files :";
    case kCopyStringSequenceOverflow:
      return L"The file name could not be generated because the sequential number of the file names reached the "
             L"maximum value";
    case kCopyStringMissingSources:
      return L"These source files were not found and their clips were not copied completely:";
    // An id without a case gives an empty text instead of an error, so a new enumerator shows
    // nothing until it gets its own case here.
    default:
      return {};
  }
}

// The limits lie one byte past each power of two: exactly 1,048,576 bytes still reads "1024.0 KB"
// and exactly 1,073,741,824 reads "1024.0 MB", while one byte more gives "1.0" of the larger unit.
std::wstring FormatCopyByteSize(std::uint64_t bytes) {
  const double value = static_cast<double>(bytes);
  if (bytes >= 1073741825) return platform::FormatWide(L"%.1f GB", value / 1073741824.0);
  if (bytes < 1048577) return platform::FormatWide(L"%.1f KB", value / 1024.0);
  return platform::FormatWide(L"%.1f MB", value / 1048576.0);
}

// Division drops the remainder, so 59,999 ms reads "Approx. 59 sec" and 119,999 ms reads "Approx.
// 1 min".
std::wstring FormatRemainingTime(std::uint64_t milliseconds) {
  const std::uint64_t minutes = milliseconds / 60000;
  // Exactly 60 minutes stays in the minutes form; 3,660,000 ms is 61 minutes and reads "Approx. 1
  // hr 1 min".
  if (minutes > 60)
    return platform::FormatWide(L"Approx. %d hr %d min", static_cast<INT>(milliseconds / 3600000),
                                static_cast<INT>(minutes % 60));
  if (minutes >= 1) return platform::FormatWide(L"Approx. %d min", static_cast<INT>(minutes));
  return platform::FormatWide(L"Approx. %d sec", static_cast<INT>(milliseconds / 1000));
}
