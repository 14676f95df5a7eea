#pragma once
// How the progress dialog makes the process of a job: by the preset's
// encoder table, an encode process for the encoding tables (0 to 8), a
// remux process for the re-multiplexing ones (9, 10). Tests hand the
// dialog makers of their own.

#include <functional>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "TeskDBEncoderSetting.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskLogger.h"

using CodingProcessMaker = std::function<HRESULT(INT table, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                                                 ITeskDBRegisterJobInfo* job, UINT readerFlags, ICodingProcess** out)>;

// TESK_E_INVALID_PARAMETER, logged, for a table no process runs (the DVD
// image, the formats only the job server encodes, and unknown tables).
[[nodiscard]] HRESULT MakeCodingProcess(INT table, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                                        ITeskDBRegisterJobInfo* job, UINT readerFlags, ICodingProcess** out);
