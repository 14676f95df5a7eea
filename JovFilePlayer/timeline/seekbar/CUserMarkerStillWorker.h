#pragma once
// The "UserMarkerFileThread": makes the still files of user and custom
// markers again where they went missing (a content opened on another
// machine, or stills deleted), from the recorded frames, while the player
// does not play. Only files inside the content's still folder are written;
// a marker pointing elsewhere is left with a warning. Each still written
// releases the thumbnails of the markers showing that file, under each
// record's lock, and posts WM_MARKER_LIST_CHANGED (wParam 0) to the main
// window.
//
// Threads: Start and Stop on the UI thread; the worker reads copies of the
// markers' fields taken at Start, talks to the player and the image writer,
// and touches a record only through its lock.
// Stop returns once the worker has ended.

#include <string>
#include <vector>

#include "JovFilePlayer/timeline/seekbar/SeekBarStills.h"
#include "common/threads/StoppableThread.h"
#include "platform/win/Event.h"

class CUserMarkerStillWorker {
 public:
  CUserMarkerStillWorker() = default;
  ~CUserMarkerStillWorker();
  CUserMarkerStillWorker(const CUserMarkerStillWorker&) = delete;
  CUserMarkerStillWorker& operator=(const CUserMarkerStillWorker&) = delete;

  // Nothing unless the settings serverSaveUserMark and
  // recreateUserMarkStillFile are both on; a running worker is stopped first.
  void Start(IJovPlayerSetting* settings, const CSeekBarStills::Content& content);
  void Stop();
  bool IsRunning() const { return thread_.Started(); }

 private:
  struct Job {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    std::wstring path;
    INT trackNo;
    INT frame;
    INT stillFileType;
    INT detail;
    INT layout;
  };

  static void Run(platform::Event* stop, CSeekBarStills::Content content, std::vector<Job> jobs,
                  std::wstring stillFolder);
  // True when the still file was written.
  [[nodiscard]] static bool Recreate(CSeekBarStills& stills, const CJovLog& log, const Job& job);
  // The thumbnails of jobs[from] and of every later job naming the same file.
  static void ReleaseThumbnails(const std::vector<Job>& jobs, std::size_t from);

  StoppableThread thread_;
};
