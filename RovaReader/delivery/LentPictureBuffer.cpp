#include "RovaReader/delivery/LentPictureBuffer.h"

#include <cstring>
#include <new>

#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

namespace {

using platform::codecsdk::McPictureLoan;

class LentPictureBuffer final : public platform::ComObject<IRovaBuffer, IRovaSharedBuffer> {
 public:
  LentPictureBuffer(const McPictureLoan& loan, IRovaLogger* logger) : loan_(loan), log_(logger) {}
  ~LentPictureBuffer() override { LetLoanGo(); }

  const BYTE* GetReadPointer() noexcept override { return own_ ? own_->GetPointer() : loan_.pixels; }

  BYTE* GetPointer() noexcept override { return Own() ? own_->GetPointer() : nullptr; }
  INT GetLength() noexcept override { return own_ ? own_->GetLength() : loan_.bytes; }
  INT GetCapacity() noexcept override { return own_ ? own_->GetCapacity() : loan_.bytes; }
  INT GetOffset() noexcept override { return own_ ? own_->GetOffset() : 0; }
  HRESULT SetOffset(INT offset) noexcept override { return Own() ? own_->SetOffset(offset) : E_OUTOFMEMORY; }
  HRESULT SetLength(INT length) noexcept override { return Own() ? own_->SetLength(length) : E_OUTOFMEMORY; }
  HRESULT Allocate(INT length) noexcept override { return Own() ? own_->Allocate(length) : E_OUTOFMEMORY; }
  void Free() noexcept override {
    if (Own()) own_->Free();
  }
  HRESULT Clone(IRovaBuffer** out) noexcept override { return Own() ? own_->Clone(out) : E_OUTOFMEMORY; }
  HRESULT CopyTo(IRovaBuffer* destination) noexcept override {
    return Own() ? own_->CopyTo(destination) : E_OUTOFMEMORY;
  }

 private:
  // Whether the buffer has memory of its own, the lent bytes copied in.
  bool Own() noexcept {
    if (own_) return true;
    platform::ComPtr<IRovaBuffer> own;
    if (FAILED(CreateRovaBuffer(own.ReleaseAndGetAddressOf(), loan_.bytes, log_.Get())) || !own->GetPointer()) {
      log_.Error(L"no memory for a copy of a lent picture of %d bytes", loan_.bytes);
      return false;
    }
    std::memcpy(own->GetPointer(), loan_.pixels, static_cast<std::size_t>(loan_.bytes));
    own_ = std::move(own);
    LetLoanGo();
    return true;
  }

  void LetLoanGo() noexcept {
    if (loan_.release) loan_.release(loan_.hold);
    loan_.release = nullptr;
    loan_.pixels = nullptr;
  }

  McPictureLoan loan_;
  CRovaLog log_;
  platform::ComPtr<IRovaBuffer> own_;
};

}  // namespace

HRESULT CreateLentPictureBuffer(IRovaBuffer** out, const McPictureLoan& loan, IRovaLogger* logger) {
  if (!out) {
    if (loan.release) loan.release(loan.hold);
    return E_POINTER;
  }
  auto* buffer = new (std::nothrow) LentPictureBuffer(loan, logger);
  if (!buffer) {
    if (loan.release) loan.release(loan.hold);
    return E_OUTOFMEMORY;
  }
  buffer->AddRef();
  *out = buffer;
  return S_OK;
}
