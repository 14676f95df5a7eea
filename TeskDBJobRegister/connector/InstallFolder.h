#pragma once
// Where the job server is installed, as its installer records it in the
// registry store: the newer product's key first, then the older one's.

#include <optional>
#include <string>

#include "TeskLogger.h"

// The first recorded folder that exists. A key that is missing is passed
// over without a message; a key without its value, or naming a folder that
// is gone, is logged to logger as a warning.
std::optional<std::wstring> FindJobServerInstallFolder(ITeskLogger* logger);
