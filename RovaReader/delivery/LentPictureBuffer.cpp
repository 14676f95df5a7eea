#include "RovaReader/delivery/LentPictureBuffer.h"

#include <cstring>
#include <new>
#include <utility>

#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// The face by which a frame's buffer is told to be a lent picture.
struct ILentPictureBuffer : IUnknown {
  // The frame's own buffer, or the copy made into it; null once taken.
  virtual platform::ComPtr<IRovaBuffer> TakeOwnBuffer() noexcept = 0;

 protected:
  ~ILentPictureBuffer() = default;
};
PLATFORM_INTERFACE_ID(ILentPictureBuffer, "6E2C9F41-3B7D-4A58-9C0E-51D8A7B3F2C6");

namespace {

using platform::codecsdk::McPictureLoan;

void LetGo(McPictureLoan& loan) noexcept {
  if (loan.release) loan.release(loan.hold);
  loan.release = nullptr;
  loan.pixels = nullptr;
}

class LentPictureBuffer final : public platform::ComObject<IRovaBuffer, IRovaSharedBuffer, ILentPictureBuffer> {
 public:
  LentPictureBuffer(const McPictureLoan& loan, platform::ComPtr<IRovaBuffer> spare, IRovaLogger* logger)
      : loan_(loan), spare_(std::move(spare)), log_(logger) {}
  ~LentPictureBuffer() override { LetGo(loan_); }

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

  platform::ComPtr<IRovaBuffer> TakeOwnBuffer() noexcept override {
    LetGo(loan_);
    return own_ ? std::move(own_) : std::move(spare_);
  }

 private:
  // Whether the buffer has memory of its own, the lent bytes copied in: the
  // frame's buffer kept aside, or new memory when it was taken or is short.
  bool Own() noexcept {
    if (own_) return true;
    if (!loan_.pixels) return false;
    platform::ComPtr<IRovaBuffer> own = std::move(spare_);
    if (!own || FAILED(own->SetLength(loan_.bytes)) || !own->GetPointer()) {
      if (FAILED(CreateRovaBuffer(own.ReleaseAndGetAddressOf(), loan_.bytes, log_.Get())) || !own->GetPointer()) {
        log_.Error(L"no memory for a copy of a lent picture of %d bytes", loan_.bytes);
        return false;
      }
    }
    std::memcpy(own->GetPointer(), loan_.pixels, static_cast<std::size_t>(loan_.bytes));
    own_ = std::move(own);
    LetGo(loan_);
    return true;
  }

  McPictureLoan loan_;
  platform::ComPtr<IRovaBuffer> spare_;
  CRovaLog log_;
  platform::ComPtr<IRovaBuffer> own_;
};

// The frame's buffer when it is a lent picture.
platform::ComPtr<ILentPictureBuffer> LentBufferOf(IRovaSystemMemoryVideoFrame* frame) {
  platform::ComPtr<IRovaBuffer> buffer;
  if (FAILED(frame->GetBuffer(buffer.ReleaseAndGetAddressOf()))) return nullptr;
  return platform::QueryAs<ILentPictureBuffer>(buffer.Get());
}

}  // namespace

HRESULT LendToFrame(IRovaSystemMemoryVideoFrame* frame, const McPictureLoan& loan, IRovaLogger* logger) {
  McPictureLoan held = loan;
  if (!frame) {
    LetGo(held);
    return E_POINTER;
  }
  // A frame over a lent picture passes on the buffer it kept aside.
  platform::ComPtr<IRovaBuffer> own;
  if (const auto lent = LentBufferOf(frame))
    own = lent->TakeOwnBuffer();
  else
    (void)frame->GetBuffer(own.ReleaseAndGetAddressOf());  // a frame without one keeps none aside
  auto* buffer = new (std::nothrow) LentPictureBuffer(held, std::move(own), logger);
  if (!buffer) {
    LetGo(held);
    return E_OUTOFMEMORY;
  }
  const platform::ComPtr<IRovaBuffer> made(static_cast<IRovaBuffer*>(buffer));
  frame->ExchangeBuffer(made.Get(), nullptr);
  return S_OK;
}

void TakeBackOwnBuffer(IRovaSystemMemoryVideoFrame* frame) {
  const auto lent = LentBufferOf(frame);
  if (!lent) return;
  // Without a buffer of its own the frame allocates one as it is written.
  frame->ExchangeBuffer(lent->TakeOwnBuffer().Get(), nullptr);
}
