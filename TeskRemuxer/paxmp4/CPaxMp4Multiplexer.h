#pragma once
// The MP4 output of a remux run through the multiplexer library (apart from
// the encode engine's class of that name): one library muxer a file with
// one video and one audio stream declared from the source engine's
// descriptions, access units handed over with their 90 kHz start times,
// splits into the next numbered file with the same streams (a stream that
// file does not take fails the split and removes the file). Each file is
// written under a hidden name beside its own and takes its name only when
// finished (common/engines/PreparedOutputFile.h). A full library
// queue is retried every millisecond until it takes the unit, the run's
// stop event is set (E_ABORT) or the library fails; the library's failures
// reach the error status through its status callback, and every later unit
// answers that status without calling the library.
//
// Threads: every call comes from the engine's remux thread; the status
// callback runs on the library's writer thread and only logs and sets the
// error status (an atomic).

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "TeskEncodeParam.h"
#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "TeskRemuxer/streams/DemuxRecords.h"
#include "common/engines/PreparedOutputFile.h"
#include "common/engines/ZemMuxerBinding.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/win/Event.h"

class CPaxMp4Multiplexer final : public platform::ComObject<ITeskRemuxMultiplexer> {
 public:
  // Binds the library at once: TESK_REMUX_E_LIBRARY_NOT_FOUND, logged, when
  // it is missing. stop is the run's manual-reset stop event (may be null).
  [[nodiscard]] static HRESULT Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger);

  CPaxMp4Multiplexer(platform::Event* stop, ITeskLogger* logger, const ZemMuxerApi* api);
  ~CPaxMp4Multiplexer() override;

  // containerParam is a TeskMp4ContainerParam.
  HRESULT Open(const wchar_t* basePath, INT sequence, INT overwrite, const void* containerParam) noexcept override;
  HRESULT AddDemuxVideoInfo(INT mediaType, const void* video) noexcept override;
  HRESULT AddDemuxAudioInfo(INT mediaType, const void* audio) noexcept override;
  HRESULT SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT chunkFlags) noexcept override;
  HRESULT SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept override;
  HRESULT Start() noexcept override;
  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  HRESULT ResetForSplit() noexcept override;
  std::int64_t GetCurrentOutputFileSize() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

  // The library's status callback; context is the multiplexer. Answers 1.
  static int ZemmuxCallback(void* context, std::int32_t status, std::uint64_t value);

 private:
  [[nodiscard]] HRESULT Put(bool video, const SAMPLE_INFO& sample, const BYTE* data, UINT length);
  // The file takes its name when it was not abandoned and nothing failed;
  // else it is removed.
  [[nodiscard]] HRESULT CloseFile(bool abandoned);
  void CloseSizeHandle();

  const CTeskLog log_;
  platform::Event* const stop_;
  const ZemMuxerApi* const api_;
  std::wstring basePath_;
  INT sequence_ = 0;
  INT overwrite_ = 0;
  TeskMp4ContainerParam container_{};
  PreparedOutputFile prepared_;
  // Stable addresses: the paths handed out stay valid while new ones come.
  std::deque<std::wstring> results_;
  ZemMuxerHandle handle_ = nullptr;
  std::atomic<HRESULT> status_{S_OK};
  INT videoType_ = 0;
  RemuxVideoInfo video_{};
  INT audioType_ = 0;
  RemuxAudioInfo audio_{};
  // The last shown end handed to the library (27 MHz).
  std::int64_t shownUntil_ = -1;
  int sizeHandle_ = -1;
  bool sizeHandleFailed_ = false;
};
