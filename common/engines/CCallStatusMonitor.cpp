#include "common/engines/CCallStatusMonitor.h"

#include <system_error>
#include <utility>

#include "platform/win/Thread.h"

namespace {

constexpr DWORD kLookIntervalMs = 1000;
constexpr ULONGLONG kSlowCallMs = 60000;

class SystemWatchdogClock final : public WatchdogClock {
 public:
  ULONGLONG NowMs() override { return platform::GetTickCount64(); }
  bool WaitForStop(platform::Event& stop, DWORD ms) override { return stop.Wait(ms) == WAIT_OBJECT_0; }
};

}  // namespace

CCallStatusMonitor::CCallStatusMonitor(ITeskLogger* logger, std::shared_ptr<WatchdogClock> clock)
    : logger_(logger), clock_(clock ? std::move(clock) : std::make_shared<SystemWatchdogClock>()) {}

CCallStatusMonitor::~CCallStatusMonitor() {
  if (!stop_) return;
  stop_->Set();
  if (thread_.joinable()) thread_.join();
}

HRESULT CCallStatusMonitor::Start() {
  if (stop_) return S_FALSE;
  stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  try {
    thread_ = std::thread([this] { Watch(); });
  } catch (const std::system_error&) {
    stop_.reset();
    return E_FAIL;
  }
  return S_OK;
}

void CCallStatusMonitor::SetStatus(const wchar_t* text) {
  // Set for every unit a multiplexer pushes: the text's room is kept.
  std::lock_guard held(lock_);
  status_.assign(text ? text : L"");
}

std::wstring CCallStatusMonitor::CurrentStatus() {
  std::lock_guard held(lock_);
  return status_;
}

void CCallStatusMonitor::Watch() {
  platform::SetCurrentThreadName(L"CallStatusMonitor");
  ULONGLONG changedAt = clock_->NowMs();
  std::wstring previous;
  while (!clock_->WaitForStop(*stop_, kLookIntervalMs)) {
    std::wstring current = CurrentStatus();
    const ULONGLONG now = clock_->NowMs();
    if (current != previous) {
      previous.swap(current);
      changedAt = now;
    } else if (!current.empty() && now - changedAt > kSlowCallMs) {
      if (logger_) logger_->WarnLog(L"Last status too slow - [%s]", current.c_str());
      changedAt = now;
    }
  }
}
