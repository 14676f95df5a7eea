#pragma once
// How every started encode run ends, whatever its result: the operator of a
// run that went well is stopped (which finishes the file), that of a failed
// or stopped run aborted (which removes what it wrote), the files of a
// successful run are listed, the parts a failed one's splits had finished
// removed (an old file under the name of the file it was writing stays),
// and the final status is posted.

#include <functional>
#include <string>
#include <vector>

#include "TeskEncOperator.h"
#include "common/log/TeskLog.h"

using EncodePost = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

// The run's result: E_ABORT for a stopped run, else runResult, or the
// failure of StopEncode when the run itself went well. An operator without
// ITeskEncOpeartor4 is stopped in every case. resultFiles gets the
// operator's files after a success.
[[nodiscard]] HRESULT EndEncodeRun(HRESULT runResult, ITeskEncOpeartor& encodeOperator, const CTeskLog& log,
                                   const EncodePost& post, std::vector<std::wstring>& resultFiles);
