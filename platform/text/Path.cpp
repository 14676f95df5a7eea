/*
 * Converts paths through the file-name functions of Utf.h, so bytes that are not UTF-8 survive
 * both ways.
 */
#include "platform/text/Path.h"

#include "platform/text/Utf.h"

namespace platform {

std::filesystem::path PathFromWide(std::wstring_view text) { return std::filesystem::path(WideToFileName(text)); }

std::wstring WideFromPath(const std::filesystem::path& path) { return FileNameToWide(path.native()); }

}  // namespace platform
