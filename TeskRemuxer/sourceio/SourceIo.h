#pragma once
// The external read I/O an engine reads its source through, local or over
// HTTP(S), logging through the engine's own logger: its failed reads are
// told from the end of the file, per handle.

#include <memory>

#include "common/codecsdk/CMCExtIO.h"
#include "common/log/TeskLog.h"

std::unique_ptr<CMCExtIO> MakeSourceIo(const CTeskLog& log);
