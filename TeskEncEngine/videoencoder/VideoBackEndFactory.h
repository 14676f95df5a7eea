#pragma once
// The CreateInstance routine every video back end shares: allocate,
// construct with the logger and the source format, run the class's Init
// with the caller's settings record (an exception is E_FAIL), and hand out
// ITeskVideoEncoder with the count at 1. A failure destroys the object,
// which closes what Init had opened, and leaves out unwritten.

#include <new>

#include "TeskLogger.h"
#include "TeskVideoEncoder.h"

template <typename BackEnd, typename Record>
[[nodiscard]] HRESULT CreateVideoBackEndInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                                 Record* record) {
  if (!out) return E_POINTER;
  BackEnd* backEnd = nullptr;
  try {
    backEnd = new (std::nothrow) BackEnd(logger, format);
  } catch (...) {
    return E_FAIL;
  }
  if (!backEnd) return E_OUTOFMEMORY;
  HRESULT hr = E_FAIL;
  try {
    hr = record ? backEnd->Init(record) : E_POINTER;
  } catch (...) {
    hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) hr = backEnd->QueryInterface(platform::IidOf<ITeskVideoEncoder>(), reinterpret_cast<void**>(out));
  if (FAILED(hr)) delete backEnd;
  return hr;
}
