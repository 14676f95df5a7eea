#include "TeskDBJobRegister/jobregister/JobRowValues.h"

#include <algorithm>
#include <cwchar>

std::wstring GetShareRoot(const std::wstring& host) {
  const std::size_t start = host.find_first_not_of(L'\\');
  if (start == std::wstring::npos) return host;
  const std::size_t first = host.find(L'\\', start);
  if (first == std::wstring::npos) return host;
  const std::size_t second = host.find(L'\\', first + 1);
  if (second == std::wstring::npos) return host;
  return host.substr(0, second);
}

std::wstring FileNamePart(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  // A path that ends in a separator gives an empty name.
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::wstring ChannelMappingText(const RovaAudioChannelMapping& map) {
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  // The clamp keeps the loop inside sourceBits whatever count the caller stored.
  const int count = std::clamp(map.channelCount, 0, AUDIO_CHANNEL_MAP_OUTPUTS);
  std::wstring text;
  for (int i = 0; i < count; ++i) {
    const unsigned bits = map.sourceBits[i];
    // High digit first: two channels with bits 0x01 and 0x2A give "012A".
    text += kDigits[bits >> 4];
    text += kDigits[bits & 0xF];
  }
  return text;
}

std::optional<CompositeRowNames> CompositeNames(const _TeskEncComposite& composite) {
  // The length is bounded because the record's array may lack a terminator: getters hand it out
  // writable after AddComposite has checked it.
  const std::wstring path(composite.path, wcsnlen(composite.path, TESK_JOB_TEXT_LENGTH));
  switch (composite.type) {
    case TeskEncComposite_BlackMask:
      return CompositeRowNames{L"MASK", L"<BLACK>"};
    case TeskEncComposite_WhiteMask:
      return CompositeRowNames{L"MASK", L"<WHITE>"};
    case TeskEncComposite_GrayMask:
      return CompositeRowNames{L"MASK", L"<GRAY>"};
    case TeskEncComposite_MosaicMask:
      return CompositeRowNames{L"MASK", L"<MOSAIC>"};
    case TeskEncComposite_OtherMask:
      return CompositeRowNames{L"MASK", L""};
    case TeskEncComposite_ImageFile:
      return CompositeRowNames{FileNamePart(path), path};
    default:
      return std::nullopt;
  }
}

std::wstring StillName(const std::wstring& path) { return path.empty() ? L"Thumbnail" : FileNamePart(path); }
