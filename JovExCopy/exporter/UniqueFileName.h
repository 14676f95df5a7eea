#pragma once
// The name a copied still gets in the destination folder: its own name
// when free, else "<name>-0001<ext>" up to "<name>-9999<ext>".

#include <string>

#include "common/log/JovLog.h"
#include "platform/com/Result.h"
#include "platform/ui/Handle.h"

// S_OK with the first free name in destination; E_FAIL, after the message
// over owner, when every numbered name is taken.
[[nodiscard]] HRESULT MakeUniqueFileName(HWND owner, const CJovLog& log, const std::wstring& stillPath,
                                         const std::wstring& destFolder, std::wstring& destination);
