#include "JovExEncode/postaction/ContentInstaller.h"

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <cwctype>

#include "JovExEncode/outsideprogram/OutsideProgram.h"
#include "JovExEncode/postaction/HdxContentFile.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "JovExEncode/workfolder/WorkFolder.h"
#include "common/time/LocalTimeNow.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kAppPathsKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Sorvand6ContentInstaller.exe";
constexpr const wchar_t* kWorkFolderName = L"Plon6_ContentInstaller";
// The buffer the value was read into, terminator included.
constexpr size_t kValueBytes = 2048;
// Seven days: 7 * 24 * 60 * 60 = 604800.
constexpr time_t kWorkFolderLifeSeconds = 604800;

// Covers tab, carriage return, line feed and the other codes below 0x20, plus 0x7F. A line feed
// inside a text would split it into two input lines and shift those after it.
bool HoldsControlCharacter(const std::wstring& text) {
  for (const wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// Used both for making and for removing folders, so the two agree on the place.
std::wstring WorkFolderRoot(const std::wstring& tempFolder) { return tempFolder + L"/" + kWorkFolderName; }

// The local date that many seconds ago as YYYYMMDD.
long DateNumberBefore(time_t seconds) {
  // Subtracting seconds before the conversion leaves month and year borders to localtime_r.
  const time_t then = std::time(nullptr) - seconds;
  std::tm local{};
  localtime_r(&then, &local);
  // tm_year counts from 1900 and tm_mon from 0. 5 March 2024 gives 20240000 + 300 + 5 = 20240305,
  // so comparing numbers compares dates.
  return (local.tm_year + 1900L) * 10000 + (local.tm_mon + 1L) * 100 + local.tm_mday;
}

// The decimal number a name starts with; none for a name that does not.
std::optional<long> LeadingNumber(const std::string& name) {
  // "20240305" gives 20240305. There is no overflow test here; the caller passes names of eight
  // characters, so the result is at most 99999999.
  long number = 0;
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
    number = number * 10 + (name[digits++] - '0');
  if (digits == 0) return std::nullopt;
  return number;
}

}  // namespace

HRESULT FindContentInstaller(IJovLogWriter* logWriter, std::wstring& path) {
  const CJovLog log(logWriter);
  platform::RegistryKey key;
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kAppPathsKey, key))) {
    log.Info(L"Sorvand6ContentInstaller.exe registry entry is not found");
    return E_FAIL;
  }
  std::wstring value;
  // Counts two bytes per character and the terminator: 1023 characters need 2048 bytes and pass,
  // 1024 need 2050 and are refused.
  if (FAILED(key.GetString(L"", value)) || (value.size() + 1) * sizeof(char16_t) > kValueBytes) {
    log.Info(L"Sorvand6ContentInstaller.exe path registry entry is not found");
    return E_FAIL;
  }
  if (!IsTrustedProgramFile(value)) {
    log.Info(L"Sorvand6ContentInstaller.exe is not found (%s)", value.c_str());
    return E_FAIL;
  }
  log.Info(L"Sorvand6ContentInstaller.exe detected (%s)", value.c_str());
  // Written only here, so path keeps its old value on failure.
  path = value;
  return S_OK;
}

HRESULT BuildContentInstallerCommand(const std::wstring& installer, const std::wstring& workFile,
                                     const CONTENT_INSTALLER_ARG_INFO* args, ContentInstallerCommand& command) {
  // Stands in for null args, so the code below needs no null tests.
  const CONTENT_INSTALLER_ARG_INFO none;
  const CONTENT_INSTALLER_ARG_INFO& texts = args ? *args : none;
  // Checked before command is touched, so a refused text leaves it unchanged.
  for (const std::wstring* text : {&texts.server, &texts.userCode, &texts.ticket})
    if (HoldsControlCharacter(*text)) return E_INVALIDARG;
  command.arguments = {platform::WideToUtf8(installer), "-i", platform::WideToUtf8(workFile), "-q"};
  command.input.clear();
  if (!texts.server.empty())
    command.arguments.insert(command.arguments.end(), {"-s", platform::WideToUtf8(texts.server)});
  // The secrets come as lines of the standard input, in the order of their options.
  for (const auto& [option, text] : {std::pair{"-u", &texts.userCode}, std::pair{"-t", &texts.ticket}}) {
    // An empty text adds neither option nor line, which keeps lines and options paired. User code
    // "u1" and ticket "t1" give "-u - -t -" with input "u1\nt1\n"; with the ticket alone it is "-t
    // -" and "t1\n".
    if (text->empty()) continue;
    command.arguments.insert(command.arguments.end(), {option, "-"});
    command.input += platform::WideToUtf8(*text) + "\n";
  }
  command.arguments.push_back("-r");
  // Composed separately from arguments, so an option added above doesn't appear in the log by
  // itself. Keep the user code and ticket out of it.
  command.logged = L"\"" + installer + L"\" -i \"" + workFile + L"\" -q -r";
  return S_OK;
}

