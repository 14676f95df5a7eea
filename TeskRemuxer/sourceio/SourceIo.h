#pragma once
// The external read I/O an engine reads its source through, local or over
// HTTP(S), logging through the engine's own logger: its failed reads are
// told from the end of the file, per handle.

#include <memory>
#include <string>

#include "common/codecsdk/CMCExtIO.h"
#include "common/log/TeskLog.h"

std::unique_ptr<CMCExtIO> MakeSourceIo(const CTeskLog& log);

// The I/O made and opened on path, an HTTP(S) address or a local file: a
// local file is read through the same I/O, whose failed reads are told from
// the end of the file.
[[nodiscard]] HRESULT OpenSourceIo(const CTeskLog& log, const std::wstring& path, std::unique_ptr<CMCExtIO>& io);
