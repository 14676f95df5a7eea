#pragma once
// Cuts the part between IN and OUT out of a transport-stream file by
// copying its bytes; no packet is parsed or rewritten on the way. Start
// examines the source on the caller's thread: the first program with a
// video or audio stream, the unit at IN and the nearest program
// association table before it (so that a player finds the programs
// first), and the first key frame after the unit at OUT, where the cut
// ends. Each search that finds nothing falls back with a warning (the
// file's begin, the IN unit, the file's end). The byte range is then
// copied on the run thread as the generic copy copies a file.
//
// The demuxer reads only the file's head at creation and, in Start, the
// parts around IN and OUT.

#include <cstdint>
#include <memory>
#include <optional>

#include "TeskRemuxer/copy/CFileCopyEngine.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2Demux.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"

class CMptsFileCopyEngine final : public CFileCopyEngine {
 public:
  CMptsFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system);
  ~CMptsFileCopyEngine() override;

  // Opens the demuxer on the source and checks that it is a transport
  // stream with a program that has streams.
  [[nodiscard]] HRESULT Create();

  HRESULT GetDuration(INT64* duration) noexcept override;
  HRESULT Start() noexcept override;

 private:
  struct ChosenStream {
    std::int32_t index = -1;
    platform::codecsdk::Mpeg2StreamFormat format;
  };
  // Where the unit found by a time search begins, and the key frame after it.
  struct FilePositions {
    std::int64_t start = -1;
    std::int64_t nextKeyFrame = -1;
  };

  void RunThread() override;
  [[nodiscard]] HRESULT OpenSource();
  [[nodiscard]] HRESULT ParseStream();
  // Finds the IN/OUT range and its byte range; fails only when no parser
  // can be made for the stream.
  [[nodiscard]] HRESULT Analyse();
  [[nodiscard]] HRESULT SearchInOutFilePos(const ChosenStream& stream, bool video, std::int64_t inTime,
                                           std::int64_t outTime);
  [[nodiscard]] HRESULT SearchPtsFilePos(platform::codecsdk::Mpeg2StreamParser& parser, bool video, std::int64_t time,
                                         FilePositions& positions);
  // Start's analysis failed: the run ends as an error stop before any thread runs.
  [[nodiscard]] HRESULT FailAnalysis(HRESULT hr);

  const RemuxEngineSettings settings_;
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<platform::codecsdk::Mpeg2Demux> demux_;
  std::int32_t packetSize_ = 0;
  std::int64_t duration_ = 0;

  // Start's analysis.
  std::int32_t program_ = -1;
  std::optional<ChosenStream> video_;
  std::optional<ChosenStream> audio_;
  std::int64_t begin_ = 0;
  std::int64_t end_ = 0;
};

// The maker the transport-stream partial copier uses.
[[nodiscard]] HRESULT CreateMptsFileCopyEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out);
// The same over a replaced system, for tests.
[[nodiscard]] HRESULT CreateMptsFileCopyEngine(const RemuxEngineSettings& settings, const CopyEngineSystem& system,
                                               ITeskFileRemuxerEngine** out);
