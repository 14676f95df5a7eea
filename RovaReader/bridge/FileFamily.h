#pragma once
// Which kind of reader a file's extension calls for.

#include <string_view>

enum class FileFamily {
  MpegMp4,   // the codec-SDK readers or the low-level reader, in the order the flags set
  Matroska,  // the low-level reader
  WindowsMedia,
  Avi,
  SdkAudio,  // audio the codec-SDK readers decode
  Wav,
  Flac,
  OggVorbis,
  OggOpus,
  StillWic,
  StillGdiplus,
  Avif,
  JpegXl,
  WebP,
  Unknown,
};

FileFamily FamilyOfExtension(std::wstring_view extension);

// Whether callers are told the engine reads the extension. GIF is read but
// not offered.
bool IsOfferedExtension(std::wstring_view extension);
