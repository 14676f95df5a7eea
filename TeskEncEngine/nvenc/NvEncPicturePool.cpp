/*
 * Moves shared picture pointers between a free and a queued list, both under one lock; a picture
 * taken from either list is out of the pool until it is returned or queued. One condition variable
 * serves both lists, so a change wakes every waiter and each looks at its own list again.
 */
#include "TeskEncEngine/nvenc/NvEncPicturePool.h"

#include "platform/hw/NvEncoder.h"

HRESULT NvEncPicturePool::Create(ID3D11Device* device, UINT width, UINT height, std::uint32_t bufferFormat, int count) {
  const DXGI_FORMAT format = platform::hw::TextureFormatOf(bufferFormat);
  if (format == DXGI_FORMAT_UNKNOWN || !device) return E_FAIL;
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc.Count = 1;
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_WRITE;
  std::lock_guard<std::mutex> hold(lock_);
  // A failure part way leaves the pictures already made in the free list without opening the pool;
  // Clear drops them.
  for (int i = 0; i < count; ++i) {
    auto picture = std::make_shared<ENC_PICTURE>();
    const HRESULT hr = device->CreateTexture2D(&desc, nullptr, picture->texture.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    free_.push_back(std::move(picture));
  }
  open_ = true;
  return S_OK;
}

void NvEncPicturePool::Close() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = false;
  }
  changed_.notify_all();
}

void NvEncPicturePool::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  free_.clear();
  queued_.clear();
}

// Does not ask whether the pool is open, so pictures can still come back while the queue empties
// after Close.
void NvEncPicturePool::ReturnFree(std::shared_ptr<ENC_PICTURE> picture) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    free_.push_back(std::move(picture));
  }
  changed_.notify_all();
}

bool NvEncPicturePool::Queue(std::shared_ptr<ENC_PICTURE> picture) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!open_) return false;
    queued_.push_back(std::move(picture));
  }
  changed_.notify_all();
  return true;
}

std::shared_ptr<ENC_PICTURE> NvEncPicturePool::NextQueued(bool* finished) {
  std::lock_guard<std::mutex> hold(lock_);
  *finished = false;
  if (queued_.empty()) {
    *finished = !open_;
    return nullptr;
  }
  std::shared_ptr<ENC_PICTURE> picture = std::move(queued_.front());
  queued_.pop_front();
  return picture;
}

void NvEncPicturePool::WaitForWork() {
  std::unique_lock<std::mutex> hold(lock_);
  // A wake promises no picture, as it may be the time limit or a returned free picture; NextQueued
  // has to be asked again.
  if (queued_.empty() && open_) changed_.wait_for(hold, std::chrono::milliseconds(1));
}
