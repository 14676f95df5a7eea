#pragma once
// libjxl's decoder and thread runner, opened by their sonames the first
// time a JPEG XL file is read: a machine without them fails that open with
// a log line and reads every other format.

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/resizable_parallel_runner.h>

#include <filesystem>

#include "RovaReader/stills/LazyLibrary.h"

struct JxlLibraryPaths {
  std::filesystem::path decoder;
  std::filesystem::path threads;
};

// The libjxl the engine was built against.
JxlLibraryPaths InstalledJxlLibraries();

struct JxlApi {
  decltype(&JxlDecoderCreate) decoderCreate = nullptr;
  decltype(&JxlDecoderDestroy) decoderDestroy = nullptr;
  decltype(&JxlDecoderSubscribeEvents) subscribeEvents = nullptr;
  decltype(&JxlDecoderSetUnpremultiplyAlpha) setUnpremultiplyAlpha = nullptr;
  decltype(&JxlDecoderSetParallelRunner) setParallelRunner = nullptr;
  decltype(&JxlDecoderSetInput) setInput = nullptr;
  decltype(&JxlDecoderCloseInput) closeInput = nullptr;
  decltype(&JxlDecoderProcessInput) processInput = nullptr;
  decltype(&JxlDecoderGetBasicInfo) getBasicInfo = nullptr;
  decltype(&JxlDecoderRewind) rewind = nullptr;
  decltype(&JxlDecoderGetFrameHeader) getFrameHeader = nullptr;
  decltype(&JxlDecoderSetMultithreadedImageOutCallback) setImageOutCallback = nullptr;
  decltype(&JxlDecoderSetPreferredColorProfile) setPreferredColorProfile = nullptr;
  decltype(&JxlColorEncodingSetToSRGB) colorEncodingSetToSrgb = nullptr;
  decltype(&JxlResizableParallelRunnerCreate) runnerCreate = nullptr;
  decltype(&JxlResizableParallelRunnerDestroy) runnerDestroy = nullptr;
  decltype(&JxlResizableParallelRunnerSuggestThreads) runnerSuggestThreads = nullptr;
  decltype(&JxlResizableParallelRunnerSetThreads) runnerSetThreads = nullptr;
  decltype(&JxlResizableParallelRunner) runner = nullptr;
};

class JxlLibrary {
 public:
  explicit JxlLibrary(const JxlLibraryPaths& paths) : decoder_(paths.decoder), threads_(paths.threads) {}

  // Binds every entry point the first time; the failure is logged by the
  // library that lacks the file or the entry.
  [[nodiscard]] HRESULT Bind(const CRovaLog& log);
  const JxlApi& Api() const { return api_; }

 private:
  LazyLibrary decoder_;
  LazyLibrary threads_;
  JxlApi api_;
};
