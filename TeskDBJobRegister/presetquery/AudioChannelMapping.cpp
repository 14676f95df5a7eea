/*
 * Parses hex digit pairs into channel masks, reporting malformed text but keeping what was read.
 */
#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

HRESULT ParseAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo& mapping, const std::wstring& text) {
  for (BYTE& mask : mapping.source_channels) mask = 0;
  // "0102F" gives two channels with masks 1 and 2; the leftover F makes the result S_FALSE.
  const std::size_t count = std::min<std::size_t>(text.size() / 2, TESK_AUDIO_MAPPING_CHANNELS);
  mapping.channel_count = static_cast<INT>(count);
  bool whole = text.size() == count * 2;
  for (std::size_t i = 0; i < count; ++i) {
    const wchar_t pair[3] = {text[2 * i], text[2 * i + 1], L'\0'};
    wchar_t* end = nullptr;
    const long value = std::wcstol(pair, &end, 16);
    mapping.source_channels[i] = end == pair ? 0 : static_cast<BYTE>(static_cast<unsigned long>(value) & 0xFF);
    // Both characters are tested because wcstol alone would accept a leading space or sign.
    whole = whole && std::iswxdigit(static_cast<wint_t>(pair[0])) && std::iswxdigit(static_cast<wint_t>(pair[1]));
  }
  return whole ? S_OK : S_FALSE;
}
