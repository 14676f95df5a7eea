/*
 * Loads the reader library when it is not loaded yet and looks up its four factories on each call,
 * handing them over only as a complete set.
 */
#include "RovaPlayer/timeline/ReaderLibrary.h"

#include <mutex>

#include "platform/win/Module.h"

HRESULT LoadReaderFactories(ReaderFactories* out) {
  static std::mutex lock;
  static platform::Module library;
  // Held through load and lookup, so two threads cannot load the library at once.
  std::lock_guard guard(lock);
  if (!library.IsLoaded()) {
    const HRESULT hr = library.Load(L"RovaReader.dll");
    if (FAILED(hr)) return hr;
  }
  // Filled locally first, so a missing export leaves the caller's set untouched.
  ReaderFactories factories;
  factories.createFileReader = library.Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  factories.createDummyReader = library.Export<decltype(&CreateRovaDummyReader)>("CreateRovaDummyReader");
  factories.createFrameRateConvertReader =
      library.Export<decltype(&CreateRovaFrameRateConvertReader)>("CreateRovaFrameRateConvertReader");
  factories.createSectionFileReader =
      library.Export<decltype(&CreateRovaSectionFileReader)>("CreateRovaSectionFileReader");
  if (!factories.createFileReader || !factories.createDummyReader || !factories.createFrameRateConvertReader ||
      !factories.createSectionFileReader)
    return E_FAIL;
  *out = factories;
  return S_OK;
}
