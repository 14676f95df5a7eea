#include "JovExEncode/formats/FormatDisplayName.h"

#include "RovaMediaFormatNames.h"

namespace {

// Kept out of the table because its text comes from the caller, not from a constant.
constexpr std::uint32_t kStillImageOwnName = 0x10001101;

// The export page names Windows Media Video by its short name.
std::wstring ExportPageName(std::uint32_t code, RovaMediaFormatFamily family) {
  if (code == RovaVideo_WindowsMedia) return L"WMV";
  const wchar_t* name = FindRovaMediaFormatName(code, family);
  return name ? name : L"";
}

}  // namespace

std::wstring GetVideoFormatDisplayName(std::uint32_t code, const wchar_t* callerText) {
  if (code == kStillImageOwnName) return callerText ? callerText : L"";
  return ExportPageName(code, RovaFamily_Video);
}

std::wstring GetAudioFormatDisplayName(std::uint32_t code) { return ExportPageName(code, RovaFamily_Audio); }

std::wstring GetContainerFormatDisplayName(std::uint32_t code) { return ExportPageName(code, RovaFamily_Container); }
