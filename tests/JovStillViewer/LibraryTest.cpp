// The still viewer library loaded by its path, as the player and a host of
// the stand-alone viewer reach it: the frame through its runtime-class
// record and the viewer through its export.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>

#include "JovMarkerManager.h"
#include "JovStillViewer.h"
#include "StillFixtures.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/RuntimeClass.h"
#include "platform/ui/Services.h"

namespace {

using platform::ComPtr;

// The frame's members as the library exports them; a member takes the
// object first. This program knows the frame only as the widget that is its
// first base, at the same address, as a caller without the library's type
// information would.
using GetThisClassFunction = const CRuntimeClass* (*)();
using GetRuntimeClassFunction = const CRuntimeClass* (*)(QWidget*);
using InitStillFrameFunction = HRESULT (*)(QWidget*, INT, JovStillViewerQuitCallback, void*, IJovLogWriter*,
                                           IJovProductPlayerSetting*, IJovPlayerSetting*);
using CreateFrameFunction = HRESULT (*)(QWidget*, const RECT&, bool);
using SetMarkerManagerFunction = HRESULT (*)(QWidget*, IJovMarkerManager*, INT);
using SetMarkerIndexFunction = HRESULT (*)(QWidget*, INT);

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window layer's state hangs off the application; this program makes
    // it, so it never belongs to the library.
    platform::ui::CurrentServices();
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    // Qt keeps pointers into a library that made windows: it stays loaded, as a host keeps it.
    library_ = ::dlopen((program.parent_path() / "JovStillViewer.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    ASSERT_TRUE(library_) << ::dlerror();
  }
  void TearDown() override {
    if (library_) ::dlclose(library_);
  }
  template <typename Function>
  Function Find(const char* name) {
    void* found = ::dlsym(library_, name);
    EXPECT_TRUE(found) << name;
    return reinterpret_cast<Function>(found);
  }

  void* library_ = nullptr;
  StillViewerEnvironment env_;
};

TEST_F(LibraryTest, ThePlayerMakesAFrameThroughItsRuntimeClassRecord) {
  const auto path = env_.Folder() / "still.png";
  ASSERT_TRUE(MakeStill(path, 320, 240));
  ComPtr<IJovMarkerManager> markers;
  EXPECT_EQ(CreateMarkerManager(markers.ReleaseAndGetAddressOf(), &env_.Log(), env_.Settings(),
                                platform::WideFromPath(env_.StillFolder()), L"still"),
            S_OK);
  ASSERT_EQ(markers->AddMarker(2, 0, 0, 0, platform::WideFromPath(path).c_str(), 0, -1), S_OK);

  const CRuntimeClass* record = Find<GetThisClassFunction>("_ZN11CStillFrame12GetThisClassEv")();
  ASSERT_TRUE(record);
  EXPECT_STREQ(record->m_lpszClassName, "CStillFrame");
  QWidget* frame = record->CreateObject();
  ASSERT_TRUE(frame);
  EXPECT_EQ(Find<GetRuntimeClassFunction>("_ZNK11CStillFrame15GetRuntimeClassEv")(frame), record);
  EXPECT_EQ(
      Find<InitStillFrameFunction>(
          "_ZN11CStillFrame14InitStillFrameEiPFiPvES0_P13IJovLogWriterP24IJovProductPlayerSettingP17IJovPlayerSetting")(
          frame, 0, nullptr, nullptr, &env_.Log(), &env_.Product(), env_.Settings()),
      S_OK);
  EXPECT_EQ(Find<CreateFrameFunction>("_ZN11CStillFrame11CreateFrameERK4RECTb")(frame, RECT{10, 10, 810, 610}, false),
            S_OK);
  EXPECT_EQ(Find<SetMarkerManagerFunction>("_ZN11CStillFrame16SetMarkerManagerEP17IJovMarkerManageri")(
                frame, markers.Get(), 0),
            S_OK);
  EXPECT_EQ(Find<SetMarkerIndexFunction>("_ZN11CStillFrame14SetMarkerIndexEi")(frame, 0), S_OK);
  EXPECT_FALSE(frame->isVisible()) << "the player shows it";
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("still.png"));
  delete frame;
}

TEST_F(LibraryTest, AHostRunsTheStandAloneViewerThroughTheExport) {
  const auto path = env_.Folder() / "Visit 12.jpg";
  ASSERT_TRUE(MakeStill(path, 320, 240));
  const auto create = Find<CreateJovStillViewerFunction>("CreateJovStillViewer");
  ASSERT_TRUE(create);
  EXPECT_EQ(create(nullptr, &env_.Product(), &env_.Log(), env_.Settings()), E_POINTER);
  ComPtr<IJovStillViewer> viewer;
  ASSERT_EQ(create(viewer.ReleaseAndGetAddressOf(), &env_.Product(), &env_.Log(), env_.Settings()), S_OK);
  HWND window = nullptr;
  const std::wstring line = L"viewer \"" + platform::WideFromPath(path) + L"\"";
  ASSERT_EQ(viewer->Run(nullptr, nullptr, line.c_str(), &window), S_OK);
  QWidget* frame = platform::ui::WidgetOf(window);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Visit 12.jpg"));
  delete frame;
}

}  // namespace