void DeleteOldWorkFolders(IJovLogWriter* logWriter, const std::wstring& tempFolder) {
  const CJovLog log(logWriter);
  const std::filesystem::path root = platform::PathFromWide(WorkFolderRoot(tempFolder));
  DIR* entries = ::opendir(root.c_str());
  // Usually there is simply no work folder yet, so nothing is logged.
  if (!entries) return;
  // The names are gathered first, so no folder is deleted while the directory is being read.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries)) names.emplace_back(entry->d_name);
  ::closedir(entries);
  const long oldest = DateNumberBefore(kWorkFolderLifeSeconds);
  for (const std::string& name : names) {
    struct stat status {};
    // The length test also drops "." and "..". lstat doesn't follow links, so a symbolic link to a
    // folder is passed over.
    if (name.size() != 8 || ::lstat((root / name).c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
    const std::optional<long> date = LeadingNumber(name);
    // With a limit of 20240305, folder 20240304 goes and 20240305 stays.
    if (!date || *date >= oldest) continue;
    log.Info(L"delete old folder");
    DeleteFolderTree(tempFolder, platform::WideFromPath(root / name));
  }
}

CContentInstallerRun::CContentInstallerRun(HWND parent, IJovLogWriter* log, INT readerType,
                                           std::chrono::milliseconds timeLimit, UINT finishedMessage)
    : parent_(parent), log_(log), readerType_(readerType), timeLimit_(timeLimit), finishedMessage_(finishedMessage) {}

// Destroying watch_ stops the waiting thread, which ends a running installer, so this can block
// for its grace time.
CContentInstallerRun::~CContentInstallerRun() = default;

HRESULT CContentInstallerRun::RunContentInstaller(IUnknown* hostParser, const std::wstring& tempFolder,
                                                  const CONTENT_INSTALLER_ARG_INFO* args, const EncodeJobList& jobs) {
  HRESULT hr = PrepareContentFile(tempFolder);
  if (FAILED(hr)) return hr;
  if (SUCCEEDED(hr = LoadContentParser()) && SUCCEEDED(hr = WriteContentFile(hostParser, jobs)))
    hr = ExecContentInstaller(args);
  DeleteOldWorkFolders(log_.Get(), tempFolder);
  return hr;
}

HRESULT CContentInstallerRun::PrepareContentFile(const std::wstring& tempFolder) {
  // Read once, so folder and file name agree even around midnight: 5 March 2024, 14:07:09 gives
  // folder 20240305 and file stem 20240305-140709.
  const SYSTEMTIME now = LocalTimeNow();
  const std::wstring folder =
      WorkFolderRoot(tempFolder) + platform::FormatWide(L"/%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
  log_.Info(L"create folder folder : %s", folder.c_str());
  // An error here is only a warning; whether the folder exists afterwards decides.
  if (const int error = MakeWorkFolder(folder)) log_.Warn(L"SHCreateDirectoryEx failed : %d", error);
  if (!IsFolder(folder)) {
    log_.Error(L"dest folder is not directory");
    const std::wstring text = LoadExEncodeString(kExStringWorkFolderUnusable);
    log_.Error(L"%s", text.c_str());
    ShowCenteredMessageBox(parent_, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
    return E_FAIL;
  }
  // Two registrations in one second must not share a work file.
  workFile_ = UniqueWorkFilePath(folder,
                                 platform::FormatWide(L"%04d%02d%02d-%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                                                      now.wHour, now.wMinute, now.wSecond),
                                 L".hdx");
  // An empty path means that no free file name was found.
  if (workFile_.empty()) {
    log_.Error(L"target hdx file name sequence overflow");
    return E_FAIL;
  }
  log_.Info(L"target hdx file path : %s", workFile_.c_str());
  return S_OK;
}

HRESULT CContentInstallerRun::LoadContentParser() {
  log_.Info(L"create content parser loader");
  const HRESULT hr = parser_.Load();
  if (FAILED(hr)) log_.Error(L"content parser loader create failed");
  return hr;
}

HRESULT CContentInstallerRun::WriteContentFile(IUnknown* hostParser, const EncodeJobList& jobs) {
  const auto host = platform::QueryAs<IPaxContentParser>(hostParser);
  if (!host) {
    log_.Error(L"no content parser of the open content");
    return E_POINTER;
  }
  HdxChannelJobList records;
  for (const auto& job : jobs) {
    if (!job) continue;
    HDX_CHANNEL_JOB_INFO record;
    record.job = job->job;
    record.outputFiles = job->outputFiles;
    // A job that no channel names is recorded as it is.
    (void)MatchChannelJob(*host, record);
    records.push_back(std::move(record));
  }
  platform::ComPtr<IPaxContentParser> document;
  HRESULT hr = parser_.CreateDocument(document.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    log_.Error(L"IPaxContentParser couldn't be created");
    return hr;
  }
  if (FAILED(hr = host->Save(workFile_.c_str()))) {
    log_.Error(L"IPaxContentParser save failed : %s", workFile_.c_str());
    return hr;
  }
  if (FAILED(hr = document->Load(workFile_.c_str()))) {
    log_.Error(L"IPaxContentParser load failed : %s", workFile_.c_str());
    return hr;
  }
  while (document->GetChannelCount() != 0) {
    platform::ComPtr<IHdpChannel> channel;
    if (FAILED(hr = document->GetChannel(0, channel.ReleaseAndGetAddressOf())) ||
        FAILED(hr = document->RemoveChannel(channel.Get())))
      return hr;
  }
  if (FAILED(hr = AddChannelsToContent(log_.Get(), *document, records, readerType_))) return hr;
  hr = document->Save(workFile_.c_str());
  if (FAILED(hr)) log_.Error(L"IPaxContentParser save failed : %s", workFile_.c_str());
  return hr;
}

HRESULT CContentInstallerRun::ExecContentInstaller(const CONTENT_INSTALLER_ARG_INFO* args) {
  std::wstring installer;
  if (FAILED(FindContentInstaller(log_.Get(), installer))) {
    // No start was attempted, so ENOENT is given as a fixed error number.
    log_.Error(L"CreateProcess() failed. err : %d", ENOENT);
    return E_FAIL;
  }
  ContentInstallerCommand command;
  if (FAILED(BuildContentInstallerCommand(installer, workFile_, args, command))) {
    log_.Error(L"content installer argument holds a control character");
    return E_INVALIDARG;
  }
  // Logs the reduced text, not the arguments, which can hold the server name.
  log_.Info(L"ExecContentInstaller : %s", command.logged.c_str());
  const pid_t child = StartOutsideProgram(command.arguments, command.input);
  // A negative value is the errno of the start with its sign turned.
  if (child < 0) {
    log_.Error(L"CreateProcess() failed. err : %d", static_cast<int>(-child));
    return E_FAIL;
  }
  // From here the watch collects the child and posts finishedMessage_ to parent_. If Run is called
  // again, the assignment destroys the earlier watch and so ends an installer it still waits for.
  watch_ = std::make_unique<CProgramWatch>(child, timeLimit_, parent_, finishedMessage_);
  return S_OK;
}

// Blocks the calling thread if called before finishedMessage arrives; after it, the outcome is
// already stored. Without a started installer it gives E_FAIL.
HRESULT CContentInstallerRun::Finish() {
  if (!watch_) return E_FAIL;
  const ProgramOutcome outcome = watch_->Wait();
  switch (outcome.kind) {
    case ProgramOutcome::Kind::Exited:
      log_.Info(L"ContentInstaller exit code : %d", outcome.value);
      return outcome.value == 0 ? S_OK : E_FAIL;
    case ProgramOutcome::Kind::TimedOut:
      // The limit is logged in whole seconds: 30 minutes appear as 1800.
      log_.Error(L"ContentInstaller did not end within %I64d s and was ended",
                 static_cast<LONGLONG>(std::chrono::duration_cast<std::chrono::seconds>(timeLimit_).count()));
      // A code of its own, so the caller can tell a timeout from the E_FAIL of other endings.
      return HRESULT_FROM_WIN32(ERROR_TIMEOUT);
    case ProgramOutcome::Kind::Signalled:
      log_.Error(L"ContentInstaller ended by signal %d", outcome.value);
      return E_FAIL;
    // Ended needs the watch's destructor to have run, so in practice WaitFailed is what arrives
    // here.
    case ProgramOutcome::Kind::Ended:
    case ProgramOutcome::Kind::WaitFailed:
      break;
  }
  log_.Error(L"WaitForSingleObject() failed");
  return E_FAIL;
}
