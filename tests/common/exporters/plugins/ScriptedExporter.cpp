// Test exporter plug-ins that write every call they receive to the log
// writer the host gave them ("<name>: <call>"), so that a test sees the
// order and the values that crossed the library boundary. Built as:
//   TestExEnum.jovex: both entries; the enumerator yields the movie
//     exporter "c", with every optional face, and the still exporter "A";
//     its CreateJovExporter makes "direct", which a host must not use.
//     With TEST_JOVEX_ENUM_FAIL=1 in the environment, Next fails at once;
//     with TEST_JOVEX_ENUM_ENDLESS=1 it never reaches the end.
//   TestExDirect.jovex: CreateJovExporter alone, the plain movie exporter "b".

#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "JovExporter.h"
#include "common/exporters/ExportCredentials.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Export.h"
#include "platform/com/OutValue.h"

namespace {

using platform::ComPtr;

// All the exporters here report this one id, so in a log or a host's list only the names "c", "A",
// "b" and "direct" tell them apart.
const GUID kTestExporterId = platform::MakeGuid("3C0B6E51-7F0A-4C57-9E55-0D2B4D8E1A11");

// What every test exporter shares: its descriptor and the log of its calls.
class CallLog {
 public:
  // A null log is allowed: Write then does nothing, and the exporter otherwise behaves the same.
  CallLog(std::wstring name, IJovLogWriter* log) : name_(std::move(name)), log_(log) {}

  // The call text goes in as an argument and not as the format, so a title or path that holds a %
  // sign is logged as it stands.
  void Write(const std::wstring& call) const {
    if (log_) log_->InfoLog(L"%s: %s", name_.c_str(), call.c_str());
  }
  const std::wstring& Name() const { return name_; }

 private:
  const std::wstring name_;
  const ComPtr<IJovLogWriter> log_;
};

// The name fills two fields of the descriptor. Callers pass log_.Name(), a reference to the string
// the exporter keeps for its whole life, so the pointers taken here do not belong to a temporary.
HRESULT FillDesc(_JOV_EXPORTER_DESC* out, const std::wstring& name, int kind) {
  return platform::WriteOut(out, {kTestExporterId, name.c_str(), name.c_str(), L"test exporter", kind});
}

// A size other than the two known ones is no error: the result is S_OK with *out left as it was,
// so S_OK alone does not prove that an icon was drawn.
HRESULT IconOfSize(int size, QIcon* out) {
  if (!out) return E_POINTER;
  if (size != JOV_EXPORTER_ICON_SMALL && size != JOV_EXPORTER_ICON_LARGE) return S_OK;
  // A small icon is 16 by 16 pixels and a large one 32 by 32, which lets a test tell from the
  // picture which size was asked for.
  QPixmap picture(size == JOV_EXPORTER_ICON_SMALL ? 16 : 32, size == JOV_EXPORTER_ICON_SMALL ? 16 : 32);
  picture.fill(Qt::darkCyan);
  *out = QIcon(picture);
  return S_OK;
}

// Keeps one callback referenced, letting go of the one before.
template <typename Callback>
void Replace(ComPtr<Callback>& kept, Callback* given) {
  // Giving the callback that is already kept changes nothing, and giving null empties the member,
  // so a host can withdraw a callback.
  if (kept.Get() != given) kept = ComPtr<Callback>(given);
}

// The setters only store and log their values; Export then writes the stored ones into its first
// line. A test can therefore check both that a setter was called and that its value was in place
// before the export began.
class CMovieExporter final
    : public platform::ComObject<IJovExporter, IJovExporterResource, IJovMovieExporter, IJovMovieExporter2,
                                 IJovMovieExporter3, IJovMovieExporter4, IJovMovieAnnotationExporter,
                                 IJovExporterPropPage, IJovExporteHdxInfo, IJovExporterSorvandInfo,
                                 IJovExporterEncodeNotify, IJovExporterFixedDestFolder> {
 public:
  explicit CMovieExporter(IJovLogWriter* log) : log_(L"c", log) {}
  // Pages that were not handed back are deleted here. A host must give a page up through
  // DestroyPage and not delete it itself, or this loop would delete it a second time.
  ~CMovieExporter() override {
    for (QWidget* page : pages_) delete page;
  }

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    log_.Write(L"GetExporterDesc");
    return FillDesc(out, log_.Name(), JOV_EXPORTER_KIND_MOVIE);
  }

