#pragma once
// The checksum that identifies a movie file in the browser's clip cache: the
// CRC-32 of the file's first 4096 bytes with the importer id and the path
// laid over their start (common/importers/ClipCheckSum.h). The same content at another
// path is another clip.

#include <string_view>

#include "common/log/JovLog.h"
#include "platform/com/Result.h"

struct MovieCheckSum {
  DWORD checkSum = 0;
  LONGLONG fileSize = 0;
};

// S_OK with the checksum and the file's size; E_FAIL, logged as a warning,
// for a file that cannot be opened, is empty or cannot be read.
[[nodiscard]] HRESULT CalculateMovieCheckSum(std::wstring_view importerName, std::wstring_view idText,
                                             std::wstring_view path, const CJovLog& log, MovieCheckSum& result);
