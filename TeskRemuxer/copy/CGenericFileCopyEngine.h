#pragma once
// Copies one whole file, byte for byte, in 64 KiB blocks.

#include "TeskRemuxer/copy/CFileCopyEngine.h"

class CGenericFileCopyEngine final : public CFileCopyEngine {
 public:
  CGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system);
  ~CGenericFileCopyEngine() override;

  HRESULT GetDuration(INT64* duration) noexcept override;

 private:
  void RunThread() override;
};

// The maker the generic copier uses.
[[nodiscard]] HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same over a replaced system, for tests.
[[nodiscard]] HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system,
                                                  ITeskFileRemuxerEngine** out);
