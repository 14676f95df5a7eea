#pragma once
// The messages of one registration, held until its transaction has ended:
// a job log row written inside the transaction would vanish with its
// rollback, and the failure it tells of with it.

#include <string>
#include <utility>
#include <vector>

#include "TeskDBJobRegister/logger/CDBLogger.h"

class DeferredLog {
 public:
  void Info(std::wstring text) { lines_.emplace_back(CDBLogger::Info, std::move(text)); }
  void Error(std::wstring text) { lines_.emplace_back(CDBLogger::Error, std::move(text)); }

  // Gives every line, in order, to host at its level, and writes each error
  // line as a row of jobLog, so that the job server's log tells of a failed
  // registration; either may be null. The texts are data, never formats.
  void Flush(ITeskLogger* host, CDBLogger* jobLog);

 private:
  std::vector<std::pair<CDBLogger::LogType, std::wstring>> lines_;
};
