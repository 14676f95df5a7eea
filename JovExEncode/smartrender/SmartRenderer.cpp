/*
 * Connects the export page with an outside program through a registry lookup, a job file and a
 * process start. DetectSmartRenderer yields the program path that the caller later hands to
 * Export, which prepares the job folder, picks an unused file name, lets TMSRXml write the job and
 * passes it to LaunchSmartRenderer. No state is kept between calls; the job folder and the file
 * name pattern are what Export and DeleteOldSmartRendererJobs share. An empty path from the
 * detection means there is no program to offer.
 */
#include "JovExEncode/smartrender/SmartRenderer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "JovExEncode/outsideprogram/OutsideProgram.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "JovExEncode/smartrender/TMSRXml.h"
#include "JovExEncode/workfolder/WorkFolder.h"
#include "common/log/JovLog.h"
#include "common/time/LocalTimeNow.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kJobFolderName = L"Plon6_TMPGEncMSR";
// Used both to name new job files and to recognise old ones. After a change here the cleanup would
// no longer find files written under the former prefix.
constexpr const wchar_t* kJobFilePrefix = L"JovExTMPGEncMSR";
// The buffer the value was read into, terminator included.
constexpr size_t kValueBytes = 2048;
constexpr auto kJobFileLife = std::chrono::hours(24);

struct Edition {
  const wchar_t* key;
  const wchar_t* foundLog;
};
// Searched from the top, and the first key that opens ends the search, so the order is the order
// of preference.
constexpr Edition kEditions[] = {
    {L"Software\\Pegasys Inc.\\TMPGEnc MPEG Smart Renderer 6 for Halden",
     L"TMPGEnc MPEG Smart Renderer 6 registry entry is found"},
    {L"Software\\Pegasys Inc.\\TMPGEnc MPEG Smart Renderer 5 for Halden",
     L"TMPGEnc MPEG Smart Renderer 5 registry entry is found"},
};

void ShowError(HWND parent, const CJovLog& log, UINT textId) {
  const std::wstring text = LoadExEncodeString(textId);
  log.Error(L"%s", text.c_str());
  ShowCenteredMessageBox(parent, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
}

std::wstring ProgramOfEdition(const CJovLog& log, const platform::RegistryKey& key) {
  std::wstring path;
  // The limit is in bytes of 16-bit characters, whatever the width of wchar_t. 1023 characters and
  // the terminator make exactly 2048 bytes and pass; 1024 characters make 2050 and count as not
  // found.
  if (FAILED(key.GetString(L"App", path)) || (path.size() + 1) * sizeof(char16_t) > kValueBytes) {
    log.Info(L"TMPGEnc MPEG Smart Renderer application path registry entry is not found");
    return {};
  }
  if (!IsTrustedProgramFile(path)) {
    log.Info(L"TMPGEnc MPEG Smart Renderer execute file is not found (%s)", path.c_str());
    return {};
  }
  log.Info(L"TMPGEnc MPEG Smart Renderer execute file is found (%s)", path.c_str());
  return path;
}

}  // namespace

std::wstring SmartRendererJobFolder(const std::wstring& tempFolder) { return tempFolder + L"/" + kJobFolderName; }

std::wstring DetectSmartRenderer(IJovLogWriter* logWriter) {
  const CJovLog log(logWriter);
  platform::RegistryKey key;
  const Edition* found = nullptr;
  for (const Edition& edition : kEditions) {
    if (SUCCEEDED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, edition.key, key))) {
      found = &edition;
      break;
    }
  }
  std::wstring program;
  if (found) {
    log.Info(L"%s", found->foundLog);
    program = ProgramOfEdition(log, key);
  } else {
    log.Info(L"TMPGEnc MPEG Smart Renderer registry entry is not found");
  }
  if (program.empty())
    log.Info(L"TMPGEnc Smart Renderer in not installed");
  else
    log.Info(L"TMPGEnc Smart Renderer available : %s", program.c_str());
  return program;
}

