#pragma once
// The contract between the player and its exporter plug-ins: ".jovex"
// libraries in the program folder that export CreateJovExporter or
// CreateJovEnumExporter (or both: then only the enumerator is used). The
// host keeps every exporter object for its whole run; all else is asked for
// with QueryInterface on the IJovExporter. Texts are zero-terminated wide
// text; option pages are widgets and icons QIcons built inside the plug-in
// with the same Qt.
//
// Threads: every call comes on the host's UI thread; an exporter may work on
// threads of its own inside Export but returns only when the work is over.

#include <cstdint>

#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "JovUiStateMarkerInfo.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"
#include "platform/win/Records.h"

class QIcon;
class QWidget;

// Opaque to exporters: the host's encode log entry.
struct RECORD_LOG_ID;
// Handed before a movie export by hosts that have time codes.
struct _JOV_EXPORT_TIMECODE_PARAM;

// kindFlags of _JOV_EXPORTER_DESC.
inline constexpr int JOV_EXPORTER_KIND_STILL = 0x4;
inline constexpr int JOV_EXPORTER_KIND_MOVIE = 0x8;

// Filled by GetExporterDesc; the texts stay the exporter's and valid while
// it lives.
struct _JOV_EXPORTER_DESC {
  GUID id;
  // The host sorts its list by this name, ignoring case.
  const wchar_t* name;
  const wchar_t* localizedName;
  const wchar_t* description;
  int kindFlags;
};

// One IN/OUT range in timeline frames; -1 is open (from the start, to the end).
struct _JOV_IN_OUT_INFO {
  std::int32_t in;
  std::int32_t out;
};

// One track of the timeline as a movie exporter receives it. The host owns
// the record and all it points to for the length of Export. The share
// credentials are secret: never logged, wiped once the export is over.
struct _JOV_EXPORT_CHANNEL_INFO {
  wchar_t name[1024];
  // 0: no range chosen, the exporter takes the whole track.
  int inOutCount;
  _JOV_IN_OUT_INFO* inOuts;
  wchar_t shareUserName[200];
  wchar_t sharePassword[200];
  int maskCount;
  RECT* masks;
};

struct IJovExporter : IUnknown {
  [[nodiscard]] virtual HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept = 0;

 protected:
  ~IJovExporter() = default;
};
PLATFORM_INTERFACE_ID(IJovExporter, "87F50CCA-038A-487C-AC33-0465129ADEC4");

// What CreateJovEnumExporter hands out. It has no interface id of its own
// (it answers as IUnknown); only Next is called.
struct IJovEnumExporter : IUnknown {
  // S_OK with one new exporter per call, S_FALSE when there are no more;
  // anything else is a failure.
  [[nodiscard]] virtual HRESULT Next(IJovExporter** out) noexcept = 0;

 protected:
  ~IJovEnumExporter() = default;
};
template <>
struct platform::InterfaceId<IJovEnumExporter> {
  static constexpr const IID& value = IID_IUnknown;
};

// The plug-in's entries. Both keep a reference to the product identity and
// the log writer for the life of what they make; on failure *out is not
// written.
using CreateJovExporterFunction = HRESULT (*)(IJovExporter** out, IJovProductPlayerSetting* product,
                                              IJovLogWriter* log);
using CreateJovEnumExporterFunction = HRESULT (*)(IJovEnumExporter** out, IJovProductPlayerSetting* product,
                                                  IJovLogWriter* log);
inline constexpr char kCreateJovExporterExport[] = "CreateJovExporter";
inline constexpr char kCreateJovEnumExporterExport[] = "CreateJovEnumExporter";
// Optional: the plug-in's file version ("1.2.3.4"), which the host logs with
// each exporter; a plug-in without it is logged without a version.
using JovExporterFileVersionFunction = const wchar_t* (*)();
inline constexpr char kJovExporterFileVersionExport[] = "JovExporterFileVersion";

// Icon sizes of GetIcon.
inline constexpr int JOV_EXPORTER_ICON_SMALL = 0;
inline constexpr int JOV_EXPORTER_ICON_LARGE = 1;

struct IJovExporterResource : IUnknown {
  // Writes the icon of that size into *out; any other size succeeds and
  // leaves *out alone.
  [[nodiscard]] virtual HRESULT GetIcon(int size, QIcon* out) noexcept = 0;
  virtual HRESULT ReleaseIcon(QIcon* icon) noexcept = 0;

 protected:
  ~IJovExporterResource() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterResource, "0A81D949-77B6-4403-81ED-5DC5ACFE508E");

struct IJovMovieExporter : IUnknown {
  // timelinePlayer is the host's IRovaTimeLineFilePlayer. channels and
  // marks are null when their count is 0. The host does not look at the
  // result: the exporter reports its own failures.
  [[nodiscard]] virtual HRESULT Export(HWND owner, const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                                       _JOV_EXPORT_CHANNEL_INFO* channels, int markCount,
                                       _JOV_UI_STATE_MARKER_INFO* marks) noexcept = 0;

