/*
 * Makes the temporary .hdx file for a clip and clears out old ones. CreateTempContentFile prepares
 * the private folder, deletes a previous file of the same name, then either loads the clip's own
 * package and saves a completed copy, or has a writer make the file from the clip record. Both
 * ways end in ReportSave, which logs the outcome and shows a failure. CleanTempContentFolder works
 * on the same folder and goes by the age of the files.
 */
#include "YolFileBrowser/player/TempContentFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

#include "PaxContentParser.h"
#include "YolClipInfoHdxWriter.h"
#include "YolFileBrowser/player/ContentPaths.h"
#include "YolFileBrowser/player/PlayerStrings.h"
#include "YolFileBrowser/player/PrivateFolder.h"
#include "common/content/ContentParserClient.h"
#include "common/files/FolderTree.h"
#include "common/log/JovLog.h"
#include "common/text/Fnv1a.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"

namespace {

constexpr GUID kContentPackageImporter = platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E");
constexpr GUID kSecondContentImporter = platform::MakeGuid("B85B8E94-127C-4789-9C51-E5AFB2CB5BE6");
constexpr const wchar_t* kFolderName = L"TempHDX";
// Counted in UTF-8 bytes, so a name in a non-Latin script reaches it with far fewer than 255
// characters.
constexpr size_t kMaxFileNameBytes = 255;
constexpr time_t kSecondsPerDay = 86400;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring BaseName(const std::wstring& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(i);
  return path;
}

// Cuts at the last dot alone: "case.v2.hdx" gives "case.v2", and ".hdx" gives an empty name.
std::wstring Stem(const std::wstring& path) {
  std::wstring name = BaseName(path);
  if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
  return name;
}

bool HasContentExtension(const std::wstring& path) {
  const std::wstring name = BaseName(path);
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || name.size() - dot != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (std::towlower(static_cast<wint_t>(name[dot + i])) != static_cast<wint_t>(L".hdx"[i])) return false;
  return true;
}

std::string Narrow(const std::wstring& path) { return platform::WideToUtf8(path); }

// Makes the folder chain and leaves the last folder private to the user.
// false when it is not a folder of the user's own afterwards.
[[nodiscard]] bool MakePrivateFolder(const std::wstring& folder) {
  const std::string path = Narrow(folder);
  MakePrivateFolderChain(path);
  struct stat status {};
  // lstat does not follow a link, so a symbolic link in the folder's place fails the directory
  // test; a folder owned by another user fails the owner test.
  if (::lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
  return (status.st_mode & 0777) == 0700 || ::chmod(path.c_str(), 0700) == 0;
}

// Both must hold, one of the two importers and the .hdx extension; otherwise the file is written
// anew from the clip record.
bool IsContentPackageClip(IYolClipInfo* clip) {
  const GUID* importer = clip->GetImporterGuid();
  if (!importer || (*importer != kContentPackageImporter && *importer != kSecondContentImporter)) return false;
  const wchar_t* project = clip->GetProjectPath();
  return project && HasContentExtension(project);
}

// The save's result; a failure is logged and shown.
[[nodiscard]] HRESULT ReportSave(const CJovLog& log, HWND owner, const std::wstring& path, HRESULT saved) {
  if (SUCCEEDED(saved)) {
    log.Info(L"create tmp hdx file : %s", path.c_str());
  } else {
    log.Error(L"hdx tmp file cannnot save : %s", path.c_str());
    ShowPlayerError(owner, kPlayerStringContentFileFailed);
  }
  return saved;
}

// Loads the package and saves it under the new path rather than copying its bytes, because
// credentials and paths are changed in between. Both changes must come before the save. An empty
// user name leaves the channels' credentials as the package has them.
[[nodiscard]] HRESULT CopyContentFileToTemp(const CJovLog& log, HWND owner, IYolClipInfo* clip,
                                            const std::wstring& encryptionPassword, const std::wstring& userName,
                                            const std::wstring& password, const std::wstring& path) {
  CContentParserClient parser;
  if (FAILED(parser.Load())) return E_FAIL;
  platform::ComPtr<IPaxContentParser> document;
  if (const HRESULT hr = parser.CreateDocument(document.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  // Null when the parser lacks this interface; load and save then both go without the encryption
  // password.
  const auto protectedDocument = platform::QueryAs<IPaxContentParser3>(document.Get());

  const std::wstring source = clip->GetProjectPath();
  const HRESULT loaded = protectedDocument ? protectedDocument->Load(source.c_str(), encryptionPassword.c_str())
                                           : document->Load(source.c_str());
  if (FAILED(loaded)) {
    log.Error(L"HDX file load failed");
    return loaded;
  }
  if (!userName.empty()) {
    log.Info(L"apply shared folder access info. username : %s", userName.c_str());
    for (LONG index = 0; index < document->GetChannelCount(); ++index) {
      platform::ComPtr<IHdpChannel> channel;
      if (FAILED(document->GetChannel(index, channel.ReleaseAndGetAddressOf()))) continue;
      if (const auto shared = platform::QueryAs<IHdpChannel3>(channel.Get())) {
        // Without them the player cannot reach the shared folder's files.
        HRESULT hr = shared->SetUserName(userName.c_str());
        if (SUCCEEDED(hr)) hr = shared->SetPassword(password.c_str());
        if (FAILED(hr)) return hr;
      }
    }
  }
  // The copy lies in another folder than the source, so a path relative to the package would no
  // longer lead to its file.
  MakeContentPathsAbsolute(document.Get(), source);
  return ReportSave(log, owner, path,
                    protectedDocument ? protectedDocument->Save(path.c_str(), encryptionPassword.c_str())
                                      : document->Save(path.c_str()));
}

[[nodiscard]] HRESULT WriteClipContentFileToTemp(const CJovLog& log, HWND owner, IYolClipInfo* clip,
                                                 const std::wstring& userName, const std::wstring& password,
                                                 const std::wstring& path) {
  platform::ComPtr<IYolClipInfoHdxWriter> writer;
  if (const HRESULT hr = CreateClipInfoHdxWriter(writer.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
  writer->SetClipInfo(clip);
  // Movie and still files keep the paths the clip gives, not bare names.
  writer->SetFullPath(TRUE);
  if (!userName.empty())
    if (HRESULT hr = writer->SetUserNamePassword(userName.c_str(), password.c_str()); FAILED(hr)) return hr;
  return ReportSave(log, owner, path, writer->WriteContentFile(path.c_str(), FALSE));
}

}  // namespace

// The suffix takes 13 bytes, which leaves 242 for the name. A stem of 100 characters at three
// bytes each is cut to 80: 240 and 13 make 253, while 81 would make 256. The cut spares the hash,
// which covers the whole path, so equal names from different folders normally stay apart.
std::wstring TempContentFileName(const std::wstring& projectPath) {
  const std::wstring suffix = platform::FormatWide(L"_%08x.hdx", LowFnv1a64(projectPath));
  std::wstring name = Stem(projectPath);
  while (!name.empty() && platform::WideToUtf8(name + suffix).size() > kMaxFileNameBytes) name.pop_back();
  return name + suffix;
}

HRESULT CreateTempContentFile(const std::shared_ptr<CBrowserSetting>&, IJovLogWriter* log, IYolClipInfo* clip,
                              const std::wstring& encryptionPassword, const std::wstring& userName,
                              const std::wstring& password, const std::wstring& temporaryFolder, HWND owner,
                              std::wstring& path) {
  const CJovLog logger(log);
  if (!clip || !clip->GetProjectPath()) return E_POINTER;
  const std::wstring folder = temporaryFolder + L"/" + kFolderName;
  if (!MakePrivateFolder(folder)) {
    logger.Error(L"hdx tmp folder is not directory : %s", folder.c_str());
    ShowPlayerError(owner, kPlayerStringTempFolderFailed);
    return E_FAIL;
  }
  const std::wstring file = folder + L"/" + TempContentFileName(clip->GetProjectPath());
  // A new file rather than the old one's access: the writer keeps the mode
  // of a file it replaces.
  ::unlink(Narrow(file).c_str());

  const HRESULT hr = IsContentPackageClip(clip)
                         ? CopyContentFileToTemp(logger, owner, clip, encryptionPassword, userName, password, file)
                         : WriteClipContentFileToTemp(logger, owner, clip, userName, password, file);
  // On failure path keeps the value the caller gave it.
  if (SUCCEEDED(hr)) path = file;
  return hr;
}

HRESULT CleanTempContentFolder(INT days, const std::wstring& baseFolder) {
  const std::string folder = Narrow(baseFolder + L"/" + kFolderName);
  struct DirCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
  };
  const std::unique_ptr<DIR, DirCloser> listing(::opendir(folder.c_str()));
  if (!listing) return E_FAIL;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string file = folder + "/" + name;
    // A link fails to open and is skipped, and O_NONBLOCK keeps a named pipe without a writer from
    // holding up the clean-up. A file that cannot be opened for reading stays.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) continue;
    struct stat status {};
    const bool timed = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    // Whole days, rounded down: a file 47 hours old counts as 1, so it goes with days 1 and stays
    // with days 2. With days 0 even a file written a minute ago goes.
    if (timed && (now - status.st_mtime) / kSecondsPerDay >= days) ::unlink(file.c_str());
  }
  RemoveEmptyFolderTree(platform::Utf8ToWide(folder));
  return S_OK;
}
