#pragma once
// Deleting clips' thumbnail files so that they are made again: each
// recorded thumbnail inside its store's thumbnail folder, and its copy of
// the same name in the browser thumbnail folder. A recorded path is outside
// input: only regular files that lie inside the folder, component by
// component after resolving links and "..", are deleted.

#include <string>
#include <vector>

#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

// Returns 0. A clip whose store gives no thumbnail folder is skipped.
int DeleteThumbnailFiles(const std::vector<platform::ComPtr<IYolClipInfo>>& clips,
                         const std::wstring& browserThumbnailFolder);

// Whether path names a regular file inside folder (both resolved).
bool IsRegularFileInside(const std::wstring& path, const std::wstring& folder);