 protected:
  ~IJovMovieExporter() = default;
};
PLATFORM_INTERFACE_ID(IJovMovieExporter, "E62E5B6E-C2E0-438D-8AD1-C8CE456EF69A");

// The Set operations of the three extensions only keep the value for the
// next Export and answer S_OK.
struct IJovMovieExporter2 : IUnknown {
  // 0 older codec-SDK reader, 1 newer, 2 NVDEC, 3 Quick Sync, 4 codec-SDK native.
  virtual HRESULT SetFileReaderType(int type) noexcept = 0;

 protected:
  ~IJovMovieExporter2() = default;
};
PLATFORM_INTERFACE_ID(IJovMovieExporter2, "A5DA92B7-A880-4416-A618-3BD79C0EADED");

struct IJovMovieExporter3 : IUnknown {
  virtual HRESULT SetFileReaderIndexMode(int mode) noexcept = 0;

 protected:
  ~IJovMovieExporter3() = default;
};
PLATFORM_INTERFACE_ID(IJovMovieExporter3, "BB49D7AA-8772-47A5-A8AD-D2F0CCF3EB2F");

struct IJovMovieExporter4 : IUnknown {
  virtual HRESULT SetFileReaderTimeBasedSeek(int timeBased) noexcept = 0;

 protected:
  ~IJovMovieExporter4() = default;
};
PLATFORM_INTERFACE_ID(IJovMovieExporter4, "B931E405-7C10-455D-A79B-02B089ABAC45");

struct IJovMovieAnnotationExporter : IUnknown {
  // A PNG the host wrote for this export, which the exporter owns from now
  // on; an empty text when no annotation is shown.
  virtual HRESULT SetAnnotationImage(const wchar_t* pngPath) noexcept = 0;

 protected:
  ~IJovMovieAnnotationExporter() = default;
};
PLATFORM_INTERFACE_ID(IJovMovieAnnotationExporter, "D178AC70-3318-4EBE-BA30-F0E5BFFE6681");

// The exporter's pages in the host's options sheet. A page's window title
// is its place in the sheet's tree ("Exporter::Page").
struct IJovExporterPropPage : IUnknown {
  virtual int GetPageCount() noexcept = 0;
  // The page stays the exporter's until DestroyPage; E_INVALIDARG for an
  // index not below the count.
  [[nodiscard]] virtual HRESULT CreatePage(int index, QWidget** out) noexcept = 0;
  // S_FALSE when the page was not made by this exporter.
  virtual HRESULT DestroyPage(QWidget* page) noexcept = 0;
  // The icon of a page, by the rules of IJovExporterResource::GetIcon.
  [[nodiscard]] virtual HRESULT GetIcon(int page, int size, QIcon* out) noexcept = 0;
  virtual HRESULT DestroyIcon(QIcon* icon) noexcept = 0;

 protected:
  ~IJovExporterPropPage() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterPropPage, "21E6D72E-5E6F-490B-9387-8E4C05ABFAC0");

// Spelt so since the first exporters.
struct IJovExporteHdxInfo : IUnknown {
  // Never called by the host; exporters answer E_NOTIMPL.
  [[nodiscard]] virtual HRESULT Reserved() noexcept = 0;
  // The host's IPaxContentParser of the open content file.
  virtual HRESULT SetContentParser(IUnknown* parser) noexcept = 0;

 protected:
  ~IJovExporteHdxInfo() = default;
};
PLATFORM_INTERFACE_ID(IJovExporteHdxInfo, "D4F3DAD6-0DC3-4CE4-8D12-B73180A132DF");

struct IJovExporterSorvandInfo : IUnknown {
  // The four texts of the host's product-server connection, in its order.
  [[nodiscard]] virtual HRESULT Set(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                                    const wchar_t* text4) noexcept = 0;

 protected:
  ~IJovExporterSorvandInfo() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterSorvandInfo, "A5AEF9FA-B69E-457F-964C-46C911F24737");

// The host's services an exporter may call back.
struct IJovEncodeNotifyCallback : IUnknown {
  // Writes the encode start record; *record is null on failure.
  [[nodiscard]] virtual HRESULT WriteEncodeStartLog(std::int32_t channelCount, const std::int32_t* channelIndexes,
                                                    RECORD_LOG_ID** record) noexcept = 0;
  // E_INVALIDARG for a null record.
  [[nodiscard]] virtual HRESULT WriteEncodeEndLog(RECORD_LOG_ID* record, std::int32_t result) noexcept = 0;

 protected:
  ~IJovEncodeNotifyCallback() = default;
};
PLATFORM_INTERFACE_ID(IJovEncodeNotifyCallback, "EDD4DD2A-698A-465B-86EB-53050CC082B5");

