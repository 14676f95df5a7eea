#pragma once
// The proxy-still exporter's string table in English and Japanese; the
// process locale chooses. Ids are those of the exporter's resources.

#include <string>

#include "platform/win/Types.h"

enum ExProxyStillStringId : UINT {
  kExProxyStillStringName = 7501,
  kExProxyStillStringDescription = 7502,
  kExProxyStillStringFolderPickerTitle = 7503,
  kExProxyStillStringNameSequenceFull = 7504,
  kExProxyStillStringConfirm = 7507,
  kExProxyStillStringStillsCreated = 7508,
  kExProxyStillStringNoChannel = 7514,
  kExProxyStillStringNoRelatedVideo = 7515,
  kExProxyStillStringStopQuestion = 7516,
  kExProxyStillStringCreating = 7517,
  kExProxyStillStringCannotOpenVideo = 7518,
  kExProxyStillStringCannotReadVideo = 7519,
  kExProxyStillStringStillFailed = 7520,
  // The refusal of a still format the writer cannot write, before any work.
  kExProxyStillStringError = 7590,
  kExProxyStillStringFormatUnsupported = 7591,
};

// Empty for an id without a string.
std::wstring LoadExProxyStillString(UINT id);
// The progress text 7517 with the still being made and the still count.
std::wstring FormatCreatingText(int still, int count);
// The text of a dialog's own control in the language of the string table.
std::wstring ExProxyStillDialogText(const wchar_t* english, const wchar_t* japanese);
