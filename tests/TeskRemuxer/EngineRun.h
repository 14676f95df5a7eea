#pragma once
// Helpers for driving a remux engine as its caller does: the statuses it
// sends (with the state seen while each was sent), waiting for its end, and
// the files of a copy.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "TeskRemuxer.h"

struct EngineStatus {
  DWORD status;
  INT value;
  INT64 parameter;
  INT stateDuring;  // GetState inside the callback
  friend bool operator==(const EngineStatus& a, const EngineStatus& b) {
    return a.status == b.status && a.value == b.value;
  }
};

class StatusRecorder {
 public:
  // Records every status of engine.
  void Attach(ITeskFileRemuxerEngine* engine);
  // Forgets the statuses and the hook, for the next engine.
  void Clear();
  std::vector<EngineStatus> Statuses() const;
  // The statuses without throughput reports, as (status, value) pairs.
  std::vector<std::pair<DWORD, INT>> Milestones() const;

  using Hook = void (*)(void* user, const EngineStatus& status);
  // hook(user, status) runs after each status, on the engine's thread.
  void SetHook(Hook hook, void* user);

 private:
  static HRESULT Callback(DWORD status, INT value, INT64 parameter, void* context);

  ITeskFileRemuxerEngine* engine_ = nullptr;
  mutable std::mutex lock_;
  std::vector<EngineStatus> statuses_;
  Hook hook_ = nullptr;
  void* user_ = nullptr;
};

// Polls GetState every millisecond until the run has ended (the state,
// compared unsigned, above 2); false after timeoutMs.
bool WaitForEnd(ITeskFileRemuxerEngine* engine, int timeoutMs = 120000);
bool WaitForState(ITeskFileRemuxerEngine* engine, INT state, int timeoutMs = 120000);

std::vector<std::wstring> OutputFiles(ITeskFileRemuxerEngine* engine);

// A file of size bytes of a pattern that differs in every block.
void WriteSourceFile(const std::filesystem::path& path, std::uint64_t size);
// The files joined, compared with the source by cmp; the empty text when
// equal, else what cmp said.
std::string CompareJoined(const std::vector<std::wstring>& parts, const std::filesystem::path& source,
                          const std::filesystem::path& scratch);
