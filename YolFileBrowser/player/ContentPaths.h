#pragma once
// A content description file copied elsewhere keeps working when its
// relative paths are made absolute first (common/content/ContentPathRules.h says
// which paths are relative).

#include <string>

#include "PaxContentParser.h"
#include "common/content/ContentPathRules.h"

// Makes every relative thumbnail, mark and movie path of the document
// absolute against the folder of sourcePath. Empty and absolute paths stay.
void MakeContentPathsAbsolute(IPaxContentParser* document, const std::wstring& sourcePath);
