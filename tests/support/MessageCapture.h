/*
 * Construction swaps the debug output sink and file descriptor 2 for the whole process, and Stop
 * puts both back. Captures that overlap must therefore end in reverse order.
 */
#pragma once
// The lines of the diagnostic channel, and whatever reaches standard error
// behind its back, while the object lives.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win/DebugOutput.h"

class MessageCapture {
 public:
  // Standard error goes to the file meanwhile.
  explicit MessageCapture(std::filesystem::path file) : file_(std::move(file)) {
    // The sink holds this pointer, so the object must stay in place until Stop.
    previous_ = platform::SetDebugOutputSink([this](const std::wstring& line) { lines_.push_back(line); });
    // Text buffered earlier still goes to the old standard error.
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int target = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(target, 2);
    ::close(target);
  }
  ~MessageCapture() { Stop(); }
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;

  // Runs once: saved_ is -1 afterwards, so the destructor may follow an explicit call.
  void Stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    platform::SetDebugOutputSink(previous_);
  }
  const std::vector<std::wstring>& Lines() const { return lines_; }
  std::string StandardError() const {
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::filesystem::path file_;
  platform::DebugOutputSink previous_;
  std::vector<std::wstring> lines_;
  int saved_ = -1;
};
