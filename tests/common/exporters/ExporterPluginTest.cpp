/*
 * Loads test plug-ins from a temporary folder through LoadJovExportersFromFolder and then drives
 * the exporters found through their interfaces, as a host would. The recording log is the shared
 * witness: the loader writes its findings and refusals there, and the test exporters write a line
 * for the calls they receive, prefixed with their own name. Tests install files first, then load,
 * then pick an exporter by name and compare log lines, return codes and records. Environment
 * variables that change a plug-in's enumeration have to be set before loading.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QIcon>
#include <QWidget>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/exporters/ExportCredentials.h"
#include "common/exporters/JovExporterLoader.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

const std::filesystem::path kBuiltPlugins = VYRA_EXPORTER_TEST_PLUGINS;

// Each test gets a new fixture, so the folder, log and lists start empty. Install has to come
// before Load, which takes whatever the folder holds at that moment.
class ExporterPluginTest : public testing::Test {
 protected:
  // A copy of the built plug-in with the mode given, as an installation
  // would place it.
  std::filesystem::path Install(const std::string& plugin, mode_t mode = 0755,
                                const std::string& as = std::string()) const {
    // With no name given the copy keeps the plug-in's name, so "TestExDirect" becomes
    // TestExDirect.jovex. The link case passes another name to keep the real file apart from the
    // link.
    const std::filesystem::path target = folder_.File(as.empty() ? plugin + ".jovex" : as);
    std::filesystem::copy_file(kBuiltPlugins / (plugin + ".jovex"), target);
    // The mode is set after copying because chmod is not subject to the umask, so group and other
    // write bits arrive exactly as a case asks.
    chmod(target.c_str(), mode);
    return target;
  }
  void Load() { LoadJovExportersFromFolder(folder_.Path(), product_.Get(), log_.Get(), modules_, exporters_); }

  // Asks the exporters for their descriptions in list order, so the result also shows how the
  // loader sorted them.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> names;
    for (const auto& exporter : exporters_) {
      _JOV_EXPORTER_DESC desc{};
      EXPECT_EQ(exporter->GetExporterDesc(&desc), S_OK);
      names.emplace_back(desc.name);
    }
    return names;
  }
  // Returns a borrowed pointer: exporters_ keeps the reference, so it is valid only while that
  // list holds the exporter. The search calls GetExporterDesc on each exporter up to the match,
  // which can add lines to the log that CallsOf reads. Null means that no exporter has the name.
  IJovExporter* Named(const std::wstring& name) const {
    for (const auto& exporter : exporters_) {
      _JOV_EXPORTER_DESC desc{};
      if (SUCCEEDED(exporter->GetExporterDesc(&desc)) && desc.name == name) return exporter.Get();
    }
    return nullptr;
  }
  // The lines of one test exporter's calls, without its name.
  std::vector<std::wstring> CallsOf(const std::wstring& name) const {
    std::vector<std::wstring> calls;
    // For "c" the prefix is "c: ", so "c: SetFileReaderType 4" comes back as "SetFileReaderType
    // 4". Loader lines that merely end in the name do not match.
    const std::wstring prefix = name + L": ";
    for (const auto& line : log_->Lines())
      if (line.text.starts_with(prefix)) calls.push_back(line.text.substr(prefix.size()));
    return calls;
  }

  TemporaryFolder folder_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(L"");
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  // Exporters are let go before the libraries that made them.
  JovExporterModuleList modules_;
  // Members are destroyed in reverse order of declaration, so this list has to stay below
  // modules_. Swapped, the libraries would go first and releasing an exporter would run code that
  // is no longer mapped.
  JovExporterList exporters_;
};

// TestExEnum supplies A and c, TestExDirect supplies b, so the sorted list mixes exporters of both
// libraries, while modules_ holds one entry per library kept.
TEST_F(ExporterPluginTest, EveryPluginsExportersAreFoundAndSortedByNameIgnoringCase) {
  const auto direct = Install("TestExDirect");
  const auto both = Install("TestExEnum");
  const auto neither = Install("TestExNoEntry");
  Load();

  EXPECT_EQ(Names(), (std::vector<std::wstring>{L"A", L"b", L"c"}));
  ASSERT_EQ(modules_.size(), 2u) << "the library without an entry is let go";
  EXPECT_EQ(modules_[0].path, direct);
  EXPECT_EQ(modules_[1].path, both);
  EXPECT_EQ(log_->Count(Level::Info, L"enumerate exporters"), 1);
  for (const auto& file : {direct, both, neither})
    EXPECT_EQ(log_->Count(Level::Info, L"find exporter : " + platform::Utf8ToWide(file.string())), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"no exporter creating function. dll might not be exporter"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"  Name                    : c"), 1);
  EXPECT_EQ(log_->Count(Level::Info, L"direct: "), 0) << "with the enumerator, the single entry is not used";
}

TEST_F(ExporterPluginTest, OnlyRegularFilesNoOtherUserCanWriteAreLoaded) {
  struct Case {
    const char* name;
    mode_t mode;
    bool link;
    // Null means that the file must load; otherwise this is the reason expected at the end of the
    // warning.
    const wchar_t* refusal;
  };
  // Only the write bits of group (020) and others (002) matter: 0775 has the first, 0757 the
  // second, 0755 neither. The link points to a 0755 file, so its refusal is due to the link
  // itself.
  const Case cases[] = {
      {"private", 0700, false, nullptr},
      {"read by all", 0755, false, nullptr},
      {"group-writable", 0775, false, L"writable by group or others"},
      {"writable by others", 0757, false, L"writable by group or others"},
      {"a link to a good file", 0755, true, L"not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts afresh. Exporters are cleared before modules for the same reason as in the
    // fixture's member order, the new log brings the counts back to zero, and emptying the folder
    // keeps the previous case's file from being loaded again.
    exporters_.clear();
    modules_.clear();
    log_ = RecordingLogWriter::Create();
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) std::filesystem::remove(entry);
    // In the link case the folder holds both target.so and the link. As no exporter may result,
    // the loader must also pass over the target under its own name.
    std::filesystem::path file = Install("TestExDirect", c.mode, c.link ? "target.so" : "");
    if (c.link) {
      const std::filesystem::path link = folder_.File("TestExDirect.jovex");
      std::filesystem::create_symlink(file, link);
      // From here on the path is the link's, since the warning names the entry found in the folder
      // and not its target.
      file = link;
    }
    Load();
    const std::wstring name = platform::Utf8ToWide(file.string());
    if (c.refusal) {
      EXPECT_TRUE(exporters_.empty());
      EXPECT_EQ(log_->Count(Level::Warn, L"exporter refused : " + name + L" : " + c.refusal), 1);
    } else {
      EXPECT_EQ(Names(), std::vector<std::wstring>{L"b"});
    }
  }
}

// The variable is set before Load because enumeration runs while loading. A first call that fails
// leaves no exporter, so the library has nothing to stay loaded for and modules_ ends up empty.
TEST_F(ExporterPluginTest, AnEnumeratorThatFailsAtOnceYieldsNoExporterAndItsLibraryIsLetGo) {
  ScopedEnvironment environment;
  environment.Set("TEST_JOVEX_ENUM_FAIL", "1");
  Install("TestExEnum");
  Load();
  EXPECT_TRUE(exporters_.empty());
  EXPECT_TRUE(modules_.empty());
  EXPECT_EQ(log_->Count(Level::Warn, L"IJovExporter::Next() failed"), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"cannot create importer"), 1);
}

TEST_F(ExporterPluginTest, AnEnumeratorThatNeverEndsIsStoppedAtTheCap) {
  ScopedEnvironment environment;
  environment.Set("TEST_JOVEX_ENUM_ENDLESS", "1");
  Install("TestExEnum");
  Load();
  // Reaching the cap is not treated as a failure: the 64 exporters already obtained are kept, and
  // so is their library.
  EXPECT_EQ(exporters_.size(), kMaxExportersPerModule);
  EXPECT_EQ(modules_.size(), 1u);
  EXPECT_EQ(log_->Count(Level::Warn, L"IJovExporter::Next() stopped after 64 exporters"), 1);
}

// What the host hands a movie export.
struct MovieExportInput {
  // Borrowed, not owned, so the caller keeps the object alive during the export. Null skips
  // SetContentParser altogether.
  IUnknown* contentParser = nullptr;
  int readerType = 0;
  int indexMode = 0;
  int timeBasedSeek = 0;
  std::wstring annotation;
  std::vector<_JOV_EXPORT_CHANNEL_INFO> channels;
  std::vector<_JOV_UI_STATE_MARKER_INFO> marks;
};

// The host's movie export in its order; the share credentials of the
// arrays are wiped once the export is over.
void RunMovieExport(IJovExporter* exporter, MovieExportInput& input) {
  _JOV_EXPORTER_DESC desc{};
  if (FAILED(exporter->GetExporterDesc(&desc))) return;
  if (input.contentParser) {
    if (const auto hdx = platform::QueryAs<IJovExporteHdxInfo>(exporter)) hdx->SetContentParser(input.contentParser);
  }
  const auto movie = platform::QueryAs<IJovMovieExporter>(exporter);
  if (!movie) return;
  if (const auto face = platform::QueryAs<IJovMovieExporter2>(exporter)) face->SetFileReaderType(input.readerType);
  if (const auto face = platform::QueryAs<IJovMovieExporter3>(exporter)) face->SetFileReaderIndexMode(input.indexMode);
  if (const auto face = platform::QueryAs<IJovMovieExporter4>(exporter))
    face->SetFileReaderTimeBasedSeek(input.timeBasedSeek);
  if (const auto face = platform::QueryAs<IJovMovieAnnotationExporter>(exporter))
    face->SetAnnotationImage(input.annotation.c_str());
  const int channelCount = static_cast<int>(input.channels.size());
  const int markCount = static_cast<int>(input.marks.size());
  // Declared before the assertion, so the arrays are wiped even when Export fails and ASSERT_EQ
  // returns early. That return leaves only this function; the calling test goes on.
  const CExportCredentialsWipe wipe(input.channels.data(), channelCount, input.marks.data(), markCount);
  // Null is passed explicitly for a count of zero, since data() of an empty vector need not be
  // null.
  ASSERT_EQ(
      movie->Export(nullptr, L"Export Müller", exporter, channelCount, channelCount ? input.channels.data() : nullptr,
                    markCount, markCount ? input.marks.data() : nullptr),
      S_OK);
}

// The record only points into ranges and masks. Both vectors must outlive it and must not grow
// while it is in use, as growth could move their elements. Empty vectors become a null pointer
// with a count of zero.
_JOV_EXPORT_CHANNEL_INFO Channel(const wchar_t* name, std::vector<_JOV_IN_OUT_INFO>& ranges, std::vector<RECT>& masks) {
  _JOV_EXPORT_CHANNEL_INFO channel{};
  std::wcscpy(channel.name, name);
  channel.inOutCount = static_cast<int>(ranges.size());
  channel.inOuts = ranges.empty() ? nullptr : ranges.data();
  channel.maskCount = static_cast<int>(masks.size());
  channel.masks = masks.empty() ? nullptr : masks.data();
  std::wcscpy(channel.shareUserName, L"山田");
  std::wcscpy(channel.sharePassword, L"Geheim-Passwort");
  return channel;
}

TEST_F(ExporterPluginTest, AMovieExportReachesTheExporterInTheHostsOrderWithItsRecordsWhole) {
  Install("TestExEnum");
  Install("TestExDirect");
  Load();
  IJovExporter* const exporter = Named(L"c");
  ASSERT_NE(exporter, nullptr);
  IJovExporter* const plain = Named(L"b");
  ASSERT_NE(plain, nullptr);

  // In the log the two ends are joined by a hyphen, so {-1, 30} reads "-1-30" and {100, -1} reads
  // "100--1". The value -1 has to arrive unchanged.
  std::vector<_JOV_IN_OUT_INFO> ranges = {{-1, 30}, {100, -1}};
  std::vector<_JOV_IN_OUT_INFO> noRanges;
  std::vector<RECT> masks = {RECT{1, 2, 640, 360}};
  std::vector<RECT> noMasks;
  // Any object stands for the content parser: the exporter only keeps it.
  const ComPtr<RecordingLogWriter> parser = RecordingLogWriter::Create();
  MovieExportInput input;
  input.contentParser = parser.Get();
  input.readerType = 4;
  input.indexMode = 1;
  input.timeBasedSeek = 1;
  input.annotation = L"/tmp/annotation 山田.png";
  input.channels = {Channel(L"CH 1", ranges, masks), Channel(L"Müller", noRanges, noMasks)};
  input.marks.resize(1);
  std::wcscpy(input.marks[0].filePath, L"/stills/山田.jpg");
  input.marks[0].markerName = L"custom name";
  std::wcscpy(input.marks[0].accessPassword, L"Geheim-Passwort");
  // Loading and Named have already caused calls on this exporter. Remembering the number of lines
  // here lets the comparison below start at the export's own first call.
  const std::size_t before = CallsOf(L"c").size();
  RunMovieExport(exporter, input);

  const std::vector<std::wstring> calls = CallsOf(L"c");
  const std::vector<std::wstring> expected = {
      L"GetExporterDesc",
      L"SetContentParser yes",
      L"SetFileReaderType 4",
      L"SetFileReaderIndexMode 1",
      L"SetFileReaderTimeBasedSeek 1",
      L"SetAnnotationImage /tmp/annotation 山田.png",
      L"Export Export Müller player yes reader 4/1/1 annotation /tmp/annotation 山田.png",
      L"channel CH 1 ranges -1-30 100--1 masks 1 first right 640 share user set",
      L"channel Müller ranges masks 0 share user set",
      L"mark /stills/山田.jpg custom name",
  };
  EXPECT_EQ(std::vector<std::wstring>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()), expected);

  for (const auto& channel : input.channels) {
    EXPECT_EQ(channel.sharePassword[0], L'\0') << "wiped once the export is over";
    EXPECT_EQ(channel.shareUserName[0], L'\0');
  }
  EXPECT_EQ(input.marks[0].accessPassword[0], L'\0');
  // The exporter reports only that a share user is set, so no part of the password may turn up in
  // the log.
  EXPECT_EQ(log_->Count(Level::Info, L"Geheim"), 0);

  // An exporter without the optional faces is exported without them.
  MovieExportInput empty;
  // The default input has no parser and no records. The last line "channels 0 null" shows that the
  // empty array arrived as a null pointer.
  RunMovieExport(plain, empty);
  EXPECT_EQ(CallsOf(L"b").back(), L"Export Export Müller channels 0 null");
}

TEST_F(ExporterPluginTest, AStillExportsMarkerTypeChangesAreCopiedBackByMarkerId) {
  Install("TestExEnum");
  Load();
  IJovExporter* still = Named(L"A");
  ASSERT_NE(still, nullptr);
  _JOV_EXPORTER_DESC desc{};
  ASSERT_EQ(still->GetExporterDesc(&desc), S_OK);
  EXPECT_EQ(desc.kindFlags & JOV_EXPORTER_KIND_STILL, JOV_EXPORTER_KIND_STILL);
  EXPECT_EQ(platform::QueryAs<IJovMovieExporter>(still), nullptr);

  // The host's own markers, and the copies it hands the exporter.
  std::vector<std::shared_ptr<_JOV_UI_STATE_MARKER_INFO>> markers;
  // The frame follows from the track: 0 gives 20, -1 gives 10 and 1 gives 30, which are the frames
  // expected in the log below.
  for (int track : {0, -1, 1}) {
    auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
    marker->trackNo = track;
    marker->markerFrame = 10 * (track + 2);
    std::wcscpy(marker->filePath, (L"/stills/Müller " + std::to_wstring(track) + L".png").c_str());
    markers.push_back(marker);
  }
  std::vector<_JOV_UI_STATE_MARKER_INFO> copies;
  for (const auto& marker : markers) copies.push_back(*marker);
  // The user name is written to the copies only, so the host's own markers never carry it.
  for (auto& copy : copies) std::wcscpy(copy.accessUserName, L"share user");

  const auto face = platform::QueryAs<IJovStillExporter>(still);
  ASSERT_NE(face, nullptr);
  if (const auto second = platform::QueryAs<IJovStillExporter2>(still)) second->SetStillFileType(3);
  {
    // The guard closes before the types are copied back. That works because it clears the
    // credentials and leaves markerId and markerType alone.
    const CExportCredentialsWipe wipe(nullptr, 0, copies.data(), static_cast<int>(copies.size()));
    ASSERT_EQ(face->Export(nullptr, nullptr, nullptr, static_cast<int>(copies.size()), copies.data()), S_OK);
  }
  // Matching relies on every new marker having its own id and on copies keeping it. With equal ids
  // the last copy's USER type would also land on markers[1], which has to stay UNKNOWN.
  for (const auto& copy : copies) {
    for (auto& marker : markers)
      if (marker->markerId == copy.markerId) marker->markerType = copy.markerType;
  }
  EXPECT_EQ(markers[0]->markerType, JOV_MARKER_TYPE_USER);
  EXPECT_EQ(markers[1]->markerType, JOV_MARKER_TYPE_UNKNOWN) << "no track: left alone";
  EXPECT_EQ(markers[2]->markerType, JOV_MARKER_TYPE_USER);
  EXPECT_EQ(copies[2].accessUserName[0], L'\0');

  const std::vector<std::wstring> calls = CallsOf(L"A");
  // The last four lines are the file type call and one line per marker; anything before them comes
  // from loading and the description calls.
  const std::vector<std::wstring> tail(calls.end() - 4, calls.end());
  EXPECT_EQ(tail,
            (std::vector<std::wstring>{L"SetStillFileType 3", L"still /stills/Müller 0.png track 0 frame 20 share set",
                                       L"still /stills/Müller -1.png track -1 frame 10 share set",
                                       L"still /stills/Müller 1.png track 1 frame 30 share set"}));
}

// Exists to have its references counted. Both log methods just return an error, and the start call
// also nulls its output so that the caller is not left with a stale record pointer.
class FakeEncodeNotify final : public platform::ComObject<IJovEncodeNotifyCallback> {
 public:
  HRESULT WriteEncodeStartLog(std::int32_t, const std::int32_t*, RECORD_LOG_ID** record) noexcept override {
    *record = nullptr;
    return E_NOTIMPL;
  }
  HRESULT WriteEncodeEndLog(RECORD_LOG_ID*, std::int32_t) noexcept override { return E_INVALIDARG; }
  // Release returns the count that remains, so taking and dropping one reference reads the count
  // without changing it: 1 goes to 2 and back to 1.
  ULONG References() {
    AddRef();
    return Release();
  }
};

TEST_F(ExporterPluginTest, OptionPagesIconsAndCallbacksFollowTheContractsRules) {
  Install("TestExEnum");
  Load();
  IJovExporter* exporter = Named(L"c");
  ASSERT_NE(exporter, nullptr);

  const auto pages = platform::QueryAs<IJovExporterPropPage>(exporter);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->GetPageCount(), 1);
  QWidget* page = nullptr;
  ASSERT_EQ(pages->CreatePage(0, &page), S_OK);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->windowTitle(), QStringLiteral("Exporter::Scripted"));
  QWidget* none = nullptr;
  // There is one page, so index 0 is the only valid one and 1 is rejected.
  EXPECT_EQ(pages->CreatePage(1, &none), E_INVALIDARG);
  QIcon tabIcon;
  EXPECT_EQ(pages->GetIcon(0, JOV_EXPORTER_ICON_SMALL, &tabIcon), S_OK);
  EXPECT_FALSE(tabIcon.isNull());
  EXPECT_EQ(pages->DestroyIcon(&tabIcon), S_OK);
  // This widget did not come from CreatePage and lives on the stack. DestroyPage has to answer
  // S_FALSE and leave it alone, as deleting it would corrupt memory.
  QWidget foreign;
  EXPECT_EQ(pages->DestroyPage(&foreign), S_FALSE);
  EXPECT_EQ(pages->DestroyPage(page), S_OK);

  const auto resource = platform::QueryAs<IJovExporterResource>(exporter);
  ASSERT_NE(resource, nullptr);
  QIcon large;
  EXPECT_EQ(resource->GetIcon(JOV_EXPORTER_ICON_LARGE, &large), S_OK);
  // value(0) yields an invalid QSize when the icon has no sizes, so an empty icon fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(large.availableSizes().value(0), QSize(32, 32));
  QIcon untouched;
  // An unknown size is not an error: the call succeeds and the icon stays null.
  EXPECT_EQ(resource->GetIcon(7, &untouched), S_OK);
  EXPECT_TRUE(untouched.isNull());

  const auto notify = platform::QueryAs<IJovExporterEncodeNotify>(exporter);
  ASSERT_NE(notify, nullptr);
  const ComPtr<FakeEncodeNotify> callback(new FakeEncodeNotify());
  // Later counts are compared with this starting value, so the checks do not depend on how many
  // references the test itself holds.
  const ULONG alone = callback->References();
  EXPECT_EQ(notify->SetCallback(callback.Get()), S_OK);
  EXPECT_EQ(callback->References(), alone + 1);
  EXPECT_EQ(notify->SetCallback(callback.Get()), S_OK);
  EXPECT_EQ(callback->References(), alone + 1) << "the same callback again changes nothing";
  // Null takes the callback away, and the exporter must give back the one reference it held.
  EXPECT_EQ(notify->SetCallback(nullptr), S_OK);
  EXPECT_EQ(callback->References(), alone);

  const auto sorvand = platform::QueryAs<IJovExporterSorvandInfo>(exporter);
  ASSERT_NE(sorvand, nullptr);
  EXPECT_EQ(sorvand->Set(L"server", L"山田", L"3", L"four"), S_OK);
  EXPECT_EQ(CallsOf(L"c").back(), L"Set server,山田,3,four") << "the four texts in the host's order";

  // A face the exporter does not have is refused.
  void* share = nullptr;
  EXPECT_EQ(exporter->QueryInterface(IID_IJovExporterShareSetting, &share), E_NOINTERFACE);
  EXPECT_EQ(share, nullptr);
}

}  // namespace
