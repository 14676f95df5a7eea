/*
 * Writes one MP4 file at a time: the base class's Open calls KeepContainer, NewSdkMultiplexer and
 * InitSdkStream in that order, each pushed unit passes PrepareSample, and Close finishes and frees
 * the SDK multiplexer before the base releases the output. The fast-start flag taken from the
 * container record decides how the size is reported and how the file is finished. The count of
 * pushed bytes feeds the size estimate, the free-space check and the closing percentage, so Close
 * clears it only at the end.
 */
#include "TeskRemuxer/mcmux/CMcMp4Multiplexer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <thread>

#include "TeskRemuxer/streams/DemuxRecords.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

using namespace platform::codecsdk;

namespace {

constexpr std::int64_t kFinishReserve = 0x40000000;  // 1 GiB

}  // namespace

HRESULT CMcMp4Multiplexer::Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger) {
  return platform::CreateComObject<CMcMp4Multiplexer, ITeskRemuxMultiplexer>(out, platform::NoInit{}, stop, logger);
}

CMcMp4Multiplexer::CMcMp4Multiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock, VolumeProbe volume,
                                     DWORD progressIntervalMs)
    : CMcRemuxMultiplexerBase(L"CMcMp4Multiplexer", stop, logger, std::move(clock)),
      volume_(volume),
      progressIntervalMs_(progressIntervalMs) {
  // Gives the container its defaults before any Open. A virtual call in a constructor reaches this
  // class's own version, which is the one wanted here.
  KeepContainer(nullptr);
}

// The abandoning has to happen here and not in the base destructor, where this class's overrides
// and its SDK handle would already be gone.
CMcMp4Multiplexer::~CMcMp4Multiplexer() { Abandon(); }

HRESULT CMcMp4Multiplexer::Abandon() noexcept {
  Close(1, nullptr, nullptr);
  return S_OK;
}

// Each added interface is a base of its own with its own pointer, so the cast must name the one
// asked for.
void* CMcMp4Multiplexer::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<ITeskRemuxMultiplexer2>()) return static_cast<ITeskRemuxMultiplexer2*>(this);
  if (iid == platform::IidOf<ITeskRemuxMultiplexer3>()) return static_cast<ITeskRemuxMultiplexer3*>(this);
  return CMcRemuxMultiplexerBase::FindInterface(iid);
}

void CMcMp4Multiplexer::KeepContainer(const void* containerParam) {
  if (containerParam) {
    // The untyped pointer must be a TeskMp4ContainerParam; nothing here can check that. On a split
    // it points at container_ itself, and the assignment then changes nothing.
    container_ = *static_cast<const TeskMp4ContainerParam*>(containerParam);
  } else {
    container_ = {};
    // wcsncpy adds no terminator when the text fills the count; the record cleared above and the
    // count of one less leave a zero at the end.
    std::wcsncpy(container_.FileExt, L".mp4", TESK_FILE_EXT_LENGTH - 1);
  }
}

