#include "RovaReader/filereader/CFileReaderBase.h"

#include "platform/com/Boundary.h"

namespace {

// A new reference to the held record, under the caller's lock.
template <typename T>
HRESULT CopyHeld(const platform::ComPtr<T>& held, T** out, HRESULT absent) noexcept {
  if (!held) return absent;
  held.CopyTo(out);
  return S_OK;
}

}  // namespace

HRESULT CFileReaderBase::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  if (iid == platform::IidOf<IRovaFileReaderAudioChannelMap>()) {
    CAutoLock hold(&lock_);
    return channelMap_ ? channelMap_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  return ComObject::QueryInterface(iid, out);
}

HRESULT CFileReaderBase::Open(const wchar_t* path, UINT flags, ID3D11Device*, platform::Event* cancel) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    CloseLocked();
    const HRESULT hr = OpenFile(path, flags, cancel);
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

HRESULT CFileReaderBase::Close() noexcept try {
  CAutoLock hold(&lock_);
  CloseLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CFileReaderBase::CloseLocked() {
  CloseFile();
  path_.clear();
  videoInfo_.Reset();
  videoStreamInfo_.Reset();
  audioInfo_.Reset();
  audioStreamInfo_.Reset();
  userData_.Reset();
}

HRESULT CFileReaderBase::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = path_.c_str();
  return S_OK;
}

HRESULT CFileReaderBase::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  return CopyHeld(videoInfo_, out, E_INVALIDARG);
}

HRESULT CFileReaderBase::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  return CopyHeld(videoStreamInfo_, out, E_FAIL);
}

HRESULT CFileReaderBase::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  return CopyHeld(audioInfo_, out, E_INVALIDARG);
}

HRESULT CFileReaderBase::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  return CopyHeld(audioStreamInfo_, out, E_FAIL);
}

HRESULT CFileReaderBase::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  // Close drops the record; the lock keeps a caller from taking a reference
  // to one being released.
  CAutoLock hold(&lock_);
  return CopyHeld(userData_, out, E_FAIL);
}
