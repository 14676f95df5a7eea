#pragma once
// The live player: a separate program that the browser only finds and
// starts. Its installation is the registry store's key
// HKLM "Software\Halden\Sorvand Live Player\Installation" with the values
// "InstallPath" and "AppFileName".

#include <string>

#include "JovLogWriter.h"
#include "platform/com/Result.h"

// The program, when the two values join to an absolute path of an existing
// executable file; else empty.
std::wstring FindLivePlayer();

// Starts the program directly (no shell) and logs the start; a failure is
// logged as an error.
[[nodiscard]] HRESULT StartLivePlayer(const std::wstring& program, IJovLogWriter* log);
