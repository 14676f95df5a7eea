#pragma once
// The names the export page shows for the reader engine's media format
// codes. A code without a name gives the empty text.

#include <cstdint>
#include <string>

// Video and still-image codes; the still-image code 0x10001101 (an image
// format the reader names itself) gives callerText.
std::wstring GetVideoFormatDisplayName(std::uint32_t code, const wchar_t* callerText);
std::wstring GetAudioFormatDisplayName(std::uint32_t code);
std::wstring GetContainerFormatDisplayName(std::uint32_t code);
