/*
 * Gathers the libjxl decoder and thread runner functions into one table of pointers. Bind looks
 * each name up through two LazyLibrary objects, fills a local table, and copies it to api_ only
 * when no lookup has failed. Api() therefore holds null pointers until a Bind has returned S_OK,
 * so callers bind before they call through it.
 */
#include "RovaReader/stills/JxlLibrary.h"

JxlLibraryPaths InstalledJxlLibraries() { return {VYRA_JXL_LIBRARY, VYRA_JXL_THREADS_LIBRARY}; }

HRESULT JxlLibrary::Bind(const CRovaLog& log) {
  // The table is published whole, so one non-null pointer vouches for the others.
  if (api_.runner) return S_OK;
  JxlApi api;
  HRESULT hr = S_OK;
  const auto bind = [&](LazyLibrary& library, const char* name, auto& entry) {
    // After the first failure the remaining lookups are skipped, and hr keeps that first error.
    if (SUCCEEDED(hr)) hr = library.Entry(name, entry, log);
  };
  bind(decoder_, "JxlDecoderCreate", api.decoderCreate);
  bind(decoder_, "JxlDecoderDestroy", api.decoderDestroy);
  bind(decoder_, "JxlDecoderSubscribeEvents", api.subscribeEvents);
  bind(decoder_, "JxlDecoderSetUnpremultiplyAlpha", api.setUnpremultiplyAlpha);
  bind(decoder_, "JxlDecoderSetParallelRunner", api.setParallelRunner);
  bind(decoder_, "JxlDecoderSetInput", api.setInput);
  bind(decoder_, "JxlDecoderCloseInput", api.closeInput);
  bind(decoder_, "JxlDecoderProcessInput", api.processInput);
  bind(decoder_, "JxlDecoderGetBasicInfo", api.getBasicInfo);
  bind(decoder_, "JxlDecoderRewind", api.rewind);
  bind(decoder_, "JxlDecoderGetFrameHeader", api.getFrameHeader);
  bind(decoder_, "JxlDecoderSetMultithreadedImageOutCallback", api.setImageOutCallback);
  bind(decoder_, "JxlDecoderSetPreferredColorProfile", api.setPreferredColorProfile);
  bind(decoder_, "JxlColorEncodingSetToSRGB", api.colorEncodingSetToSrgb);
  bind(threads_, "JxlResizableParallelRunnerCreate", api.runnerCreate);
  bind(threads_, "JxlResizableParallelRunnerDestroy", api.runnerDestroy);
  bind(threads_, "JxlResizableParallelRunnerSuggestThreads", api.runnerSuggestThreads);
  bind(threads_, "JxlResizableParallelRunnerSetThreads", api.runnerSetThreads);
  bind(threads_, "JxlResizableParallelRunner", api.runner);
  if (FAILED(hr)) return hr;
  // A failed bind returns before this copy, so the next call tries the lookups again.
  api_ = api;
  return S_OK;
}
