#pragma once
// The clip record of one movie file: its project path, its only movie path
// and its only copy path are the file's path. CClipInfoParser takes its
// duration and kind from an opened reader (status 1) or is built from the
// file alone and hidden (status 2); CMovieClipInfoParser also gives a still
// image its one chapter.
//
// Threads: no lock of its own. The importer changes a record only under its
// list lock or before it is shared; the browser on its UI thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RovaFileReader.h"
#include "YolClipInfo.h"
#include "common/clips/ClipPresetList.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// The parse outcome a record is built from.
inline constexpr LONG kMovieParsed = 1;
inline constexpr LONG kMovieNotParsed = 2;

// Where a record comes from: the folder's preset and store, and the importer.
struct MovieClipOrigin {
  std::wstring presetName;
  GUID presetId{};
  void* owner = nullptr;
  std::wstring importerName;
  GUID importerId{};
  IJovLogWriter* log = nullptr;
};

class CClipInfoParser
    : public platform::ComObject<IYolClipInfo, IYolClipInfoSetter, IYolClipCopyInfo, IYolClipInfoPathSetter> {
 public:
  explicit CClipInfoParser(const MovieClipOrigin& origin);

  // Fills the record from the file and, with status 1, from the reader.
  [[nodiscard]] virtual HRESULT Init(const std::wstring& path, IRovaFileReader* reader, LONG status, DWORD checkSum);

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  // IYolClipInfo
  LPCWSTR GetImporterName() noexcept override { return importerName_.c_str(); }
  const GUID* GetImporterGuid() noexcept override { return &importerId_; }
  void* GetOwner() noexcept override { return owner_; }
  ULONG GetPresetCount() noexcept override { return presets_.Count(); }
  LPCWSTR GetPresetName(ULONG index) noexcept override { return presets_.Name(index); }
  const GUID* GetPresetGuid(ULONG index) noexcept override { return presets_.Id(index); }
  LONG GetCheckSum() noexcept override { return static_cast<LONG>(checkSum_); }
  LPCWSTR GetProjectPath() noexcept override { return path_.c_str(); }
  LPCWSTR GetTitle() noexcept override { return title_.c_str(); }
  HRESULT GetRecordDate(SYSTEMTIME* date) noexcept override;
  LONG GetDuration() noexcept override { return duration_; }
  LONG GetMovieFileCount() noexcept override { return 1; }
  LPCWSTR GetMovieFilePath(ULONG index) noexcept override { return index == 0 ? path_.c_str() : nullptr; }
  ULONG GetChapterCount() noexcept override { return static_cast<ULONG>(chapters_.size()); }
  LONG GetChapter(ULONG index, LPCWSTR* stillPath) noexcept override;
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  DWORD GetClipCaps() noexcept override { return 0; }
  LONGLONG GetFileSize() noexcept override { return fileSize_; }
  DWORD GetClipType() noexcept override { return clipType_; }

  // IYolClipInfoSetter
  HRESULT ClearPresets() noexcept override;
  HRESULT AddPreset(LPCWSTR name, const GUID* id) noexcept override;
  HRESULT SetTitle(LPCWSTR title) noexcept override;
  HRESULT SetCheckSum(LONG checkSum) noexcept override;
  // The size always comes from the file.
  HRESULT SetFileSize(LONGLONG) noexcept override { return E_NOTIMPL; }
  HRESULT SetClipType(DWORD type) noexcept override;

  // IYolClipCopyInfo
  ULONG GetCopyPathCount() noexcept override { return 1; }
  LPCWSTR GetCopyPath(ULONG index) noexcept override { return index == 0 ? path_.c_str() : nullptr; }

  // IYolClipInfoPathSetter: the project path follows the movie path.
  HRESULT SetProjectPath(LPCWSTR) noexcept override { return S_FALSE; }
  HRESULT SetMovieFilePath(ULONG index, LPCWSTR path) noexcept override;
  HRESULT SetCopyPath(ULONG index, LPCWSTR path) noexcept override { return SetMovieFilePath(index, path); }

 protected:
  struct Chapter {
    std::wstring path;
    LONG time = 0;
  };
  std::vector<std::shared_ptr<Chapter>> chapters_;

 private:
  [[nodiscard]] HRESULT ReadFromReader(IRovaFileReader* reader);
  void ReadFromFile();
  void MakeAdditionalInfo(LONG status);

  CClipPresetList presets_;
  std::wstring importerName_;
  GUID importerId_;
  void* owner_;
  DWORD clipType_ = kClipTypeVideo;
  std::wstring path_;
  DWORD checkSum_ = 0;
  LONG duration_ = 0;
  LONGLONG fileSize_ = -1;
  std::wstring title_;
  std::optional<SYSTEMTIME> recordDate_;
  CJovLog log_;
  platform::ComPtr<IYolClipAdditionalInfo> additional_;
};

class CMovieClipInfoParser final : public CClipInfoParser {
 public:
  using CClipInfoParser::CClipInfoParser;

  // A still image gets one chapter: its own path at time 0.
  HRESULT Init(const std::wstring& path, IRovaFileReader* reader, LONG status, DWORD checkSum) override;
};

// Makes a record of the class Record; the record's own failure (E_FAIL when
// an exception leaves its Init) destroys it.
template <typename Record>
[[nodiscard]] HRESULT CreateMovieClipRecord(IYolClipInfo** out, const MovieClipOrigin& origin, const std::wstring& path,
                                            IRovaFileReader* reader, LONG status, DWORD checkSum) {
  return platform::CreateComObject<Record>(
      out, [&](Record& record) { return record.Init(path, reader, status, checkSum); }, origin);
}
