#pragma once
// One muxer instance: the output parameters and drive facts, one input
// stream per added stream, and a writer thread that opens the output,
// writes the earliest ready sample of all streams while every stream has
// one (or, after Flush, whatever is left), watches the free disk space,
// reports through the caller's status callback and finishes the file.
// Puts may come from several threads; Start, Flush and Close from the
// caller's control thread. The callback runs on the writer thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ZemMuxer.h"
#include "ZemMuxer/instance/DebugLog.h"
#include "ZemMuxer/instance/DriveCheck.h"
#include "ZemMuxer/instance/MuxerClock.h"
#include "ZemMuxer/instance/SampleTiming.h"
#include "ZemMuxer/mp4split/CMP4MuxerExMan.h"
#include "ZemMuxer/mpeg2muxer/MPEG2Muxer.h"
#include "ZemMuxer/queues/CMuxStream.h"
#include "common/files/VolumeProbe.h"

// What the instance asks of its surroundings; tests replace each.
struct MuxerEnvironment {
  std::shared_ptr<MuxerClock> clock = std::make_shared<MuxerClock>();
  VolumeProbe volume;
  WriteProbe writeProbe = &ProbeWritable;
  std::function<std::unique_ptr<UMC::CMP4MuxerExMan>()> makeMp4Muxer = [] {
    return std::make_unique<UMC::CMP4MuxerExMan>();
  };
};

class CZemMuxerImpl {
 public:
  CZemMuxerImpl() : CZemMuxerImpl(MuxerEnvironment()) {}
  explicit CZemMuxerImpl(MuxerEnvironment environment);
  CZemMuxerImpl(const CZemMuxerImpl&) = delete;
  CZemMuxerImpl& operator=(const CZemMuxerImpl&) = delete;
  // Stops and joins the writer thread, then finishes the writers.
  ~CZemMuxerImpl();

  [[nodiscard]] HRESULT TakeParameters(const tagZemSystemStreamInfo& info);
  // Streams added after Start take no part.
  [[nodiscard]] HRESULT AddVideoStream(int index, const tagZemVideoStreamInfo& info);
  [[nodiscard]] HRESULT AddAudioStream(int index, const tagZemAudioStreamInfo& info);
  // S_FALSE when the thread already runs; E_FAIL when the output did not
  // open within 20 s (the thread is then stopped).
  [[nodiscard]] HRESULT Start();
  [[nodiscard]] HRESULT PutVideo(int index, const tagZemMediaSample* sample) { return PutSample(true, index, sample); }
  [[nodiscard]] HRESULT PutAudio(int index, const tagZemMediaSample* sample) { return PutSample(false, index, sample); }
  [[nodiscard]] HRESULT SetChapter(const tagZemChapterInfo& chapter);
  // time: 90 kHz on the samples' time line (ZemMuxerSetShownUntil).
  [[nodiscard]] HRESULT SetShownUntil(std::int64_t time);
  // Ends every stream and waits up to 180 s for the writer to finish:
  // the writer's result, or HRESULT_FROM_WIN32(ERROR_TIMEOUT).
  [[nodiscard]] HRESULT Flush();
  // Stops the writer (queued samples are dropped) and finishes the file.
  [[nodiscard]] HRESULT Close();

  // Statistics the benchmark prints: ms the writer slept while a queue was full.
  ULONGLONG FullQueueSleepMs() const { return fullQueueSleepMs_; }
  std::uint32_t OutputKind() const { return outputKind_; }
  std::uint32_t SplitSizeKiB() const { return splitSizeKiB_; }
  std::uint64_t FreeSpaceReserve() const { return reserve_; }
  const DriveFacts& Drive() const { return drive_; }

