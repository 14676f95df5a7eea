/*
 * Drives the still exporter through its COM interfaces, from the choice of format and folder to
 * the written image. The fixture makes one exporter and queries it for the still and format
 * interfaces, so a format set through one applies to an export started through the other. Pickers,
 * message boxes and modal loops are scripted, and the home and configuration folders are
 * redirected to a temporary one. Timeline supplies a small proxy that names a larger original, so
 * the size of the result tells which of the two was read.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <filesystem>
#include <string>

#include "JovExProxyStill/exporter/CJovExProxyStill.h"
#include "ScriptedFileReader.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/ui/Handle.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/FfmpegReference.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/ScriptedPickers.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

// Plays the host that supplies a fixed destination in place of a folder picker. It reports success
// each time, so a failing export has to fail on the destination itself.
class ScriptedFixedDestinations final : public platform::ComObject<IJovFixedDestFolderCallback> {
 public:
  // Borrowed pointers that SelectDestFolder hands out as they are; the strings must outlive the
  // export, which literals do.
  const wchar_t* path = L"";
  const wchar_t* user = L"";
  const wchar_t* password = L"";
  HRESULT SetLastPresetName(const wchar_t*) noexcept override { return S_OK; }
  HRESULT SelectDestFolder(HWND, const wchar_t** presetName, const wchar_t** presetPath, const wchar_t** userName,
                           const wchar_t** presetPassword) noexcept override {
    *presetName = L"Ward";
    *presetPath = path;
    *userName = user;
    *presetPassword = password;
    return S_OK;
  }
};

class ProxyStillExporterTest : public testing::Test {
 protected:
  // The environment is redirected before the exporter is created, so folders looked up during Init
  // already lie in the temporary folder. The scripted services are also in place by then.
  void SetUp() override {
    environment_.Set("HOME", folder_.Path().string());
    environment_.Set("XDG_CONFIG_HOME", folder_.File("config").string());
    environment_.Set("XDG_RUNTIME_DIR", folder_.Path().string());
    services_->messageBoxes = &boxes_;
    services_->files = &pickers_;
    services_->modal = &runner_;
    // Init runs as part of the creation, and its result is passed back to CreateComObject, so the
    // check on created covers it too.
    const auto init = [](CJovExProxyStill& exporter) { return exporter.Init(); };
    const HRESULT created = platform::CreateComObject<CJovExProxyStill, IJovExporter>(
        exporter_.ReleaseAndGetAddressOf(), init, product_.Get(), writer_.Get());
    ASSERT_EQ(created, S_OK);
    // Both are further interfaces of the one exporter object, not new objects, and share its
    // state.
    ASSERT_EQ(exporter_.As(still_), S_OK);
    ASSERT_EQ(exporter_.As(format_), S_OK);
    std::filesystem::create_directory(folder_.File("out"));
  }
  // Makes both movies with the same ten frames' length but different sizes, 640x360 for the
  // original and 160x90 for the proxy. Only the proxy is on the track; the original is reachable
  // solely through the path its reader names.
  void Timeline() {
    for (const auto& [name, size] : {std::pair{"original.mp4", "640x360"}, std::pair{"proxy.mp4", "160x90"}})
      ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", std::string("testsrc=size=") + size + ":rate=25", "-frames:v",
                                  "10", "-c:v", "libx264", "-pix_fmt", "yuv420p", folder_.File(name).string()}));
    const ComPtr<ScriptedFileReader> proxy =
        ScriptedFileReader::Create(platform::WideFromPath(folder_.File("proxy.mp4")));
    proxy->originalPath = platform::WideFromPath(folder_.File("original.mp4"));
    FakeTimeLinePlayer::File file;
    file.end = 10;
    file.reader = ComPtr<IRovaFileReader>(proxy.Get());
    player_->tracks.resize(1);
    player_->tracks[0].files = {file};
  }
  // The exporter gets a pointer into the caller's vector together with its count, so the vector
  // must stay alive and unchanged during the call.
  HRESULT Export(std::vector<_JOV_UI_STATE_MARKER_INFO>& markers) {
    return still_->Export(platform::ui::HandleOf(&owner_), nullptr, player_.Get(), static_cast<int>(markers.size()),
                          markers.data());
  }
  // Frame 4 is within the timeline's ten frames. The still's folder need not exist: the expected
  // output takes over the name "marker 1" and gets its own extension.
  std::vector<_JOV_UI_STATE_MARKER_INFO> OneMarker() {
    std::vector<_JOV_UI_STATE_MARKER_INFO> markers(1);
    const std::wstring still = L"/stills/marker 1.jpg";
    still.copy(markers[0].filePath, still.size());
    markers[0].trackNo = 0;
    markers[0].markerFrame = 4;
    return markers;
  }

  QWidget owner_;
  TemporaryFolder folder_;
  ScopedEnvironment environment_;
  ScriptedMessageBoxes boxes_;
  ScriptedPickers pickers_;
  ScriptedModalRunner runner_{20s};
  ScopedServices services_;
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  // Built from folder_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.File("data")));
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  ComPtr<IJovExporter> exporter_;
  ComPtr<IJovStillExporter> still_;
  ComPtr<IJovStillExporter2> format_;
};

TEST_F(ProxyStillExporterTest, DescribesItselfAsTheStillExporterFromOriginals) {
  _JOV_EXPORTER_DESC desc{};
  ASSERT_EQ(exporter_->GetExporterDesc(&desc), S_OK);
  EXPECT_EQ(desc.id, platform::MakeGuid("189F4810-0BA8-4CA2-BE04-3B1C82A16A94"));
  EXPECT_STREQ(desc.name, L"ProxyStillExporter");
  EXPECT_STREQ(desc.localizedName, L"Create still images from original videos");
  EXPECT_EQ(desc.kindFlags, JOV_EXPORTER_KIND_STILL);
}

// No format is set beforehand, so this pins the default. In rgba64le each of the four channels has
// 16 bits, and 640x360 rather than 160x90 shows that the original was read.
TEST_F(ProxyStillExporterTest, TheDefaultFormatWritesA16BitTiffAtTheOriginalsSize) {
  Timeline();
  pickers_.AnswerPath(platform::WideFromPath(folder_.File("out")));
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = OneMarker();
  EXPECT_EQ(Export(markers), S_OK);
  const ProgramResult probed =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,width,height,pix_fmt", "-of", "csv=p=0",
                  folder_.File("out/marker 1.tiff").string()});
  EXPECT_EQ(probed.output, "tiff,640,360,rgba64le\n");
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The file has been created");
  ASSERT_EQ(pickers_.Requests().size(), 1u);
  EXPECT_EQ(pickers_.Requests()[0].title, L"Please specify the output destination folder");
}

// The timeline is complete, so the refusal can only come from the format. SetStillFileType accepts
// these numbers; it is Export that turns them down, with one message box for each of the three
// types.
TEST_F(ProxyStillExporterTest, JpegXrAndUnknownFormatsAreRefusedBeforeAnythingIsDone) {
  Timeline();
  for (const int type : {7, 8, 42}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(format_->SetStillFileType(type), S_OK);
    std::vector<_JOV_UI_STATE_MARKER_INFO> markers = OneMarker();
    EXPECT_EQ(Export(markers), E_FAIL);
  }
  EXPECT_TRUE(pickers_.Requests().empty()) << "no folder is asked for";
  EXPECT_TRUE(std::filesystem::is_empty(folder_.File("out")));
  ASSERT_EQ(boxes_.Requests().size(), 3u);
  // The first request belongs to type 7.
  EXPECT_EQ(boxes_.Requests()[0].text,
            L"Still images cannot be created in the still image format set in the player (JPEG XR is not supported)");
  EXPECT_EQ(boxes_.Requests()[0].style, MB_OK | MB_ICONERROR);
}

// Uses a real Samba server and a wrong password, and is skipped where the build takes no test port
// or no server starts. No timeline is set up, since the export has to stop at the destination
// before it needs a frame.
TEST_F(ProxyStillExporterTest, AShareThatCannotBeReachedStopsTheExportWithItsMessage) {
  if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
  SambaServer server;
  if (!server.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server.Failure();
  ScopedEnvironment port;
  port.Set("VYRA_TEST_SMB_PORT", std::to_string(server.Port()));
  // Sessions are shared by the whole process. One left open by an earlier test could hide the
  // failed login, and the call at the end keeps this test's sessions from reaching later ones.
  smb_sessions::CloseAll();
  const ComPtr<ScriptedFixedDestinations> host(new ScriptedFixedDestinations());
  host->path = L"//127.0.0.1/writable";
  host->user = L"nobody";
  host->password = L"wrong password";
  ComPtr<IJovExporterFixedDestFolder> fixed;
  ASSERT_EQ(exporter_.As(fixed), S_OK);
  ASSERT_EQ(fixed->SetCallback(host.Get()), S_OK);
  std::vector<_JOV_UI_STATE_MARKER_INFO> markers = OneMarker();
  EXPECT_EQ(Export(markers), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Unable to access the output destination folder");
  // The credentials pass through the exporter, so the log is checked for the password as well.
  EXPECT_FALSE(writer_->Mentions(L"wrong password"));
  smb_sessions::CloseAll();
}

}  // namespace
