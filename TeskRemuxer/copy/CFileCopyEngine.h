#pragma once
// What the copy engines share: a byte range of the source copied as it
// stands into one output file or, with a split size, into numbered output
// files, on the engine's run thread. It reports progress and throughput,
// checks the output folder's free space every 10 seconds and stops at the
// first failure. Each file is written under a hidden name beside its own and
// takes its name once complete; the file a failed or stopped run was writing
// is removed, and an old file of its name stays. The files listed stay in
// the result list whatever the run's end; a second run appends its files.

#include <cstddef>
#include <optional>
#include <string>

#include "TeskRemuxer/engine/CRemuxerEngine.h"
#include "TeskRemuxer/engine/RemuxEngineSettings.h"
#include "common/engines/PreparedOutputFile.h"
#include "common/files/VolumeProbe.h"

// What the engines ask of the system, replaceable in tests.
struct CopyEngineSystem {
  VolumeProbe volume = VolumeProbe();
  CRemuxerEngine::Clock clock;  // null: the system's tick count
};

class CFileCopyEngine : public CRemuxerEngine {
 protected:
  CFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system);

  // Copies the source's bytes from begin up to end (the file's size when
  // the copy begins, without end). The splits fall between whole blocks of
  // blockBytes, as if the file were read a block at a time.
  [[nodiscard]] HRESULT StartFileCopy(std::uint64_t begin, std::optional<std::uint64_t> end, std::size_t blockBytes);

  const std::wstring sourcePath_;

 private:
  [[nodiscard]] HRESULT CopyLoop(int source, std::uint64_t total, std::size_t blockBytes);
  static std::uint64_t RunBeforeSplit(std::uint64_t inOutput, std::uint64_t remaining, std::uint64_t block,
                                      std::int64_t threshold);
  [[nodiscard]] HRESULT OpenNextOutputFile();
  // Reserves the output's space a few MiB ahead once a write would pass
  // what is reserved: up to limit, the most this output can take.
  void ReserveOutputSpace(std::uint64_t writeEnd, std::uint64_t limit);
  // Gives back the reserved space the writes did not fill; false with
  // errno set when it cannot.
  bool TrimReservedSpace(int file) const;
  // Closes the output file; a finished one takes its name, any other is
  // removed. S_OK, or a failure when the file cannot be closed cleanly or
  // named.
  [[nodiscard]] HRESULT CloseOutputFile(bool finished);
  [[nodiscard]] HRESULT CheckFreeSpace();

  const std::wstring basePath_;
  const INT firstSequence_;
  const INT overwrite_;
  VolumeProbe volume_;

  // Run thread only. Each run numbers its files from the copier's sequence
  // number on.
  INT sequence_;
  int output_ = -1;
  PreparedOutputFile prepared_;
  // The output's space reserved ahead, from its start; whether any was.
  std::uint64_t reservedEnd_ = 0;
  bool reserved_ = false;
};
