#pragma once
// Copies one whole file, byte for byte, into one output file or, with a
// split size, into numbered output files, on the engine's run thread in
// 64 KiB blocks. It reports progress and throughput, checks the output
// folder's free space every 10 seconds and stops at the first failure. The
// files written stay on disk and in the result list whatever the run's end;
// a second run appends its files to the list.

#include <string>

#include "TeskRemuxer/engine/CRemuxerEngine.h"
#include "TeskRemuxer/engine/RemuxEngineSettings.h"
#include "common/VolumeProbe.h"

// What the engine asks of the system, replaceable in tests.
struct CopyEngineSystem {
  VolumeProbe volume = VolumeProbe();
  CRemuxerEngine::Clock clock;  // null: the system's tick count
};

class CGenericFileCopyEngine final : public CRemuxerEngine {
 public:
  CGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system);
  ~CGenericFileCopyEngine() override;

  HRESULT GetDuration(INT64* duration) override;

 private:
  void RunThread() override;
  HRESULT StartFileCopy();
  HRESULT CopyLoop(int source, UINT64 total);
  HRESULT OpenNextOutputFile();
  // S_OK, or a failure when the output file cannot be closed cleanly.
  HRESULT CloseOutputFile();
  HRESULT CheckFreeSpace();

  const std::wstring sourcePath_;
  const std::wstring basePath_;
  const INT firstSequence_;
  const INT overwrite_;
  VolumeProbe volume_;

  // Run thread only. Each run numbers its files from the copier's sequence
  // number on.
  INT sequence_;
  int output_ = -1;
  std::wstring outputPath_;
};

// The maker the generic copier uses.
HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same over a replaced system, for tests.
HRESULT CreateGenericFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system,
                                    ITeskFileRemuxerEngine** out);