HRESULT CMcMp4Multiplexer::NewSdkMultiplexer(const std::wstring& path) {
  Mp4MuxSettings settings{};
  mp4MuxDefaults(&settings, 0);
  // bUseTimeStamp 1 gives mode 0, 2 gives mode 1, and every other value, 0 included, gives mode 2.
  settings.syncMode = container_.bUseTimeStamp == 1 ? 0 : container_.bUseTimeStamp == 2 ? 1 : 2;
  log_.Info(L"mux_settings sync_mode %d", settings.syncMode);
  fastStart_ = container_.bFastStartMoov != 0;
  settings.fastStart = fastStart_ ? 1 : 0;
  // Count and time shift belong to a single file, so the file after a split starts again without a
  // shift.
  pushed_ = 0;
  timeShift_ = 0;
  // Without a work folder in the record the output's own folder serves.
  if (fastStart_) {
    const std::wstring folder = container_.pWorkFolderPath && container_.pWorkFolderPath[0]
                                    ? std::wstring(container_.pWorkFolderPath)
                                    : platform::WideFromPath(platform::PathFromWide(path).parent_path());
    const std::filesystem::path folderPath = platform::PathFromWide(folder);
    std::error_code error;
    std::filesystem::create_directories(folderPath, error);
    // A path that is there already is taken as it is, and must be a folder.
    std::error_code ignored;
    // The second error code keeps exists() from overwriting the one that the log line prints.
    if (error && !std::filesystem::exists(folderPath, ignored)) {
      log_.Error(L"The work folder create error - %d, %s", error.value(), folder.c_str());
      return TESK_REMUX_E_CREATE_FOLDER;
    }
    // Catches a plain file that bears the folder's name.
    if (!std::filesystem::is_directory(folderPath, error)) {
      log_.Error(L"The work folder could not be accessed. : %s", folder.c_str());
      return TESK_REMUX_E_MUXER_SETUP;
    }
    // The settings carry only a raw pointer to this text, so it is held in a member that outlives
    // this call.
    workFolder_ = platform::WideToUtf8(folder);
    settings.workFolder = workFolder_.c_str();
  }
  if (const int checked = mp4MuxChkSettings(Callbacks(), &settings, 0, 0); checked != 0) {
    log_.Error(L"mp4MuxChkSettings error - ret : %d", checked);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  handle_ = mp4MuxNew(Callbacks(), 0, &settings);
  if (!handle_) {
    log_.Error(L"mp4MuxNew error");
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

int CMcMp4Multiplexer::InitSdkStream(BufferStream* output) { return mp4MuxInitStream(handle_, 0, output); }

HRESULT CMcMp4Multiplexer::AddSdkStream(bool video, INT mediaType, FifoBuf* fifo) {
  Mp4MuxStreamSettings settings{};
  // The multiplexer knows the AAC of the demuxers (141 in transport
  // streams) by its ADTS type.
  settings.streamType = !video && mediaType >= 140 && mediaType <= 142 ? McMuxStream_Aac : mediaType;
  if (const int added = mp4MuxAddStream(handle_, &settings, &fifo->read); added != 0) {
    if (video)
      log_.Error(L"mp4MuxAddStream(video fifo) error - ret : %d", added);
    else
      log_.Error(L"mp4MuxAddStream(audio fifo) error - ret : %d", added);
    return TESK_REMUX_E_MUXER_SETUP;
  }
  return S_OK;
}

// One shift serves video and audio, so they stay in step, and it only grows within a file. With no
// shift yet, a unit starting at -300 sets it to 300 and goes out at 0; a following one at -100
// goes out at 200 and one at 500 at 800. Units without a valid time are left alone.
void CMcMp4Multiplexer::PrepareSample(SAMPLE_INFO& sample) {
  if (!sample.bTimeValid) return;
  // Forcing a negative time to 0 would give several units the same time.
  if (sample.rtStart + timeShift_ < 0) timeShift_ = -sample.rtStart;
  sample.rtStart += timeShift_;
  sample.rtStop += timeShift_;
  sample.rtShownFrom += timeShift_;
  sample.rtShownUntil += timeShift_;
}

std::int64_t CMcMp4Multiplexer::GetCurrentOutputFileSize() noexcept {
  if (!HasSdkMultiplexer() && WriterSize() == 0) return 0;
  // The writer's size is of no use with fast start, so the size comes from the count: 1,000,000
  // bytes pushed are reported as 1,010,000.
  return fastStart_ ? pushed_.load() * 101 / 100 : WriterSize();
}

// Looks at the output's folder, not at the work folder. The flag and a failure code always come
// together, so skip is false exactly when the result is S_OK.
HRESULT CMcMp4Multiplexer::CheckFreeSpace(bool& skip) {
  skip = false;
  const std::filesystem::path folder = platform::PathFromWide(CurrentPath()).parent_path();
  const std::wstring folderText = platform::WideFromPath(folder);
  if (const std::optional<std::uint64_t> available = volume_.AvailableBytes(folder)) {
    // With 3 GiB pushed, 4 GiB must be available; exactly 4 GiB is enough.
    if (static_cast<std::int64_t>(*available) < pushed_.load() + kFinishReserve) {
      log_.Error(L"Not enough free space to generate mp4. - %s", folderText.c_str());
      skip = true;
      return TESK_REMUX_E_DISK_FULL;
    }
    return S_OK;
  }
  // Reached when the volume does not tell its free space; then it is enough that the folder
  // exists.
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    log_.Error(L"Target folder couldn't be found (err : %d) %s", errno, folderText.c_str());
    skip = true;
    return TESK_REMUX_E_WRITE;
  }
  return S_OK;
}

// mp4MuxDone blocks the calling thread, so a helper thread watches the file grow. The helper uses
// this function's locals by reference, so it must be joined before they go out of scope.
int CMcMp4Multiplexer::DoneWithProgress(TeskRemuxerEngineStatusCallback callback, void* context) {
  platform::Event finished(platform::Event::ResetMode::Manual);
  const std::filesystem::path path = platform::PathFromWide(WritingPath());
  const std::int64_t total = pushed_.load();
  std::thread progress([&] {
    std::int64_t lastSize = -1;
    while (finished.Wait(progressIntervalMs_) != WAIT_OBJECT_0) {
      std::error_code error;
      const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
      // A size that cannot be read, has not changed or has no total to compare with gives no
      // report in this round.
      if (error || size == lastSize || total <= 0) continue;
      lastSize = size;
      // The callback gets tenths of a percent: 250 MB of 1000 MB pushed are 25.00 % and arrive as
      // 250. The file can outgrow the pushed bytes, hence the cap at 1000.
      const double percent = static_cast<double>(size) * 100.0 / static_cast<double>(total);
      log_.Info(L"mp4 session closing (%.2f%%)", percent);
      if (callback)
        callback(TeskRemuxerEngineStatus_ClosingProgress, static_cast<INT>(std::min(percent * 10.0, 1000.0)), 0,
                 context);
    }
    // The closing 1000 comes from the helper thread before the join returns, whatever mp4MuxDone
    // answered.
    if (callback) callback(TeskRemuxerEngineStatus_ClosingProgress, 1000, 0, context);
  });
  const int done = mp4MuxDone(handle_, 0);
  finished.Set();
  progress.join();
  return done;
}

HRESULT CMcMp4Multiplexer::Close(INT abort, TeskRemuxerEngineStatusCallback callback, void* context) noexcept try {
  log_.Info(L"CMcMp4Multiplexer::Close() begin");
  HRESULT result = S_OK;
  // Without a handle, as after an earlier Close or a failed Open, only the output is released.
  if (handle_) {
    // A file that received nothing is not finished, but its multiplexer is freed.
    if (GetCurrentOutputFileSize() != 0 || pushed_.load() != 0) {
      int done = 0;
      if (!fastStart_) {
        // Only the fast-start finishing is left out on an abort; without fast start mp4MuxDone
        // runs in both cases.
        done = mp4MuxDone(handle_, 0);
      } else if (!abort) {
        bool skip = false;
        result = CheckFreeSpace(skip);
        // When the check says skip, its error stays in result, and ReleaseOutput then discards the
        // file.
        if (!skip) done = DoneWithProgress(callback, context);
      }
      if (done != 0) {
        log_.Error(L"mp4MuxDone error - ret : %d", done);
        result = TESK_REMUX_E_MUXER_REFUSED;
      }
    }
    // The multiplexer reads the FIFOs and writes to the writer's stream, so it must be freed
    // before ReleaseOutput destroys them.
    mp4MuxFree(handle_);
    handle_ = nullptr;
  }
  result = ReleaseOutput(result, abort != 0);
  fastStart_ = false;
  pushed_ = 0;
  log_.Info(L"CMcMp4Multiplexer::Close() end");
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}
