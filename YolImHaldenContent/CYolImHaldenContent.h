#pragma once
// The importer of content packages: content description files (".hdx") with
// the movie, thumbnail and still files they name, found in the search
// folders of a preset. Each package becomes one clip record keyed by its
// content checksum; packages the browser already knows are confirmed after
// the new ones, most recently written first.
//
// Threads: the browser's threads call the contract; one check thread at the
// lowest priority walks the folders. The list lock guards the clip lists and
// the path index; the callback is always called without it.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "YolImHaldenContent/CImSetting.h"
#include "YolImporter.h"
#include "YolImporterClipServices.h"
#include "YolImporterPropPage.h"
#include "common/content/ContentParserClient.h"
#include "common/importers/ImporterCheckThread.h"
#include "common/importers/ImporterClipLists.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

// The internal name, also the bracketed prefix of the importer's log lines.
inline constexpr wchar_t kHaldenContentImporterName[] = L"Halden Content";
inline constexpr GUID kHaldenContentImporterId = platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E");

class CYolImHaldenContent final
    : public platform::ComObject<IYolImporter, IYolImporter3, IYolImporter4, IYolImporterClipCheckSumUpdater,
                                 IYolImporterPropPage, IYolImporterFileNames> {
 public:
  CYolImHaldenContent(IYolProductBrowserSetting* product, IJovLogWriter* log);
  ~CYolImHaldenContent() override;

  // Loads the settings and the content parser library; the importer does
  // not exist without the parser.
  [[nodiscard]] HRESULT Init();

  // IYolImporter
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override;
  HRESULT ClearClips() noexcept override;
  HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept override;
  HRESULT RemoveClip(IYolClipInfo* clip) noexcept override;
  ULONG GetClipCount() noexcept override;
  HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept override;
  HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept override;
  HRESULT StopCheck() noexcept override;
  HRESULT CommitCheck() noexcept override;
  HRESULT AddFolder(IYolWatchFolderSetting* folder) noexcept override;
  HRESULT ClearFolders() noexcept override;

  // IYolImporter3, IYolImporter4
  HRESULT SetFileReaderType(INT type) noexcept override;
  HRESULT SetFileReaderUseIndexMode(INT useIndexMode) noexcept override;
  HRESULT SetFileReaderUseTimeBasedSeek(INT useTimeBasedSeek) noexcept override;

  // IYolImporterFileNames: content files (".hdx").
  BOOL TakesFileName(LPCWSTR name) noexcept override;

  // IYolImporterClipCheckSumUpdater: copies keep the checksum they were given.
  HRESULT UpdateCheckSum(IYolClipInfo*, ULONG, const LONG*) noexcept override { return S_FALSE; }

  // IYolImporterPropPage: the importer offers no page.
  INT GetPageCount() noexcept override { return 0; }
  HRESULT CreatePage(INT index, QWidget** page) noexcept override;
  INT DestroyPage(QWidget* page) noexcept override;
  HRESULT GetIcon(INT, INT, QIcon*) noexcept override { return E_NOTIMPL; }
  INT ReleaseIcon(QIcon*) noexcept override { return 0; }

 private:
  // A known content file kept for the confirmation after the walk.
  struct LATER_CHECK_FILE_INFO {
    std::wstring path;
    // Nanoseconds since the epoch.
    INT64 lastWriteTime = 0;
  };
  using LaterList = std::vector<std::shared_ptr<LATER_CHECK_FILE_INFO>>;
  // The directories one folder walk has entered, by device and inode.
  using VisitedFolders = std::set<std::pair<std::uint64_t, std::uint64_t>>;

  [[nodiscard]] HRESULT LoadContentParser();
  void FileCheckThread();
  [[nodiscard]] HRESULT ParseFolder(IYolWatchFolderSetting* folder, const std::wstring& path, bool subFolders,
                                    LaterList& later, VisitedFolders& visited);
  void ParseFoundFile(IYolWatchFolderSetting* folder, const std::wstring& path, INT64 lastWriteTime, LaterList& later);
  [[nodiscard]] HRESULT ParseClip(IYolWatchFolderSetting* folder, const std::wstring& path);
  [[nodiscard]] HRESULT ComputeCheckSum(IYolWatchFolderSetting* folder, const std::wstring& path, LONG version,
                                        IPaxContentParser* parser, DWORD* checkSum);
  // A known package the check could not read stays published.
  void KeepUnreadableClips(const std::wstring& path);
  [[nodiscard]] bool IsRegisteredClip(IYolWatchFolderSetting* folder, const std::wstring& path, DWORD& checkSum);
  // Enters a built record into the check result; false when the same file
  // is already there.
  [[nodiscard]] bool EnterRecord(IYolClipInfo* record, const std::wstring& path);
  void TakeOverUserData(IYolClipInfo* record, IYolClipInfo* old);
  void RemoveFromPathIndex(IYolClipInfo* clip);
  void NotifyUpdateWhenDue(HRESULT parsed);
  void Notify(ULONG kind, const wchar_t* text);
  bool Stopping() const;

  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::vector<platform::ComPtr<IYolWatchFolderSetting>> folders_;
  CheckClipInfoNotifyCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::wstring localizedName_;
  std::wstring description_;
  const std::wstring idText_;
  std::atomic<DWORD> lastUpdateTime_{0};
  std::shared_ptr<CContentParserClient> parser_;
  CImporterCheckThread checkThread_;

  CCritSec listLock_;
  std::multimap<DWORD, platform::ComPtr<IYolClipInfo>> pathIndex_;
  CImporterClipLists lists_;

  INT readerType_ = 1;
  INT indexMode_ = 1;
  INT timeBasedSeek_ = 0;
  std::shared_ptr<CImSetting> settings_;
};
