/*
 * Turns the browser's reader settings into open flags and log text, both looked up in one table.
 */
#include "common/importers/ReaderOpenFlags.h"

#include <iterator>

#include "RovaFileReader.h"

namespace {

struct ReaderType {
  UINT flag;
  const wchar_t* logText;
};

// The reader type is the index into this table, so the order of the entries must not change.
constexpr ReaderType kReaderTypes[] = {
    {RovaOpen_OldSdkReaderFirst, L"use MainConcept old file reader"},
    {0, L"use MainConcept new file reader"},
    {RovaOpen_Nvdec, L"use NVDEC file reader"},
    {RovaOpen_QuickSync, L"use QSV file reader"},
    {RovaOpen_LowLevelFirst, L"use MainConcept native file reader"},
};

const ReaderType* Find(INT readerType) {
  if (readerType < 0 || readerType >= static_cast<INT>(std::size(kReaderTypes))) return nullptr;
  return &kReaderTypes[readerType];
}

}  // namespace

const wchar_t* ReaderTypeLogText(INT readerType) {
  const ReaderType* type = Find(readerType);
  return type ? type->logText : nullptr;
}

UINT ReaderOpenFlags(INT readerType, INT indexMode, INT timeBasedSeek) {
  const ReaderType* type = Find(readerType);
  // Type 2 with index mode 0 and time-based seek 1 gives RovaOpen_Nvdec, RovaOpen_TimeAddressed
  // and RovaOpen_NoIndexMode together.
  UINT flags = type ? type->flag : 0;
  if (timeBasedSeek != 0) flags |= RovaOpen_TimeAddressed;
  if (indexMode == 0) flags |= RovaOpen_NoIndexMode;
  return flags;
}
