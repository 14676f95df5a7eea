#pragma once
// The content files the browser writes for the player and the editor go to
// "TempHDX" in the product's temporary folder; the frame clears out the old
// ones when it closes.

#include <string>

#include "platform/com/Result.h"

// Deletes the files of "TempHDX" in the folder whose last write lies the
// number of whole days or more in the past. E_FAIL when the folder cannot
// be listed.
HRESULT DeleteOldTempContentFiles(int days, const std::wstring& temporaryFolder);
