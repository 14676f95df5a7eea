/*
 * Records what a remux engine reports and lets a test wait for it and check its files. Statuses
 * arrive on the engine's thread and are read from the test's thread, so the list and the hook
 * share one mutex. Attach must come before Start for the record to be complete, and the recorder
 * must outlive the engine's callbacks. For copies, WriteSourceFile makes the input and
 * CompareJoined checks the parts against it.
 */
#include "EngineRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/text/Utf.h"
#include "support/RunProgram.h"

void StatusRecorder::Attach(ITeskFileRemuxerEngine* engine) {
  // Set before the callback is registered, because Callback reads the engine's state through this
  // pointer.
  engine_ = engine;
  EXPECT_EQ(S_OK, engine->SetStatusCallback(&StatusRecorder::Callback, this));
}

void StatusRecorder::Clear() {
  std::lock_guard hold(lock_);
  statuses_.clear();
  hook_ = nullptr;
  user_ = nullptr;
}

void StatusRecorder::SetHook(Hook hook, void* user) {
  std::lock_guard hold(lock_);
  hook_ = hook;
  user_ = user;
}

HRESULT StatusRecorder::Callback(DWORD status, INT value, INT64 parameter, void* context) {
  auto& self = *static_cast<StatusRecorder*>(context);
  // The state is asked for before the lock is taken, so the engine is never called with the mutex
  // held.
  const EngineStatus entry{status, value, parameter, self.engine_->GetState()};
  Hook hook = nullptr;
  void* user = nullptr;
  {
    std::lock_guard hold(self.lock_);
    self.statuses_.push_back(entry);
    hook = self.hook_;
    user = self.user_;
  }
  // Called on copies and outside the lock, so a hook may itself call Statuses or SetHook; the
  // mutex is not recursive and would deadlock.
  if (hook) hook(user, entry);
  return S_OK;
}

std::vector<EngineStatus> StatusRecorder::Statuses() const {
  std::lock_guard hold(lock_);
  return statuses_;
}

std::vector<std::pair<DWORD, INT>> StatusRecorder::Milestones() const {
  std::vector<std::pair<DWORD, INT>> milestones;
  for (const EngineStatus& entry : Statuses())
    if (entry.status != TeskRemuxerEngineStatus_RemuxThroughput) milestones.emplace_back(entry.status, entry.value);
  return milestones;
}

bool WaitForState(ITeskFileRemuxerEngine* engine, INT state, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // A state that lasts less than the polling interval can be missed, so this suits states the
  // engine stays in.
  while (engine->GetState() != state) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool WaitForEnd(ITeskFileRemuxerEngine* engine, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // States 0 to 2 count as running. The unsigned compare makes a negative state a very large
  // number, so it ends the wait too.
  while (static_cast<UINT>(engine->GetState()) <= 2) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<std::wstring> OutputFiles(ITeskFileRemuxerEngine* engine) {
  std::vector<std::wstring> files;
  for (INT i = 0; i < engine->GetResultOutputFileCount(); ++i) {
    const wchar_t* path = nullptr;
    if (SUCCEEDED(engine->GetResultOutputFilePath(i, &path))) files.emplace_back(path);
  }
  return files;
}

void WriteSourceFile(const std::filesystem::path& path, std::uint64_t size) {
  std::ofstream file(path, std::ios::binary);
  std::vector<std::uint32_t> block(16384);
  for (std::uint64_t done = 0, index = 0; done < size; done += block.size() * 4, ++index) {
    // The sum wraps at 32 bits. Each 65536-byte block starts from another multiple, so swapped or
    // repeated blocks show in a comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint32_t>(index * 2654435761u + i);
    // The last block is cut to what remains: 100000 bytes are written as 65536 and 34464.
    const std::uint64_t bytes = std::min<std::uint64_t>(size - done, block.size() * 4);
    file.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(bytes));
  }
}

std::string CompareJoined(const std::vector<std::wstring>& parts, const std::filesystem::path& source,
                          const std::filesystem::path& scratch) {
  {
    std::ofstream joined(scratch, std::ios::binary);
    for (const std::wstring& part : parts) {
      std::ifstream in(platform::WideToUtf8(part), std::ios::binary);
      // Inserting an empty file would fail the stream for every part after it.
      if (in.peek() != std::ifstream::traits_type::eof()) joined << in.rdbuf();
    }
  }
  // The inner scope has closed the joined file by now, so all its bytes are written out before cmp
  // reads it.
  const ProgramResult result = RunProgram({"cmp", scratch.string(), source.string()});
  std::filesystem::remove(scratch);
  return result.exitCode == 0 ? std::string()
                              : result.output + result.errors + " (cmp " + std::to_string(result.exitCode) + ")";
}
