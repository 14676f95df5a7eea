#pragma once
// The old files an overwriting job may replace: those under the output's
// name and its numbered names ("<base>-0001<ext>" on) when the job starts.
// Each is moved aside under a hidden name beside it for the job's length,
// so that a job that fails, even after some of its parts took their names,
// puts every old file back as it was, and one that ends well keeps its own
// files and puts back only the old files no part of it replaced.

#include <string>
#include <vector>

#include "common/log/TeskLog.h"

class OldOutputFiles {
 public:
  // Nothing is moved without overwrite. A file that cannot be moved is
  // logged and stays where it is, for the job to replace.
  void MoveAside(const std::wstring& path, INT overwrite, const CTeskLog& log);
  // Once the job's own files are settled (a failed job's removed).
  void Settle(bool jobSucceeded, const CTeskLog& log);

 private:
  struct Moved {
    std::wstring path;
    std::wstring aside;
  };
  std::vector<Moved> moved_;
};
