#pragma once
// The browser's record of one clip. Every consumer reaches a clip through
// these interfaces by QueryInterface and slot, and the importer plug-ins
// implement them with their own classes, so the order of the methods is
// fixed. The record also answers, by passing the query on to the objects it
// holds, IJovLogWriter, IYolClipMedicalInfo, IYolClipDicomInfo,
// IYolClipAdditionalInfo, IYolClipUserMovieChapterInfo,
// IYolClipUserMovieInOutInfo and IYolClipSceneMovieChapterInfo.
//
// Threads: the record has no lock: it is filled on one thread before it is shared, and later changes are
// serialised by the caller. Reference counting is atomic. Getters return pointers into the record,
// valid until that field changes.

#include "JovLogWriter.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipDicomInfo.h"
#include "YolClipMedicalInfo.h"
#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

// Clip type bits.
inline constexpr DWORD kClipType3D = 0x1;
inline constexpr DWORD kClipTypeAnalysed = 0x2;
inline constexpr DWORD kClipTypeVideo = 0x10000;
inline constexpr DWORD kClipTypeStillImage = 0x20000;
inline constexpr DWORD kClipTypeAudio = 0x40000;
inline constexpr DWORD kClipTypeContentPackage = 0x80000;

// The highest channel a clip may have movie files on.
inline constexpr ULONG kClipLastChannel = 4;

// The read side. An index past the end gives null for a text, the all-zero
// GUID for a GUID and -1 for a number.
struct IYolClipInfo : IUnknown {
  virtual LPCWSTR GetImporterName() noexcept = 0;
  virtual const GUID* GetImporterGuid() noexcept = 0;
  // The store the record was loaded through, as stored.
  virtual void* GetOwner() noexcept = 0;
  virtual ULONG GetPresetCount() noexcept = 0;
  virtual LPCWSTR GetPresetName(ULONG index) noexcept = 0;
  virtual const GUID* GetPresetGuid(ULONG index) noexcept = 0;
  virtual LONG GetCheckSum() noexcept = 0;
  virtual LPCWSTR GetProjectPath() noexcept = 0;
  virtual LPCWSTR GetTitle() noexcept = 0;
  // E_FAIL and nothing written while no date is set.
  [[nodiscard]] virtual HRESULT GetRecordDate(SYSTEMTIME* date) noexcept = 0;
  // Whole seconds.
  virtual LONG GetDuration() noexcept = 0;
  // The movie files of channel 0.
  virtual LONG GetMovieFileCount() noexcept = 0;
  virtual LPCWSTR GetMovieFilePath(ULONG index) noexcept = 0;
  virtual ULONG GetChapterCount() noexcept = 0;
  // The chapter's time; stillPath (may be null) receives its still path, or
  // null when it has none. Past the end stillPath is left untouched.
  virtual LONG GetChapter(ULONG index, LPCWSTR* stillPath) noexcept = 0;
  // E_NOTIMPL in every implementation.
  [[nodiscard]] virtual HRESULT Reserved() noexcept = 0;
  virtual DWORD GetClipCaps() noexcept = 0;
  // Bytes, -1 for unknown.
  virtual LONGLONG GetFileSize() noexcept = 0;
  virtual DWORD GetClipType() noexcept = 0;

 protected:
  ~IYolClipInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipInfo, "43A0ED21-2B22-4666-AA25-E782988FD056");

// The movie files of every channel. A channel or index past the end gives E_INVALIDARG.
struct IYolClipMultiChannelMovieInfo : IUnknown {
  virtual ULONG GetChannelCount() noexcept = 0;
  // The sum of the durations of the channel's files.
  [[nodiscard]] virtual HRESULT GetChannelDuration(ULONG channel, LONG* duration) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMovieCount(ULONG channel, LONG* count) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMoviePath(ULONG channel, ULONG index, LPCWSTR* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetMovieDuration(ULONG channel, ULONG index, LONG* duration) noexcept = 0;

 protected:
  ~IYolClipMultiChannelMovieInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipMultiChannelMovieInfo, "0116707D-9629-4B9E-B5A7-E6384C2C576B");

// The setter for the clip's own values that views and importers change.
struct IYolClipInfoSetter : IUnknown {
  [[nodiscard]] virtual HRESULT ClearPresets() noexcept = 0;
  // Appends the preset unless one with the same GUID is listed.
  [[nodiscard]] virtual HRESULT AddPreset(LPCWSTR name, const GUID* guid) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTitle(LPCWSTR title) noexcept = 0;  // null stores empty
  virtual HRESULT SetCheckSum(LONG checkSum) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFileSize(LONGLONG size) noexcept = 0;
  // Stores the whole word; read it first to change one bit.
  virtual HRESULT SetClipType(DWORD type) noexcept = 0;