HRESULT LaunchSmartRenderer(HWND parent, IJovLogWriter* logWriter, const std::wstring& program,
                            const std::wstring& jobFile) {
  const CJovLog log(logWriter);
  // Only for the log. The program receives its arguments as separate strings, so blanks in a path
  // need no quotes.
  const std::wstring shown = L"\"" + program + L"\" \"" + jobFile + L"\"";
  log.Info(L"Exec TMPGEnc MPEG Smart Renderer : %s", shown.c_str());
  // The path was checked when the page found it; it must still name that kind of program.
  const pid_t child = IsTrustedProgramFile(program)
                          ? StartOutsideProgram({platform::WideToUtf8(program), platform::WideToUtf8(jobFile)}, {})
                          : -ENOENT;
  // A negative child is an errno with its sign turned. A program refused by the check arrives as
  // -ENOENT, so both failures share the same log line and error box.
  if (child < 0) {
    log.Error(L"CreateProcess() failed. err : %d", static_cast<int>(-child));
    ShowError(parent, log, kExStringSmartRendererFailed);
    return E_FAIL;
  }
  // An ended child process stays behind as a zombie until its parent collects its status, and
  // nothing else here waits for it.
  ReapWhenDone(child);
  return S_OK;
}

HRESULT TMSRExportHelper::Export(HWND parent, IJovLogWriter* logWriter, const std::wstring& tempFolder,
                                 const std::wstring& program, IRovaTimeLineFilePlayer* player,
                                 const ChannelInOutLists& inOuts, INT channel, const std::wstring& outputPath) {
  const CJovLog log(logWriter);
  log.Info(L"TMSRExportHelper::Export()");
  const std::wstring folder = SmartRendererJobFolder(tempFolder);
  // An error only gives a warning here, because the IsFolder test that follows decides whether the
  // job can go on.
  if (const int error = MakeWorkFolder(folder)) log.Warn(L"SHCreateDirectoryEx failed : %d", error);
  if (!IsFolder(folder)) {
    log.Error(L"dest folder is not directory");
    ShowError(parent, log, kExStringWorkFolderUnusable);
    return E_FAIL;
  }
  const SYSTEMTIME now = LocalTimeNow();
  // Two hand-offs in one second must not share a job file the first
  // renderer may not have read yet.
  const std::wstring jobFile =
      UniqueWorkFilePath(folder,
                         platform::FormatWide(L"%s-%04d%02d%02d-%02d%02d%02d", kJobFilePrefix, now.wYear, now.wMonth,
                                              now.wDay, now.wHour, now.wMinute, now.wSecond),
                         L".xml");
  // Empty means no free name was found. This path only logs, while an unusable folder or a failed
  // start also shows a box.
  if (jobFile.empty()) {
    log.Error(L"job file name sequence overflow");
    return E_FAIL;
  }
  // The program is started only on a job file that was written in full; a failure here goes back
  // to the caller unchanged.
  const HRESULT hr = TMSRXml::CreateXmlFile(logWriter, jobFile, channel, player, inOuts, outputPath);
  if (FAILED(hr)) return hr;
  return LaunchSmartRenderer(parent, logWriter, program, jobFile);
}

void DeleteOldSmartRendererJobs(IJovLogWriter* logWriter, const std::wstring& tempFolder) {
  const CJovLog log(logWriter);
  const std::filesystem::path folder = platform::PathFromWide(SmartRendererJobFolder(tempFolder));
  DIR* entries = ::opendir(folder.c_str());
  // No job folder yet, or one that cannot be opened, means there is nothing to clean up.
  if (!entries) return;
  // The names are gathered before anything is deleted, since removing entries while readdir is
  // running may disturb the listing.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
  ::closedir(entries);
  const std::string prefix = platform::WideToUtf8(kJobFilePrefix) + "-";
  const auto oldest = std::chrono::system_clock::now() - kJobFileLife;
  for (const std::string& name : names) {
    // Both ends of the name have to match, so other files in the folder are left alone.
    if (!name.starts_with(prefix) || !name.ends_with(".xml")) continue;
    const std::filesystem::path file = folder / name;
    struct stat status {};
    // lstat looks at the entry itself: a symbolic link with a fitting name is no regular file and
    // is skipped, whatever it points to.
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    const auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(status.st_mtim.tv_sec));
    // A file changed 23 hours ago stays and one changed 25 hours ago goes; a failed removal is
    // logged and the loop carries on.
    if (modified >= oldest) continue;
    const std::wstring path = platform::WideFromPath(file);
    if (::unlink(file.c_str()) == 0)
      log.Info(L"delete old job file : %s", path.c_str());
    else
      log.Warn(L"failed to delete old job file : %s", path.c_str());
  }
}
