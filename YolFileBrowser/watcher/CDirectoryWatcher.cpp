/*
 * Watches the clip folders on two background threads and reports to a window by posted messages.
 * WatchThread waits on inotify, a stop event and a timeout: a timeout posts the periodic check,
 * while a relevant change goes through SignalChange to ChangeSettleThread, which posts one import
 * check once changes have settled. The mutex guards the two flags the threads share, and Stop
 * wakes and joins both threads.
 */
#include "YolFileBrowser/watcher/CDirectoryWatcher.h"

#include <linux/magic.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/watcher/InotifyTree.h"
#include "YolFileBrowser/watcher/WatchChangeRule.h"
#include "common/files/FileAccess.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

// The shortest period the options offer. A stored value below it (0, or text
// that reads as 0) would make the wait return at once, again and again.
constexpr INT kShortestPeriodMinutes = 2;

constexpr long kSmbSuperMagic = 0xFE534D42;
constexpr long kCifsMagic = 0xFF534D42;

// A path that cannot be queried counts as local.
bool OnNetworkFileSystem(const std::string& path) {
  struct statfs status {};
  if (::statfs(path.c_str(), &status) != 0) return false;
  const long type = static_cast<long>(status.f_type);
  return type == NFS_SUPER_MAGIC || type == SMB_SUPER_MAGIC || type == kSmbSuperMagic || type == kCifsMagic;
}

bool InNetworkStore(IYolWatchFolderSetting& folder) {
  IYolCatalogInfoManager* store = folder.GetCatalogInfoManager();
  GUID clsid{};
  return store && SUCCEEDED(store->GetCatalogInfoManagerClsId(&clsid)) && clsid == CLSID_YolNetworkCatalogInfoManager;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The path with links resolved, as the watches name the folders found below
// it; a part that does not exist yet is kept as given.
std::string ResolvedPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // realpath allocates its result with malloc, so it is released with free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (resolved) return resolved.get();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return path;
  // Resolves the parent and appends the missing part again: if /link points to /data and /link/new
  // does not exist, the result is /data/new.
  return ResolvedPath(path.substr(0, slash)) + path.substr(slash);
}

}  // namespace

CDirectoryWatcher::CDirectoryWatcher(HWND window, std::shared_ptr<CBrowserSetting> settings, IJovLogWriter* log,
                                     std::vector<std::wstring> ownFolders, DirectoryWatchTiming timing)
    : window_(window), settings_(std::move(settings)), log_(log), ownFolders_(std::move(ownFolders)), timing_(timing) {}

CDirectoryWatcher::~CDirectoryWatcher() { Stop(); }

// The check settings are copied before the threads start, so the threads read them without a lock,
// and later changes to the settings take effect only at the next Start.
HRESULT CDirectoryWatcher::Start() {
  Stop();
  stopEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopEvent_ < 0) return E_FAIL;
  if (settings_) {
    localCheck_ = {settings_->GetIsEnableDirectoryWatch() != 0,
                   std::max(kShortestPeriodMinutes, settings_->GetDirectoryWatchPeriod())};
    networkCheck_ = {settings_->GetIsEnableNetworkDirectoryWatch() != 0,
                     std::max(kShortestPeriodMinutes, settings_->GetNetworkDirectoryWatchPeriod())};
  }
  {
    std::lock_guard<std::mutex> held(lock_);
    stopping_ = false;
    changed_ = false;
  }
  threads_.emplace_back(&CDirectoryWatcher::WatchThread, this);
  threads_.emplace_back(&CDirectoryWatcher::ChangeSettleThread, this);
  return S_OK;
}