  HRESULT GetIcon(int size, QIcon* out) noexcept override { return IconOfSize(size, out); }
  HRESULT ReleaseIcon(QIcon*) noexcept override { return S_OK; }

  // A null channels array counts as no channels and a null marks array as no marks, whatever the
  // counts beside them say. With reader type 2, index mode 1 and no call for the seek mode, the
  // first line reads "reader 2/1/-1".
  HRESULT Export(HWND, const wchar_t* title, IUnknown* timelinePlayer, int channelCount,
                 _JOV_EXPORT_CHANNEL_INFO* channels, int markCount,
                 _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    // The strings and the vector may throw, and an exception that left this noexcept method would
    // end the process, so the body runs inside the guard.
    return platform::GuardResult([&] {
      log_.Write(L"Export " + std::wstring(title ? title : L"") + L" player " + (timelinePlayer ? L"yes" : L"no") +
                 L" reader " + std::to_wstring(readerType_) + L"/" + std::to_wstring(indexMode_) + L"/" +
                 std::to_wstring(timeBasedSeek_) + L" annotation " + annotation_);
      // The export works on copies of the channels, whose credentials are
      // wiped on the way out.
      std::vector<_JOV_EXPORT_CHANNEL_INFO> copies(channels, channels + (channels ? channelCount : 0));
      // Declared after copies and so destroyed before it, while the elements it points to still
      // exist. The vector must not grow after this line, since that could move the elements
      // elsewhere.
      const CExportCredentialsWipe wipe(copies.data(), static_cast<int>(copies.size()), nullptr, 0);
      for (const _JOV_EXPORT_CHANNEL_INFO& channel : copies) {
        std::wstring line = L"channel " + std::wstring(channel.name) + L" ranges";
        // Two ranges 0-10 and 20-30 give "ranges 0-10 20-30"; a channel without ranges leaves the
        // word "ranges" alone.
        for (int i = 0; i < channel.inOutCount; ++i)
          line += L" " + std::to_wstring(channel.inOuts[i].in) + L"-" + std::to_wstring(channel.inOuts[i].out);
        line += L" masks " + std::to_wstring(channel.maskCount);
        // One edge of the first mask stands as a sample that the mask array arrived; it is read
        // only when the count says that there is one.
        if (channel.maskCount > 0) line += L" first right " + std::to_wstring(channel.masks[0].right);
        // Only whether a share user is present is logged, never the name, so the log holds no
        // credentials.
        line += L" share user " + std::wstring(channel.shareUserName[0] ? L"set" : L"none");
        log_.Write(line);
      }
      for (int i = 0; marks && i < markCount; ++i)
        log_.Write(L"mark " + std::wstring(marks[i].filePath) + L" " + marks[i].markerName);
      return S_OK;
    });
  }

  HRESULT SetFileReaderType(int type) noexcept override {
    readerType_ = type;
    log_.Write(L"SetFileReaderType " + std::to_wstring(type));
    return S_OK;
  }
  HRESULT SetFileReaderIndexMode(int mode) noexcept override {
    indexMode_ = mode;
    log_.Write(L"SetFileReaderIndexMode " + std::to_wstring(mode));
    return S_OK;
  }
  HRESULT SetFileReaderTimeBasedSeek(int timeBased) noexcept override {
    timeBasedSeek_ = timeBased;
    log_.Write(L"SetFileReaderTimeBasedSeek " + std::to_wstring(timeBased));
    return S_OK;
  }
  // A null path is stored as empty text, so it clears an image set before.
  HRESULT SetAnnotationImage(const wchar_t* pngPath) noexcept override {
    annotation_ = pngPath ? pngPath : L"";
    log_.Write(L"SetAnnotationImage " + annotation_);
    return S_OK;
  }

