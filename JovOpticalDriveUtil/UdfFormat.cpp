/*
 * Formats an optical disc with UDF by running mkudffs as a child process. FormatOpticalMedia picks
 * the device, revision, options and label, and DiskFormat turns them into an argument vector for
 * the runner it is given. The runner blocks until the child ends, and the lines gathered on the
 * way reach the log only after that.
 */
#include "JovOpticalDriveUtil/UdfFormat.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "JovOpticalDriveUtil/CDlgWaiting.h"
#include "JovOpticalDriveUtil/CRemovableDriveUtil.h"
#include "JovOpticalDriveUtil/DriveStrings.h"
#include "common/log/JovLog.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

extern char** environ;

// Use choice only after true: type 0 leaves it untouched, but type 25 falls to the default, which
// fills in 0x201 and then answers false. Options 3 contain the quick bit 0x2, options 1 do not.
bool ChooseUdf(LONG mediaType, UdfChoice& choice) {
  switch (mediaType) {
    case 15:  // HD DVD-R
    case 18:  // BD-R
      choice = {0x260, 3};
      return true;
    case 16:  // HD DVD-RAM
    case 19:  // BD-RE
      choice = {0x250, 3};
      return true;
    case 0:
    case 1:
    case 4:
    case 12:
    case 14:
    case 17:
      return false;
    default:
      choice = {0x201, 1};
      return mediaType > 0 && mediaType < 20;
  }
}

CommandRunner SpawnCommandRunner() {
  return [](const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // These pointers lead into the caller's strings, which outlive the wait below. No shell is
    // involved, so an argument with spaces stays one argument.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Reading from /dev/null gives the child end of file at once, so it cannot wait for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child has ended; the retry keeps status from
    // being read too early.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
}

HRESULT DiskFormat(const std::wstring& device, WORD revision, const std::wstring& label, DWORD options,
                   std::vector<std::wstring>& lines, const CommandRunner& run) {
  // all_of is true for an empty range, so the empty label needs its own test.
  if (label.empty() || !std::all_of(label.begin(), label.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
    lines.push_back(L"Refused volume label.");
    return E_FAIL;
  }
  const std::vector<std::string> arguments = {
      "mkudffs", platform::WideToUtf8(platform::FormatWide(L"--udfrev=0x%04x", static_cast<UINT>(revision))),
      "--label=" + platform::WideToUtf8(label), platform::WideToUtf8(device)};
  // This joined text is for the log only; the runner gets the vector.
  std::wstring command;
  for (const std::string& argument : arguments)
    command += (command.empty() ? L"" : L" ") + platform::Utf8ToWide(argument);
  // mkudffs writes the UDF structures alone and asks nothing: a quick and a
  // full format are the same here.
  if (options & kUdfQuickFormat) command += L" (quick)";
  lines.push_back(command);
  const int status = run(arguments);
  if (status == 0) {
    lines.push_back(L"DiskFormat() succeeded.");
    return S_OK;
  }
  if (status < 0) lines.push_back(L"CreateProcess failed.");
  lines.push_back(L"Process exited abnormally.");
  return E_FAIL;
}

// tm_year counts from 1900 and tm_mon from 0, so 124 becomes 2024 and 2 becomes 03. The eight
// digits pass the label check in DiskFormat.
std::wstring TodayLabel() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return platform::FormatWide(L"%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

HRESULT FormatOpticalMedia(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType, IJovLogWriter* logger,
                           const CommandRunner& run) {
  const CJovLog log(logger);
  const std::wstring device = entry.recorder ? entry.recorder->GetUniqueId() : std::wstring();
  log.Info(L"FormatOpticalMedia(Drv : %s, MediaType : 0x%02x)", device.c_str(), mediaType);
  CDlgWaiting waiting(platform::ui::WidgetOf(parent), kTextFormatting);
  if (mediaType >= 20) {
    log.Warn(L"unknown media!");
    return E_FAIL;
  }
  UdfChoice udf{};
  // An entry without a recorder has an empty device and stops here, before anything is run.
  if (device.empty() || !ChooseUdf(mediaType, udf)) return E_FAIL;
  const std::wstring label = TodayLabel();
  log.Info(L"format media - drv : %s, udf : 0x%04x, volume label : %s, Option : 0x%08x", device.c_str(),
           static_cast<UINT>(udf.revision), label.c_str(), udf.options);
  std::vector<std::wstring> lines;
  const HRESULT result = DiskFormat(device, udf.revision, label, udf.options, lines, run);
  for (const std::wstring& line : lines) log.Info(L"%s", line.c_str());
  return result;
}