struct IJovFixedDestFolderCallback : IUnknown {
  virtual HRESULT SetLastPresetName(const wchar_t* name) noexcept = 0;
  // After the user picked a fixed destination: its four texts, the
  // callback's until its next call. E_ABORT when the user cancelled.
  [[nodiscard]] virtual HRESULT SelectDestFolder(HWND owner, const wchar_t** presetName, const wchar_t** path,
                                                 const wchar_t** userName, const wchar_t** password) noexcept = 0;

 protected:
  ~IJovFixedDestFolderCallback() = default;
};
PLATFORM_INTERFACE_ID(IJovFixedDestFolderCallback, "BD132CE4-759D-430E-AA14-C63F824302CB");

// Each SetCallback keeps the callback referenced and lets go of the one
// before; the same pointer again changes nothing; null clears it.
struct IJovExporterEncodeNotify : IUnknown {
  virtual HRESULT SetCallback(IJovEncodeNotifyCallback* callback) noexcept = 0;

 protected:
  ~IJovExporterEncodeNotify() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterEncodeNotify, "F604AACD-BF45-40E0-8DEB-70C49ECA7ED8");

struct IJovExporterFixedDestFolder : IUnknown {
  virtual HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept = 0;

 protected:
  ~IJovExporterFixedDestFolder() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterFixedDestFolder, "C2F214E7-49A2-4EC5-A6D8-E2948A196249");

struct IJovStillExporter : IUnknown {
  // An exporter may change a record's markerType; the host copies it back
  // to its marker with the same markerId.
  [[nodiscard]] virtual HRESULT Export(HWND owner, IUnknown* hostObject, IUnknown* timelineFiles, int markCount,
                                       _JOV_UI_STATE_MARKER_INFO* marks) noexcept = 0;

 protected:
  ~IJovStillExporter() = default;
};
PLATFORM_INTERFACE_ID(IJovStillExporter, "78879D6C-6CC3-4E6A-82AE-7D45A950264F");

struct IJovStillExporter2 : IUnknown {
  // The player's still file format setting.
  virtual HRESULT SetStillFileType(int type) noexcept = 0;

 protected:
  ~IJovStillExporter2() = default;
};
PLATFORM_INTERFACE_ID(IJovStillExporter2, "7D222ACC-FC07-46B3-8B20-D694DDC9EABB");

// Keeps an exporter's settings on the host's server.
struct IJovExporterShareSetting : IUnknown {
  [[nodiscard]] virtual HRESULT SaveShareSetting(const wchar_t* filePath) noexcept = 0;
  [[nodiscard]] virtual HRESULT LoadShareSetting(const wchar_t* filePath) noexcept = 0;

 protected:
  ~IJovExporterShareSetting() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterShareSetting, "41F7E314-D6FC-4ACD-8BE5-DE6F28DCA15C");

// Faces that hosts of other makes ask for; an exporter without them is
// offered and exported as usual.
struct IJovExporterAvailability : IUnknown {
  // A value of the host's user role.
  [[nodiscard]] virtual HRESULT SetHostValue(std::int32_t value) noexcept = 0;
  // Zero keeps the exporter out of the host's list.
  virtual BOOL IsAvailable() noexcept = 0;

 protected:
  ~IJovExporterAvailability() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterAvailability, "BF881730-6A9B-4495-B6ED-F9FB4B05A394");

struct IJovExporterHostText : IUnknown {
  [[nodiscard]] virtual HRESULT Reserved() noexcept = 0;
  // A text from the host's server.
  [[nodiscard]] virtual HRESULT SetHostText(const wchar_t* text) noexcept = 0;

 protected:
  ~IJovExporterHostText() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterHostText, "7D6024B3-1128-4C4A-89A1-D488C85F0C5C");

struct IJovExporterTimeCodeParam : IUnknown {
  // A failure cancels the movie export that follows.
  [[nodiscard]] virtual HRESULT SetTimeCodeParam(const _JOV_EXPORT_TIMECODE_PARAM* param) noexcept = 0;

 protected:
  ~IJovExporterTimeCodeParam() = default;
};
PLATFORM_INTERFACE_ID(IJovExporterTimeCodeParam, "95BD158D-BF8C-48A8-9C52-BC4053146E72");

// What a movie export shows time codes by: the timeline rate, the
// recording's start time of day in frames at that rate, and the player's
// four display settings of the same names.
struct _JOV_EXPORT_TIMECODE_PARAM {
  std::int32_t frameRateNum;
  std::int32_t frameRateDen;
  std::int32_t timeCodeOrigin;
  std::int32_t displayTimecodeMode;
  std::int32_t tcDropFrame;
  std::int32_t rcCounterFrame;
  std::int32_t tcRound24H;
};