  int GetPageCount() noexcept override { return 1; }
  // The null check comes before the index check, so a null out gives E_POINTER even for a wrong
  // index. Index 0 is the only one that matches GetPageCount.
  HRESULT CreatePage(int index, QWidget** out) noexcept override {
    if (!out) return E_POINTER;
    if (index != 0) return E_INVALIDARG;
    return platform::GuardResult([&] {
      auto* page = new QWidget();
      page->setWindowTitle(QStringLiteral("Exporter::Scripted"));
      // The exporter stays the owner: the host gets a bare pointer, valid until DestroyPage or
      // until the exporter itself is destroyed.
      pages_.push_back(page);
      *out = page;
      log_.Write(L"CreatePage 0");
      return S_OK;
    });
  }
  // The page is looked up by address alone and not read, so a page that is unknown or was already
  // destroyed gives S_FALSE, with nothing deleted and nothing logged.
  HRESULT DestroyPage(QWidget* page) noexcept override {
    const auto found = std::find(pages_.begin(), pages_.end(), page);
    if (found == pages_.end()) return S_FALSE;
    // Taken off the list before it is deleted, so that the destructor does not meet it again.
    pages_.erase(found);
    delete page;
    log_.Write(L"DestroyPage");
    return S_OK;
  }
  HRESULT GetIcon(int, int size, QIcon* out) noexcept override { return IconOfSize(size, out); }
  HRESULT DestroyIcon(QIcon*) noexcept override { return S_OK; }

  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  HRESULT SetContentParser(IUnknown* parser) noexcept override {
    log_.Write(std::wstring(L"SetContentParser ") + (parser ? L"yes" : L"no"));
    return S_OK;
  }

  // The four texts are joined by commas, as in "Set a,b,c,d". They are appended without a check,
  // so none of them may be null.
  HRESULT Set(const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
              const wchar_t* text4) noexcept override {
    log_.Write(L"Set " + std::wstring(text1) + L"," + text2 + L"," + text3 + L"," + text4);
    return S_OK;
  }

  // The two SetCallback methods differ only in the callback's type and each fills its own member,
  // so setting one leaves the other in place. Neither writes to the log.
  HRESULT SetCallback(IJovEncodeNotifyCallback* callback) noexcept override {
    Replace(encodeNotify_, callback);
    return S_OK;
  }
  HRESULT SetCallback(IJovFixedDestFolderCallback* callback) noexcept override {
    Replace(fixedDestFolder_, callback);
    return S_OK;
  }

 private:
  const CallLog log_;
  // In these three fields -1 means that the setter has not been called.
  int readerType_ = -1;
  int indexMode_ = -1;
  int timeBasedSeek_ = -1;
  std::wstring annotation_;
  // Owned by the exporter; a page is on this list exactly as long as it still has to be deleted.
  std::vector<QWidget*> pages_;
  ComPtr<IJovEncodeNotifyCallback> encodeNotify_;
  ComPtr<IJovFixedDestFolderCallback> fixedDestFolder_;
};

// A movie exporter with no face beyond the two it must have.
class CPlainMovieExporter final : public platform::ComObject<IJovExporter, IJovMovieExporter> {
 public:
  CPlainMovieExporter(std::wstring name, IJovLogWriter* log) : log_(std::move(name), log) {}

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    log_.Write(L"GetExporterDesc");
    return FillDesc(out, log_.Name(), JOV_EXPORTER_KIND_MOVIE);
  }
  // The array is not read, and its presence is logged apart from the count, so a count that
  // arrives without an array shows as "channels 2 null".
  HRESULT Export(HWND, const wchar_t* title, IUnknown*, int channelCount, _JOV_EXPORT_CHANNEL_INFO* channels, int,
                 _JOV_UI_STATE_MARKER_INFO*) noexcept override {
    log_.Write(L"Export " + std::wstring(title) + L" channels " + std::to_wstring(channelCount) +
               (channels ? L" array" : L" null"));
    return S_OK;
  }

 private:
  const CallLog log_;
};