 private:
  [[nodiscard]] HRESULT PutSample(bool video, int index, const tagZemMediaSample* sample);
  [[nodiscard]] HRESULT Push(CMuxStream& stream, UMC::MediaData& sample, bool video);
  std::shared_ptr<CMuxStream> FindStream(bool video, int index);
  [[nodiscard]] bool TimeGoesBack(CMuxStream& stream, bool video, const tagZemMediaSample& sample);
  [[nodiscard]] HRESULT StoredFailure() const;
  void StopThread();

  // The writer thread.
  void Run();
  [[nodiscard]] HRESULT OpenOutput();
  [[nodiscard]] HRESULT OpenMp4(const std::shared_ptr<CMuxStream>& video, const std::shared_ptr<CMuxStream>& audio);
  void WriteLoop();
  [[nodiscard]] bool FreeSpaceShort(ULONGLONG& nextCheck, DWORD& interval, int& verboseCycles);
  [[nodiscard]] bool Align(bool& pending);
  void LogTracks();
  void FinishFile();
  void HandChapters(UMC::CMP4MuxerExMan& muxer);
  [[nodiscard]] HRESULT OpenTransportStream();
  // Audio then video, the streams numbered 0; E_INVALIDARG without both.
  [[nodiscard]] HRESULT OpenProgramStream(const std::shared_ptr<CMuxStream>& video,
                                          const std::shared_ptr<CMuxStream>& audio);
  // The open file's position through its byte sink; false without one.
  [[nodiscard]] bool OutputPosition(std::uint64_t& position);
  void Fail(HRESULT error);

  // The callback runs on the writer thread only: texts of the puts wait
  // there for its next cycle.
  void QueueWarning(std::wstring text);
  void DeliverWarnings();
  void Notify(std::int32_t status, std::uint64_t value);
  void NotifyText(std::int32_t status, const std::wstring& text);
  static void TranslateMp4Status(const UMC::MP4MuxStatusRecord* record);

  MuxerEnvironment environment_;
  tagZemSystemStreamInfo parameters_{};
  std::wstring outputPath_;
  std::atomic<std::uint32_t> outputKind_{0};
  std::uint32_t splitSizeKiB_ = 0;
  std::uint64_t reserve_ = 0;
  DriveFacts drive_;
  std::shared_ptr<CLogWriter> log_;

  std::mutex streamsLock_;
  std::vector<std::shared_ptr<CMuxStream>> streams_;
  // The writer's own copy of the streams of the current file.
  std::vector<std::shared_ptr<CMuxStream>> writing_;

  // Guards the writer objects against their removal while a put or a
  // chapter reads them.
  std::mutex writerLock_;
  std::unique_ptr<UMC::CMP4MuxerExMan> mp4_;
  std::unique_ptr<UMC::MPEG2Muxer> mpeg2_;
  std::unique_ptr<UMC::CFileCacheWriter> dataWriter_;
  std::atomic<bool> writerOpen_{false};

  std::thread thread_;
  std::unique_ptr<platform::Event> stopEvent_;
  std::unique_ptr<platform::Event> readyEvent_;
  std::unique_ptr<platform::Event> endedEvent_;
  std::atomic<int> writerState_{0};  // 0 not ready, 1 output open, 2 open failed
  std::atomic<bool> flushRequest_{false};
  std::atomic<bool> quitRequest_{false};
  std::atomic<bool> abort_{false};
  std::atomic<HRESULT> result_{S_OK};
  std::atomic<bool> closingCompleted_{false};

  std::unique_ptr<SampleTiming> timing_;
  std::mutex chapterLock_;
  std::vector<std::pair<double, std::wstring>> pendingChapters_;
  // Seconds on the muxer's time line; negative until a sample gives it.
  double pendingShownFrom_ = -1;
  double pendingShownUntil_ = -1;
  std::mutex warningsLock_;
  std::vector<std::wstring> pendingWarnings_;

  bool hasVideo_ = false;
  std::uint32_t progress_ = 0;
  int lastFailed_ = -1;
  std::atomic<ULONGLONG> fullQueueSleepMs_{0};
};
