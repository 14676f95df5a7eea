#pragma once
// The movie files the timeline player placed on each track of an opened
// content, with their head and tail thumbnails, which the
// "MovieHeadTailThumbnailThread" makes (or reuses from disk) while the player
// does not play, posting WM_HEAD_TAIL_THUMBNAILS_READY (file start, file
// end) per file, and the waveform caches the "WaveformCacheThread" builds
// for them in the background: caches that check out are published at once,
// the others are created, resumed or regrown pass by pass in turns, each
// pass publishing a fresh reader and posting WM_WAVEFORM_DATA_READY (file
// start, file end) to the seek bar, so the band fills as the cache grows.
// Destroying the manager clears old timeline thumbnails and old waveform
// caches.
//
// Threads: the UI thread refreshes, reads and starts or stops the worker;
// the workers touch records' thumbnails under the thumbnail lock and their
// waveform fields under the waveform lock only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "JovFilePlayer/timeline/waveform/CWaveformDisplayCache.h"
#include "JovFilePlayer/timeline/waveform/CWaveformReader.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "RovaFileReader.h"
#include "RovaImageEncoder.h"
#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

inline constexpr UINT WM_HEAD_TAIL_THUMBNAILS_READY = 0x9007;
inline constexpr INT kPlayerFeatureRecordingCheck = 3;

class QImage;

class CTimeLineFileManager {
 public:
  struct _MOVIE_FILE_INFO_EX {
    std::wstring path;
    INT track = -1;
    INT startFrame = -1;
    INT endFrame = -1;
    INT recording = 0;
    platform::ComPtr<IRovaFileReader> reader;
    std::shared_ptr<QImage> headThumbnail;
    std::shared_ptr<QImage> tailThumbnail;
    std::shared_ptr<CWaveformReader> waveformReader;
    std::shared_ptr<CWaveformDisplayCache> waveformDisplayCache;
  };
  using FilePtr = std::shared_ptr<_MOVIE_FILE_INFO_EX>;
  // Makes the movie reader a cache pass decodes with.
  using ReaderFactory = std::function<HRESULT(IRovaFileReader**)>;

  CTimeLineFileManager(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* setting,
                       std::wstring contentKey, IRovaTimeLineFilePlayer* player, std::vector<std::wstring> channelNames,
                       ReaderFactory readerFactory);
  ~CTimeLineFileManager();
  CTimeLineFileManager(const CTimeLineFileManager&) = delete;
  CTimeLineFileManager& operator=(const CTimeLineFileManager&) = delete;

  [[nodiscard]] HRESULT Refresh(INT* recording);
  // E_FAIL while the picture is not made.
  [[nodiscard]] HRESULT GetHeadTailThumbnail(INT track, INT index, INT head, std::shared_ptr<QImage>& thumbnail);
  [[nodiscard]] HRESULT GetWaveformCache(INT track, INT index, std::shared_ptr<CWaveformReader>& reader,
                                         std::shared_ptr<CWaveformDisplayCache>& displayCache);
  // Whether an image overlay of the file covers timeline frame, and whether
  // that overlay is enabled. S_FALSE when the reader keeps no overlays.
  [[nodiscard]] HRESULT GetImageOverlayState(INT track, INT index, INT frame, INT* covered, INT* enabled);
  const std::vector<INT>& GetPositions() const { return positions_; }
  // The files of a track by start frame; null for an unknown track. UI
  // thread, where Refresh rebuilds the lists.
  std::shared_ptr<const std::vector<FilePtr>> GetTrackFiles(INT track) const {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(track)];
  }
  const std::vector<std::wstring>& GetChannelNames() const { return channelNames_; }
  INT GetTrackCount() const { return static_cast<INT>(tracks_.size()); }
  // Null while none is set; the worker posts only to a set window.
  void SetTargetWindow(HWND window) { window_ = window; }

  void StartHeadTailThumbnailThread();
  void StopHeadTailThumbnailThread();
  void StartWaveformCacheThread();
  void StopWaveformCacheThread();

 private:
  struct Job {
    FilePtr file;
    platform::ComPtr<IRovaFileReader> movieReader;
  };

  [[nodiscard]] HRESULT AddFile(INT track, const std::wstring& path, INT start, INT end, IRovaFileReader* reader,
                                INT* recording);
  bool FindFile(INT track, INT index, FilePtr& file) const;
  void DeleteOldTimelineThumbnails();
  void MovieHeadTailThumbnailThread(platform::Event* stop);
  [[nodiscard]] bool MakeThumbnails(const FilePtr& file);
  void WaveformCacheThread(platform::Event* stop);
  [[nodiscard]] bool WaitWhileHidden(platform::Event* stop);
  void LookAtCache(const FilePtr& file, std::deque<Job>& jobs);
  [[nodiscard]] bool RunPass(Job& job, platform::Event* stop);
  // The reader opened on the cache and published, or none.
  std::shared_ptr<CWaveformReader> Publish(const FilePtr& file, const std::wstring& cachePath);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  platform::ComPtr<IJovPlayerSetting> setting_;
  std::wstring contentKey_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::vector<std::wstring> channelNames_;
  ReaderFactory readerFactory_;
  platform::ComPtr<IRovaStretch> stretcher_;
  platform::ComPtr<IRovaImageEncoder> encoder_;
  std::vector<std::shared_ptr<std::vector<FilePtr>>> tracks_;
  std::vector<INT> positions_;
  HWND window_ = nullptr;

  CCritSec thumbnailLock_;
  CCritSec waveformLock_;
  CCritSec queueLock_;
  std::deque<FilePtr> headTailQueue_;
  std::deque<FilePtr> waveformQueue_;
  std::unique_ptr<platform::Event> headTailStop_;
  std::thread headTailThread_;
  std::unique_ptr<platform::Event> waveformStop_;
  std::thread waveformThread_;
};
