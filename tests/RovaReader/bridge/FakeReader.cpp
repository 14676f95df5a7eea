/*
 * Scripted readers and the factory table that makes them. A factory consults the script of its
 * kind when it is called, and the reader it makes consults the same script again on later calls,
 * so a test can change the script between steps. What is asked of the readers lands in the
 * FakeWorld they share, which must therefore outlive both the table and the readers.
 */
#include "FakeReader.h"

#include <cstring>
#include <stdexcept>

#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"

ReaderFactories FakeWorld::Factories() {
  ReaderFactories factories;
  for (size_t i = 0; i < factories.size(); ++i) {
    const auto kind = static_cast<ReaderKind>(i);
    factories[i] = [this, kind](IRovaFileReader** out, IRovaLogger*) {
      // The throw comes before createResult is looked at, so with both scripted the caller sees
      // the exception and no reader is counted in alive.
      if (Script(kind).throwOnCreate) throw std::runtime_error("library not found");
      const HRESULT result = Script(kind).createResult;
      if (FAILED(result)) return result;
      return platform::CreateComObject<FakeReader>(out, platform::NoInit{}, *this, kind);
    };
  }
  return factories;
}

FakeReader::FakeReader(FakeWorld& world, ReaderKind kind) : world_(world), kind_(kind) { ++world_.alive; }

FakeReader::~FakeReader() {
  --world_.alive;
  world_.calls.push_back(L"Destroyed");
}

HRESULT FakeReader::Open(const wchar_t* path, UINT flags, ID3D11Device*, platform::Event*) noexcept {
  world_.opens.push_back({kind_, flags});
  world_.calls.push_back(L"Open");
  const FakeScript& script = world_.Script(kind_);
  // A failed open is still journalled, but leaves the path and the active state as they were.
  if (SUCCEEDED(script.openResult)) {
    path_ = path;
    active_ = 1;
  }
  return script.openResult;
}

HRESULT FakeReader::Close() noexcept {
  world_.calls.push_back(L"Close");
  path_.clear();
  return S_OK;
}

// The pointer leads into path_ itself, so it holds only until the next Open or Close changes that
// string.
HRESULT FakeReader::GetPath(const wchar_t** path) noexcept {
  *path = path_.c_str();
  return S_OK;
}

HRESULT FakeReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  const FakeScript& script = world_.Script(kind_);
  if (SUCCEEDED(script.streamFormatResult)) *format = script.format;
  return script.streamFormatResult;
}

HRESULT FakeReader::GetVideoInfo(IRovaVideoInfo**) noexcept { return E_NOTIMPL; }
HRESULT FakeReader::GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT FakeReader::GetTotalFrames(INT* frames) noexcept {
  *frames = 300;
  return S_OK;
}

HRESULT FakeReader::GetAudioInfo(IRovaAudioInfo**) noexcept { return E_NOTIMPL; }
HRESULT FakeReader::GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT FakeReader::GetAudioLength(INT64* sampleFrames) noexcept {
  *sampleFrames = 48000;
  return S_OK;
}

// A sleeping reader has let its decoders go and cannot deliver.
HRESULT FakeReader::GetVideoBuffer(INT frame, UINT, IRovaVideoFrame* destination, UINT flags) noexcept {
  // Journalled before the activity check, so a read refused with E_FAIL shows up in the calls too.
  world_.calls.push_back(platform::FormatWide(L"GetVideoBuffer(%d, %d)", frame, static_cast<INT>(flags)));
  if (!active_) return E_FAIL;
  const FakeScript& script = world_.Script(kind_);
  // Both events are needed: with only one set, the read neither signals nor waits.
  if (script.videoReadHeld && script.releaseVideoRead) {
    script.videoReadHeld->Set();
    script.releaseVideoRead->Wait();
  }
  if (script.setsTimeCode) {
    const RovaTimeCode code{0, 30, 1, 2, 3, 4};
    const HRESULT hr = destination->SetTimeCode(&code);
    if (FAILED(hr)) return hr;
  }
  if (script.pictureFourCC) {
    platform::ComPtr<IRovaSystemMemoryVideoFrame> memory;
    // Only a system-memory destination can take the picture; for another kind the failed query
    // becomes the result of the read.
    HRESULT hr = destination->QueryInterface(IID_IRovaSystemMemoryVideoFrame, memory.ReleaseAndGetVoidAddress());
    if (FAILED(hr)) return hr;
    hr = memory->Allocate(script.pictureFourCC, script.pictureWidth, script.pictureHeight);
    if (FAILED(hr)) return hr;
    std::memset(memory->GetBufferPointer(), 0, static_cast<size_t>(memory->GetBufferSize()));
  }
  return S_OK;
}

HRESULT FakeReader::GetAudioBuffer(INT64, BYTE*, INT, INT* delivered, INT) noexcept {
  world_.calls.push_back(L"GetAudioBuffer");
  if (!active_) return E_FAIL;
  // A successful read of no samples, so the caller's buffer stays untouched.
  if (delivered) *delivered = 0;
  return S_OK;
}

HRESULT FakeReader::Activate(INT active) noexcept {
  world_.calls.push_back(platform::FormatWide(L"Activate(%d)", active));
  active_ = active;
  return S_OK;
}

HRESULT FakeReader::GetUserData(IRovaUserData**) noexcept { return E_NOTIMPL; }

INT FakeReader::IsActive() noexcept { return active_; }

HRESULT FakeReader::GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  return GetVideoBuffer(frame, fourCC, destination, flags);
}
