#pragma once
// One job of a movie export as the progress dialog runs it: the job
// description the process reads, and the files the job produced once it
// finished. The list of them passes from the job preparation through the
// progress dialog to the post actions.

#include <memory>
#include <string>
#include <vector>

#include "TeskDBRegisterJobInfo.h"
#include "platform/com/ComPtr.h"

struct ENCODE_JOB_INFO {
  platform::ComPtr<ITeskDBRegisterJobInfo> job;
  std::vector<std::wstring> outputFiles;
};

using EncodeJobList = std::vector<std::shared_ptr<ENCODE_JOB_INFO>>;
