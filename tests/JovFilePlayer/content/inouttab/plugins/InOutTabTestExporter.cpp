// The in/out tab's test exporter plug-in (TestExInOutTab.jovex): its
// enumerator yields the exporters RecordedExport.h names. "Recorder" copies
// every record it is handed during Export, so that the test reads what
// crossed the boundary after the host's arrays are gone; it never writes a
// credential to the log.

#include <QIcon>
#include <QPixmap>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "RecordedExport.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Export.h"
#include "platform/com/OutValue.h"
#include "platform/text/Path.h"

namespace {

// The exported factory gives the host an enumerator, which creates five exporters one after
// another. "Recorder" and "Plain" both write into this one record, which the test reads through a
// second exported function. Reader settings, annotation path, parser and time code arrive through
// setters, while Export adds the channels and markers and looks for the picture at that moment.
// Nothing here resets the record as a whole, so its counters run on from one export to the next.
RecordedExport recorded;
// Kept outside the exporter objects, so the test can set it before an exporter exists, and it
// holds until it is set again.
HRESULT timeCodeResult = S_OK;

// The length is bounded by the capacity, so a field without a terminator is not read past its end.
std::wstring Text(const wchar_t* field, std::size_t capacity) { return std::wstring(field, wcsnlen(field, capacity)); }

// Copies the arguments by value, because the arrays belong to the caller. Channels and markers are
// replaced on each call while the export count goes on. The annotation path is not an argument; it
// must have arrived through SetAnnotationImage before.
void Record(HWND owner, const wchar_t* title, IUnknown* player, int channelCount, _JOV_EXPORT_CHANNEL_INFO* channels,
            int markCount, _JOV_UI_STATE_MARKER_INFO* marks) {
  ++recorded.exports;
  recorded.ownerGiven = owner != nullptr;
  recorded.title = title ? title : L"";
  recorded.playerGiven = player != nullptr;
  recorded.channelCount = channelCount;
  recorded.channelsNull = channels == nullptr;
  recorded.channels.clear();
  // A null array ends the loop at once, even with a positive count; the count is recorded
  // separately.
  for (int i = 0; channels && i < channelCount; ++i) {
    const _JOV_EXPORT_CHANNEL_INFO& channel = channels[i];
    RecordedChannel copy;
    copy.name = Text(channel.name, std::size(channel.name));
    // The null state is noted beside the copy, since a null pointer and an empty array would both
    // leave an empty vector.
    copy.rangesNull = channel.inOuts == nullptr;
    if (channel.inOuts) copy.ranges.assign(channel.inOuts, channel.inOuts + channel.inOutCount);
    copy.userName = Text(channel.shareUserName, std::size(channel.shareUserName));
    copy.password = Text(channel.sharePassword, std::size(channel.sharePassword));
    copy.masksNull = channel.masks == nullptr;
    if (channel.masks) copy.masks.assign(channel.masks, channel.masks + channel.maskCount);
    recorded.channels.push_back(std::move(copy));
  }
  recorded.markCount = markCount;
  recorded.marksNull = marks == nullptr;
  // A null pointer is paired with an offset of zero, which gives an empty range whatever markCount
  // says.
  recorded.marks.assign(marks, marks + (marks ? markCount : 0));
  // Cleared on each export, so that an earlier picture cannot pass for this one's.
  recorded.annotationFileThere = false;
  recorded.annotationSignature.clear();
  if (!recorded.annotationPath.empty()) {
    std::ifstream picture(platform::PathFromWide(recorded.annotationPath), std::ios::binary);
    char signature[8] = {};
    // The read succeeds only if all eight bytes arrive, so a missing or shorter file counts as not
    // there.
    recorded.annotationFileThere = picture.read(signature, sizeof signature).good();
    // A PNG file begins with one byte that is not text, followed by the letters "PNG"; skipping
    // the first byte leaves those three.
    if (recorded.annotationFileThere) recorded.annotationSignature.assign(signature + 1, 3);
  }
}

HRESULT Describe(_JOV_EXPORTER_DESC* out, const GUID& id, const wchar_t* name, int kind) {
  return platform::WriteOut(out, {id, name, name, L"test exporter of the in/out tab", kind});
}

// Carries all the optional interfaces, so each value the host can hand over ends up in the record.
class CRecorder final
    : public platform::ComObject<IJovExporter, IJovExporterResource, IJovMovieExporter, IJovMovieExporter2,
                                 IJovMovieExporter3, IJovMovieExporter4, IJovMovieAnnotationExporter,
                                 IJovExporteHdxInfo, IJovExporterTimeCodeParam> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return Describe(out, platform::MakeGuid(kRecorderId), L"Recorder", JOV_EXPORTER_KIND_MOVIE);
  }
  HRESULT GetIcon(int size, QIcon* out) noexcept override {
    if (!out) return E_POINTER;
    // Other sizes succeed without touching the caller's icon.
    if (size != JOV_EXPORTER_ICON_SMALL) return S_OK;
    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    *out = QIcon(picture);
    return S_OK;
  }
  // The icon was assigned to the caller's QIcon, so nothing is left here to release.
  HRESULT ReleaseIcon(QIcon*) noexcept override { return S_OK; }
  HRESULT Export(HWND owner, const wchar_t* title, IUnknown* player, int channelCount,
                 _JOV_EXPORT_CHANNEL_INFO* channels, int markCount,
                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    // Record allocates memory and opens a file, so it may throw. An exception leaving a noexcept
    // method would end the process, which is why the work runs inside GuardResult.
    return platform::GuardResult([&] {
      Record(owner, title, player, channelCount, channels, markCount, marks);
      return S_OK;
    });
  }
  // The comma operator stores the value first and then returns S_OK; the short setters below do
  // the same.
  HRESULT SetFileReaderType(int type) noexcept override { return recorded.readerType = type, S_OK; }
  HRESULT SetFileReaderIndexMode(int mode) noexcept override { return recorded.indexMode = mode, S_OK; }
  HRESULT SetFileReaderTimeBasedSeek(int timeBased) noexcept override {
    return recorded.timeBasedSeek = timeBased, S_OK;
  }
  HRESULT SetAnnotationImage(const wchar_t* pngPath) noexcept override {
    // The count tells a call with an empty path from no call at all, since both leave the path
    // empty.
    ++recorded.annotationCalls;
    recorded.annotationPath = pngPath ? pngPath : L"";
    return S_OK;
  }
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  HRESULT SetContentParser(IUnknown* parser) noexcept override {
    // Only the presence of a parser is kept, so the record holds no reference to it.
    return recorded.parserGiven = parser != nullptr, S_OK;
  }
  HRESULT SetTimeCodeParam(const _JOV_EXPORT_TIMECODE_PARAM* param) noexcept override {
    ++recorded.timeCodeCalls;
    // The settings are recorded even when the call is about to be refused, so a test can check
    // both.
    if (param) recorded.timeCode = *param;
    return timeCodeResult;
  }
};

