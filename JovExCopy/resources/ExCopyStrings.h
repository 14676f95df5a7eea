#pragma once
// The copy exporter's string table in English and Japanese; the process
// locale chooses. Ids are those of the exporter's resources.

#include <string>

#include "platform/win/Types.h"

enum ExCopyStringId : UINT {
  kExCopyStringName = 7001,
  kExCopyStringDescription = 7002,
  kExCopyStringFolderPickerTitle = 7003,
  kExCopyStringNameSequenceFull = 7004,
  kExCopyStringError = 7005,
  kExCopyStringCopyFailed = 7006,
  kExCopyStringConfirm = 7007,
  kExCopyStringCopyCompleted = 7008,
};

// Empty for an id without a string.
std::wstring LoadExCopyString(UINT id);