// Marks every marker of a track as a user marker, as a still exporter may.
class CStillExporter final : public platform::ComObject<IJovExporter, IJovStillExporter, IJovStillExporter2> {
 public:
  explicit CStillExporter(IJovLogWriter* log) : log_(L"A", log) {}

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    log_.Write(L"GetExporterDesc");
    return FillDesc(out, log_.Name(), JOV_EXPORTER_KIND_STILL);
  }
  HRESULT SetStillFileType(int type) noexcept override {
    log_.Write(L"SetStillFileType " + std::to_wstring(type));
    return S_OK;
  }
  HRESULT Export(HWND, IUnknown*, IUnknown*, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    return platform::GuardResult([&] {
      for (int i = 0; marks && i < markCount; ++i) {
        // A reference into the host's own array, since the type set below has to reach the host.
        _JOV_UI_STATE_MARKER_INFO& mark = marks[i];
        log_.Write(L"still " + std::wstring(mark.filePath) + L" track " + std::to_wstring(mark.trackNo) + L" frame " +
                   std::to_wstring(mark.markerFrame) + L" share " + (mark.accessUserName[0] ? L"set" : L"none"));
        // Marks with a negative track number keep their type. Of two marks on tracks -1 and 0,
        // only the second comes back as a user marker.
        if (mark.trackNo >= 0) mark.markerType = JOV_MARKER_TYPE_USER;
      }
      return S_OK;
    });
  }

 private:
  const CallLog log_;
};

// Each Next creates a new exporter and passes on the enumerator's log; the position is a plain
// counter that is never set back, so a second pass needs a new enumerator.
class CExporterEnumerator final : public platform::ComObject<IJovEnumExporter> {
 public:
  // The environment is read once, here: a test has to set its variable before it creates the
  // enumerator. Only the exact text "1" counts.
  explicit CExporterEnumerator(IJovLogWriter* log) : log_(log) {
    const char* fail = std::getenv("TEST_JOVEX_ENUM_FAIL");
    fails_ = fail && std::string(fail) == "1";
    const char* endless = std::getenv("TEST_JOVEX_ENUM_ENDLESS");
    endless_ = endless && std::string(endless) == "1";
  }

  HRESULT Next(IJovExporter** out) noexcept override {
    if (!out) return E_POINTER;
    // Checked before the counter moves, so with both variables set every call fails and the
    // endless mode does not show.
    if (fails_) return E_FAIL;
    return platform::GuardResult([&] {
      // The counter moves before the exporter is created, so the calls see 0, 1, 2 and so on, and
      // a creation that fails still uses up its place.
      switch (handedOut_++) {
        case 0:
          return platform::CreateComObject<CMovieExporter, IJovExporter>(out, platform::NoInit{}, log_.Get());
        case 1:
          return platform::CreateComObject<CStillExporter, IJovExporter>(out, platform::NoInit{}, log_.Get());
        default:
          // From the third call on, the endless mode makes a fresh still exporter each time;
          // otherwise S_FALSE marks the end and *out is not written.
          return endless_ ? platform::CreateComObject<CStillExporter, IJovExporter>(out, platform::NoInit{}, log_.Get())
                          : S_FALSE;
      }
    });
  }

 private:
  const ComPtr<IJovLogWriter> log_;
  bool fails_ = false;
  bool endless_ = false;
  int handedOut_ = 0;
};

}  // namespace

#ifdef TEST_EXPORTER_ENUMERATES
// Present only when TEST_EXPORTER_ENUMERATES is defined for the build, which is what sets the two
// plug-ins apart.
PLATFORM_EXPORT HRESULT CreateJovEnumExporter(IJovEnumExporter** out, IJovProductPlayerSetting*, IJovLogWriter* log) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CExporterEnumerator, IJovEnumExporter>(out, platform::NoInit{}, log); });
}
#endif

// Both builds have this entry and make the same class; only the name differs. "direct" in a log
// thus shows that a host used this entry although an enumerator was there.
PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting*, IJovLogWriter* log) {
#ifdef TEST_EXPORTER_ENUMERATES
  const wchar_t* name = L"direct";
#else
  const wchar_t* name = L"b";
#endif
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CPlainMovieExporter, IJovExporter>(out, platform::NoInit{}, name, log); });
}