 protected:
  ~IYolClipInfoSetter() = default;
};
PLATFORM_INTERFACE_ID(IYolClipInfoSetter, "6F5755FD-5950-4AFA-BDAA-8C1A940F652D");

// The places the clip was copied to.
struct IYolClipCopyInfo : IUnknown {
  virtual ULONG GetCopyPathCount() noexcept = 0;
  virtual LPCWSTR GetCopyPath(ULONG index) noexcept = 0;

 protected:
  ~IYolClipCopyInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipCopyInfo, "07ECEE5A-8BA6-4B16-98DD-B4A623891A5F");

struct IYolClipTagTextInfo : IUnknown {
  virtual ULONG GetTagCount() noexcept = 0;
  virtual LONG GetTagType(ULONG index) noexcept = 0;
  virtual LPCWSTR GetTagText(ULONG index) noexcept = 0;

 protected:
  ~IYolClipTagTextInfo() = default;
};
PLATFORM_INTERFACE_ID(IYolClipTagTextInfo, "FD204A7F-E74E-4223-912A-0A97D7238569");

// The full setter, used while a record is filled or pointed at a copy.
// Required texts and records refused as null give E_POINTER.
struct IYolClosedClipInfoSetter : IUnknown {
  [[nodiscard]] virtual HRESULT SetImporter(LPCWSTR name, const GUID* guid) noexcept = 0;
  // Stored without a reference; the owner outlives the record.
  virtual HRESULT SetOwner(void* owner) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetProjectPath(LPCWSTR path) noexcept = 0;  // null stores empty
  [[nodiscard]] virtual HRESULT SetTitle(LPCWSTR title) noexcept = 0;       // null stores empty
  virtual HRESULT SetDuration(LONG seconds) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecordDate(const SYSTEMTIME* date) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearChannelMovies() noexcept = 0;
  // Adds a file to a channel up to kClipLastChannel (E_INVALIDARG above),
  // making the channels below it as needed.
  [[nodiscard]] virtual HRESULT AddChannelMovie(ULONG channel, LPCWSTR path, LONG duration) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearChapters() noexcept = 0;
  [[nodiscard]] virtual HRESULT AddChapter(LONG time, LPCWSTR stillPath) noexcept = 0;  // null stores empty
  [[nodiscard]] virtual HRESULT ClearCopyPaths() noexcept = 0;
  [[nodiscard]] virtual HRESULT AddCopyPath(LPCWSTR path) noexcept = 0;  // null is ignored
  // The four holders take a reference to a new object and drop the old one;
  // null empties them.
  [[nodiscard]] virtual HRESULT SetAdditionalInfo(IYolClipAdditionalInfo* info) noexcept = 0;
  virtual HRESULT SetMedicalInfo(IYolClipMedicalInfo* info) noexcept = 0;
  virtual HRESULT SetDicomInfo(IYolClipDicomInfo* info) noexcept = 0;
  virtual HRESULT SetClipCaps(DWORD caps) noexcept = 0;
  virtual HRESULT SetFileSize(LONGLONG size) noexcept = 0;
  virtual HRESULT SetLogWriter(IJovLogWriter* writer) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddTagText(LONG type, LPCWSTR text) noexcept = 0;

 protected:
  ~IYolClosedClipInfoSetter() = default;
};
PLATFORM_INTERFACE_ID(IYolClosedClipInfoSetter, "657DBA3C-21D2-467F-A884-64D48F323B8D");

// New paths after a clip's files were renamed. An index past the end gives E_INVALIDARG.
struct IYolClipInfoPathSetter : IUnknown {
  [[nodiscard]] virtual HRESULT SetProjectPath(LPCWSTR path) noexcept = 0;  // null stores empty
  // A movie file of channel 0.
  [[nodiscard]] virtual HRESULT SetMovieFilePath(ULONG index, LPCWSTR path) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetCopyPath(ULONG index, LPCWSTR path) noexcept = 0;

 protected:
  ~IYolClipInfoPathSetter() = default;
};
PLATFORM_INTERFACE_ID(IYolClipInfoPathSetter, "634BDAD5-495A-4926-B97E-B3866A0AFDEF");
