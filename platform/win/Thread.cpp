#include "platform/win/Thread.h"

#include <pthread.h>

#include <chrono>

#include "platform/text/Utf.h"

namespace platform {

std::wstring SetCurrentThreadName(const std::wstring& name) {
  constexpr std::size_t kernelLimit = 15;
  std::string kernelName = WideToUtf8(name);
  if (kernelName.size() > kernelLimit) {
    kernelName.resize(kernelLimit);
    // Never cut a UTF-8 sequence in half.
    while (!kernelName.empty() && (static_cast<unsigned char>(kernelName.back()) & 0xC0) == 0x80) kernelName.pop_back();
    if (!kernelName.empty() && static_cast<unsigned char>(kernelName.back()) >= 0xC0) kernelName.pop_back();
  }
  pthread_setname_np(pthread_self(), kernelName.c_str());
  return name;
}

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

}  // namespace platform
