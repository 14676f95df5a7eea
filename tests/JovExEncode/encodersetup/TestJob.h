/*
 * Builds a job through the real job database library, sets its destination and adds the given
 * sources in order. A null result means that a step failed, so callers check it before use.
 */
#pragma once
// Job descriptions of the encode tests, made by the job database library
// beside the program as the exporter makes them.

#include <string>
#include <utility>
#include <vector>

#include "TeskDBJobRegister.h"
#include "TeskDBRegisterJobInfo.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"

// Both points default to -1, so a test can give just the path.
struct TestJobSource {
  std::wstring path;
  INT64 in = -1;
  INT64 out = -1;
};

inline platform::ComPtr<ITeskDBRegisterJobInfo> MakeTestJob(const std::wstring& destination,
                                                            const std::vector<TestJobSource>& sources = {}) {
  // Static, so all calls from one test source file that includes this header share one loaded
  // library until the program ends.
  static platform::ServerClient server(L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister);
  platform::ComPtr<ITeskDBRegisterJobInfo> job;
  if (FAILED(server.Load()) || FAILED(server.CreateInstance(job.ReleaseAndGetAddressOf()))) return job;
  // An empty destination is left unset, which gives the tests a job without one.
  if (!destination.empty() && FAILED(job->SetDestination(destination.c_str(), 1))) return nullptr;
  for (const TestJobSource& source : sources) {
    platform::ComPtr<ITeskDBRegisterSourceInfo> info;
    if (FAILED(job->CreateSourceInfo(info.ReleaseAndGetAddressOf()))) return nullptr;
    if (FAILED(info->SetFilePath(source.path.c_str()))) return nullptr;
    info->SetInOut(source.in, source.out);
    if (FAILED(job->AddSourceInfo(info.Get()))) return nullptr;
  }
  return job;
}
