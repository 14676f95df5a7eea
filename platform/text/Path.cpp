#include "platform/text/Path.h"

#include "platform/text/Utf.h"

namespace platform {

std::filesystem::path PathFromWide(std::wstring_view text) { return std::filesystem::path(WideToFileName(text)); }

std::wstring WideFromPath(const std::filesystem::path& path) { return Utf8ToWide(path.native()); }

}  // namespace platform
