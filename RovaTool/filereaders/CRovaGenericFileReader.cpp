/*
 * Forwards file operations to one of three readers, chosen from the path at each Open. backEnd_ is
 * set only once that reader has opened the path, so a null backEnd_ means that nothing is open and
 * the reads, seeks and queries answer E_INVALIDARG without a call. lock_ is held across each
 * forwarded call, so Close cannot release the reader while another thread is inside it.
 */
#include "RovaTool/filereaders/CRovaGenericFileReader.h"

#include "RovaTool/filereaders/CHttpFileReader.h"
#include "RovaTool/filereaders/CNativeApiFileReader.h"
#include "RovaTool/filereaders/CShareFileReader.h"
#include "common/files/FileAccess.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"

namespace {

// What every operation answers while nothing is open, as a 64-bit value.
constexpr INT64 kNothingOpen = E_INVALIDARG;

}  // namespace

HRESULT CRovaGenericFileReader::Create(IRovaGenericFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaGenericFileReader>(out, platform::NoInit{}, logger);
}

CRovaGenericFileReader::CRovaGenericFileReader(IRovaLogger* logger) : log_(logger) {}

CRovaGenericFileReader::~CRovaGenericFileReader() {
  CAutoLock lock(&lock_);
  // Nothing is left to take a failed close on the way out.
  if (backEnd_) (void)backEnd_->Close();
}

HRESULT CRovaGenericFileReader::Open(const wchar_t* path) noexcept try {
  CAutoLock lock(&lock_);
  // Close takes lock_ again on this thread, so the lock must be re-entrant. If the old reader
  // fails to close, it stays in backEnd_ until a successful open replaces it.
  Close();
  platform::ComPtr<IRovaGenericFileReader> backEnd;
  // The HTTP test comes first; the null test spares IsReachedThroughSession a null path.
  const HRESULT created = IsHttpAddress(path) ? CHttpFileReader::Create(backEnd.ReleaseAndGetAddressOf(), log_.Get())
                          : path && IsReachedThroughSession(path)
                              ? CShareFileReader::Create(backEnd.ReleaseAndGetAddressOf(), log_.Get())
                              : CNativeApiFileReader::Create(backEnd.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(created)) return created;
  const HRESULT opened = backEnd->Open(path);
  if (FAILED(opened)) return opened;
  backEnd_ = std::move(backEnd);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaGenericFileReader::Close() noexcept {
  CAutoLock lock(&lock_);
  // S_FALSE still counts as success, so closing twice is no error.
  if (!backEnd_) return S_FALSE;
  const HRESULT hr = backEnd_->Close();
  // A reader that could not close is kept, so Close can be tried again.
  if (SUCCEEDED(hr)) backEnd_ = nullptr;
  return hr;
}

HRESULT CRovaGenericFileReader::SetFilePosition(INT64 distance, INT64* newPosition, INT moveMethod) noexcept {
  CAutoLock lock(&lock_);
  return backEnd_ ? backEnd_->SetFilePosition(distance, newPosition, moveMethod) : E_INVALIDARG;
}

HRESULT CRovaGenericFileReader::Read(BYTE* buffer, INT bytesWanted, UINT* bytesRead) noexcept {
  CAutoLock lock(&lock_);
  return backEnd_ ? backEnd_->Read(buffer, bytesWanted, bytesRead) : E_INVALIDARG;
}

INT64 CRovaGenericFileReader::GetFilePosition() noexcept {
  CAutoLock lock(&lock_);
  return backEnd_ ? backEnd_->GetFilePosition() : kNothingOpen;
}

INT64 CRovaGenericFileReader::GetFileSize() noexcept {
  CAutoLock lock(&lock_);
  // E_INVALIDARG widens to a negative number, apart from the -1 that the HTTP reader gives for an
  // unknown length.
  return backEnd_ ? backEnd_->GetFileSize() : kNothingOpen;
}

HRESULT CRovaGenericFileReader::GetLastModifiedTime(SYSTEMTIME* time) noexcept {
  CAutoLock lock(&lock_);
  return backEnd_ ? backEnd_->GetLastModifiedTime(time) : E_INVALIDARG;
}

PLATFORM_EXPORT HRESULT CreateRovaGenericFileReader(IRovaGenericFileReader** out, IRovaLogger* logger) {
  return CRovaGenericFileReader::Create(out, logger);
}
