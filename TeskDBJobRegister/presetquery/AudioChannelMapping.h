#pragma once
// The text form of an audio channel map: two hex digits a channel, each
// the mask of the source channels the output channel takes.

#include <string>

#include "TeskDBPresetRecords.h"
#include "platform/com/Result.h"

// Sets the channel count (half the text's length, at most 8) and the eight
// masks; a pair that does not start with a hex digit gives mask 0, one that
// has a single digit gives that digit. use_audio_channel_mapping is left
// as it is. S_OK when every pair was two hex digits and nothing was left
// over, S_FALSE when the text did not parse whole (the masks are filled as
// far as they were read).
[[nodiscard]] HRESULT ParseAudioChannelMapping(_TeskEncodeAudioChannelMappingInfo& mapping, const std::wstring& text);
