#pragma once
// The encode engine's next output file: common/engines/PreparedOutputFile.h in the
// engine's own result codes (TESK_E_WRITE_FILE when a finished file cannot
// take its name, TESK_E_INVALID_PATH for an old output that is no regular
// file, and those of TeskEncEngine/output/OutputFileNaming.h).

#include "common/engines/PreparedOutputFile.h"

[[nodiscard]] HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                                        PreparedOutputFile& out);
