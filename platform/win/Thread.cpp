#include "platform/win/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "platform/text/Utf.h"

namespace platform {

std::wstring SetCurrentThreadName(const std::wstring& name) {
  constexpr std::size_t kernelLimit = 15;
  std::string kernelName = WideToUtf8(name);
  if (kernelName.size() > kernelLimit) {
    // Cut before the character that does not fit whole.
    std::size_t end = kernelLimit;
    while (end > 0 && (static_cast<unsigned char>(kernelName[end]) & 0xC0) == 0x80) --end;
    kernelName.resize(end);
  }
  pthread_setname_np(pthread_self(), kernelName.c_str());
  return name;
}

void SetCurrentThreadLowestPriority() {
  // Linux keeps a nice value per thread; 19 is the weakest claim on the CPU.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

ULONGLONG GetTickCount64() {
  using namespace std::chrono;
  return static_cast<ULONGLONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

}  // namespace platform