// Has only the basic movie interface. After its export, the reader, annotation and time-code
// fields of the record are whatever an earlier "Recorder" left there.
class CPlain final : public platform::ComObject<IJovExporter, IJovMovieExporter> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return Describe(out, platform::MakeGuid(kPlainId), L"Plain", JOV_EXPORTER_KIND_MOVIE);
  }
  HRESULT Export(HWND owner, const wchar_t* title, IUnknown* player, int channelCount,
                 _JOV_EXPORT_CHANNEL_INFO* channels, int markCount,
                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    return platform::GuardResult([&] {
      Record(owner, title, player, channelCount, channels, markCount, marks);
      return S_OK;
    });
  }
};

// Describes itself as a movie exporter but reports that it is not available. Should the host call
// it all the same, Export fails and records nothing.
class CHidden final : public platform::ComObject<IJovExporter, IJovMovieExporter, IJovExporterAvailability> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return Describe(out, platform::MakeGuid(kHiddenId), L"Hidden", JOV_EXPORTER_KIND_MOVIE);
  }
  HRESULT Export(HWND, const wchar_t*, IUnknown*, int, _JOV_EXPORT_CHANNEL_INFO*, int,
                 _JOV_UI_STATE_MARKER_INFO*) noexcept override {
    return E_UNEXPECTED;
  }
  HRESULT SetHostValue(std::int32_t) noexcept override { return S_OK; }
  BOOL IsAvailable() noexcept override { return FALSE; }
};

// Its description says movie, but it lacks the movie interface, so the mismatch comes to light
// only when the host asks for that interface.
class CFaceless final : public platform::ComObject<IJovExporter> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return Describe(out, platform::MakeGuid(kFacelessId), L"Faceless", JOV_EXPORTER_KIND_MOVIE);
  }
};

// Differs in kind, so a host looking for movie exporters has to pass over it.
class CStills final : public platform::ComObject<IJovExporter, IJovStillExporter> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    return Describe(out, platform::MakeGuid(kStillsId), L"Stills", JOV_EXPORTER_KIND_STILL);
  }
  HRESULT Export(HWND, IUnknown*, IUnknown*, int, _JOV_UI_STATE_MARKER_INFO*) noexcept override { return S_OK; }
};

class CEnumerator final : public platform::ComObject<IJovEnumExporter> {
 public:
  HRESULT Next(IJovExporter** out) noexcept override {
    if (!out) return E_POINTER;
    return platform::GuardResult([&] {
      // The counter moves on before the object is created, so a failed creation is not tried
      // again. The first five calls yield an exporter, and from the sixth on the answer is S_FALSE
      // with the output left alone.
      switch (handedOut_++) {
        case 0:
          return platform::CreateComObject<CRecorder, IJovExporter>(out, platform::NoInit{});
        case 1:
          return platform::CreateComObject<CPlain, IJovExporter>(out, platform::NoInit{});
        case 2:
          return platform::CreateComObject<CHidden, IJovExporter>(out, platform::NoInit{});
        case 3:
          return platform::CreateComObject<CFaceless, IJovExporter>(out, platform::NoInit{});
        case 4:
          return platform::CreateComObject<CStills, IJovExporter>(out, platform::NoInit{});
        default:
          return S_FALSE;
      }
    });
  }

 private:
  int handedOut_ = 0;
};

}  // namespace

// Each call makes a new enumerator that starts again with "Recorder". The settings and the log
// writer are accepted and not used.
PLATFORM_EXPORT HRESULT CreateJovEnumExporter(IJovEnumExporter** out, IJovProductPlayerSetting*, IJovLogWriter*) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CEnumerator, IJovEnumExporter>(out, platform::NoInit{}); });
}

// Hands out the live record, not a copy: the library keeps ownership, the contents change with the
// next export, and the pointer is valid only while the library is loaded.
PLATFORM_EXPORT RecordedExport* TestExInOutTabRecorded() { return &recorded; }

// A failure set here lasts over later exports, so a test that sets one has to set S_OK again
// before it expects success.
PLATFORM_EXPORT void TestExInOutTabSetTimeCodeResult(std::int32_t result) { timeCodeResult = result; }
