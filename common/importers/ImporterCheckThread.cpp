#include "common/importers/ImporterCheckThread.h"

#include <system_error>

#include "platform/smb/ShareCallStop.h"
#include "platform/win/ErrnoResult.h"

HRESULT CImporterCheckThread::Start(std::function<void()> body) {
  std::lock_guard hold(lock_);
  StopLocked();
  stop_ = std::make_unique<platform::Event>(platform::Event::ResetMode::Manual);
  try {
    // A share call of the check gives up once the check is stopped, even
    // while its server has stalled.
    thread_ = std::thread([stop = stop_.get(), body = std::move(body)] {
      const platform::smb::ShareCallStop shareCallsStop(stop);
      body();
    });
  } catch (const std::system_error& error) {
    stop_.reset();
    return platform::HResultFromErrno(error.code().value());
  }
  return S_OK;
}

void CImporterCheckThread::Stop() {
  std::lock_guard hold(lock_);
  StopLocked();
}

void CImporterCheckThread::StopLocked() {
  if (!stop_) return;
  stop_->Set();
  if (thread_.joinable()) thread_.join();
  stop_.reset();
}
