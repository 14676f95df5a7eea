#include "JovFilePlayer/dialogs/overlay/OverlayFields.h"

#include <QImageReader>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <system_error>

#include "RovaImageOverlay.h"
#include "platform/text/Path.h"

namespace {

constexpr INT kPositionLimit = 10000;
// Large enough for any still a camera makes, small enough that a hostile
// header cannot make the dialog claim gigabytes.
constexpr int kImageAllocationLimitMiB = 256;

std::optional<INT> ReadDecimal(const std::wstring& text) {
  std::size_t at = 0;
  while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at])) != 0) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) negative = text[at++] == L'-';
  long long value = 0;
  bool digits = false;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    digits = true;
    // Anything past the limit is out of range already; stop growing.
    if (value <= kPositionLimit) value = value * 10 + (text[at] - L'0');
  }
  if (!digits) return std::nullopt;
  if (negative) value = -value;
  if (value < -kPositionLimit || value > kPositionLimit) return 0;
  return static_cast<INT>(value);
}

}  // namespace

OverlayPosition PositionFromTexts(const std::wstring& xText, const std::wstring& yText) {
  const std::optional<INT> x = ReadDecimal(xText);
  if (!x) return {};
  return {*x, ReadDecimal(yText).value_or(0)};
}

OverlayPathCheck CheckOverlayPath(const std::wstring& path) {
  if (path.empty()) return OverlayPathCheck::Empty;
  if (path.size() >= static_cast<std::size_t>(ROVA_IMAGE_OVERLAY_PATH_LENGTH)) return OverlayPathCheck::TooLong;
  std::error_code error;
  if (!std::filesystem::is_regular_file(platform::PathFromWide(path), error)) return OverlayPathCheck::NotAFile;
  return OverlayPathCheck::Usable;
}

bool LoadsAsOverlayImage(const std::wstring& path) {
  if (CheckOverlayPath(path) != OverlayPathCheck::Usable) return false;
  QImageReader reader(QString::fromStdWString(path));
  reader.setAllocationLimit(kImageAllocationLimitMiB);
  return !reader.read().isNull();
}
