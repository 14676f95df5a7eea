#pragma once
// Clip records for the importer tests: a checksum and a project path.

#include <string>
#include <vector>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

platform::ComPtr<IYolClipInfo> MakeImporterTestClip(LONG checkSum, const std::wstring& projectPath);

// The references held on clip, the caller's included.
ULONG ReferencesOf(IYolClipInfo* clip);
