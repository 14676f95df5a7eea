#pragma once
// The external read I/O an engine reads its source through, local or over
// HTTP(S), logging through the engine's own logger: its failed reads are
// told from the end of the file, per handle.

#include <memory>
#include <string>

#include "common/codecsdk/CMCExtIO.h"
#include "common/log/TeskLog.h"

std::unique_ptr<CMCExtIO> MakeSourceIo(const CTeskLog& log);

// A new I/O initialised on the source at path, a local file or one over
// HTTP(S) (which is logged).
[[nodiscard]] HRESULT OpenSourceIo(const CTeskLog& log, const std::wstring& path, std::unique_ptr<CMCExtIO>& io);