// A negative stopEvent_ means not running, which makes repeated calls harmless. Each thread needs
// its own wake-up: the flag with wake_ for the settling thread, the event for the poll. Must not
// be called from either thread, since it joins both.
void CDirectoryWatcher::Stop() {
  if (stopEvent_ < 0) return;
  {
    std::lock_guard<std::mutex> held(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  const uint64_t one = 1;
  // Nobody reads the event, so it stays signalled and a stop that arrives while changes are being
  // processed is seen at the next poll.
  [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  ::close(stopEvent_);
  // Closed and reset only after the join, because WatchThread polls this descriptor until it ends.
  stopEvent_ = -1;
}

void CDirectoryWatcher::SignalChange() {
  {
    // Setting the flag under the lock keeps the change from slipping in between the waiter's test
    // and its sleep.
    std::lock_guard<std::mutex> held(lock_);
    changed_ = true;
  }
  wake_.notify_all();
}

void CDirectoryWatcher::WatchThread() {
  platform::SetCurrentThreadLowestPriority();
  const std::set<std::wstring> ignored = IgnoredExtensions(log_.Get());
  std::vector<std::string> own;
  // Resolved like the watched paths, otherwise a link would keep IsInOwnFolder from matching.
  for (const std::wstring& folder : ownFolders_)
    if (!folder.empty()) own.push_back(ResolvedPath(platform::WideToUtf8(folder)));
  const int inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  InotifyTree tree(inotify);
  bool network = false;
  std::set<std::wstring> taken;
  // Read on this thread without a lock, so the list must be complete before Start and stay
  // unchanged while the thread goes through it.
  for (const auto& folder : folders) {
    if (!folder) continue;
    const std::wstring path = folder->GetFolderPath() ? folder->GetFolderPath() : L"";
    const std::string local = platform::WideToUtf8(path);
    // A share that is not mounted tells nothing of its changes: only the
    // network period's checks find them.
    const bool unmountedShare = IsReachedThroughSession(path);
    // One network folder is enough to put the whole watcher on the network period. The file system
    // is queried only while the answer is still open.
    network = network || unmountedShare || InNetworkStore(*folder.Get()) || OnNetworkFileSystem(local);
    // The first listing of a folder decides whether its sub-tree is watched.
    if (path.empty() || unmountedShare || !taken.insert(path).second || !IsDirectory(local)) continue;
    // A folder that cannot be watched is found by the periodic check.
    if (inotify >= 0) (void)tree.Watch(ResolvedPath(local), folder->GetSearchSubFolder() != 0);
  }
  if (tree.LimitReached())
    log_.Warn(L"directory watch limit reached: %zu folders watched, the others only by the periodic check",
              tree.Count());

  const PeriodicCheck& check = network ? networkCheck_ : localCheck_;
  // With a minute of 60,000 ms and a period of 10, the timeout is 600,000 ms; the product is
  // capped to fit an int. When the check is disabled, -1 makes poll wait without limit.
  const int timeout =
      check.enabled ? static_cast<int>(std::min<long long>(timing_.minute.count() * check.minutes, INT32_MAX)) : -1;

  // Aligned because the event records are read in place from this buffer.
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    pollfd waits[2] = {{stopEvent_, POLLIN, 0}, {inotify, POLLIN, 0}};
    // Without inotify only the stop event is polled, leaving the periodic checks. The timeout
    // starts again after each wake-up.
    const int ready = ::poll(waits, inotify >= 0 ? 2 : 1, timeout);
    // An interrupted wait is simply repeated.
    if (ready < 0) continue;
    if (waits[0].revents) break;
    if (ready == 0) {
      platform::ui::PostMessage(window_, WM_DIRECTORY_WATCHER_PERIODICAL_UPDATE, 0, 0);
      continue;
    }
    const ssize_t length = ::read(inotify, buffer, sizeof buffer);
    if (length <= 0) continue;
    bool counts = false;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      // Records vary in length: a fixed header followed by len bytes of name, which may be zero.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const char* name = event->len ? event->name : "";
      // Looked up before the tree is given the event, so the path is the one it held when the
      // event was read.
      const bool ownFile = IsInOwnFolder(tree.PathOf(event->wd, name), own);
      // An overflow record belongs to no watch, so there is nothing for the tree to follow.
      if (!(event->mask & IN_Q_OVERFLOW)) tree.Follow(event->wd, event->mask, name);
      if (!ownFile && IsRelevantChange(event->mask, platform::Utf8ToWide(name), ignored)) counts = true;
    }
    // One signal covers the whole buffer, however many changes it held.
    if (counts) SignalChange();
  }
  // Closing the descriptor also removes all its watches.
  if (inotify >= 0) ::close(inotify);
}

void CDirectoryWatcher::ChangeSettleThread() {
  platform::SetCurrentThreadLowestPriority();
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    wake_.wait(held, [&] { return stopping_ || changed_; });
    if (stopping_) return;
    // A burst of changes is one check, a settle time after its last change.
    changed_ = false;
    for (;;) {
      // False means the settle time passed without a change. With a settle time of 3 s, changes at
      // 0, 1 and 2 s lead to a single message at about 5 s.
      const bool woken = wake_.wait_for(held, timing_.settle, [&] { return stopping_ || changed_; });
      // A stop during the settle time drops the pending check.
      if (stopping_) return;
      if (!woken) break;
      changed_ = false;
    }
    platform::ui::PostMessage(window_, WM_CHECK_IMPORTER_START, 0, 0);
  }
}
