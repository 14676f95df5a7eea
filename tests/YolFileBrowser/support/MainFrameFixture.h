#pragma once
// A main frame started as the browser starts it, over a data folder, a
// plug-in folder and scripted message boxes of the test's own, on one
// monitor of 1920 x 1080 and without removable drives.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>
#include <filesystem>
#include <string>

#include "ScopedVariable.h"
#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"

class MainFrameFixture : public testing::Test {
 protected:
  static constexpr int kWaitCapMs = 30000;

  void SetUp() override {
    services_->messageBoxes = &boxes_;
    services_->modal = &dialogs_;
  }

  MainFrameEnvironment Environment() const {
    MainFrameEnvironment environment;
    environment.programFolder = programFolder_.Path();
    environment.monitors = [] {
      return MonitorList{{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
    };
    environment.removableDrives = [] { return std::vector<std::wstring>{}; };
    return environment;
  }

  // Puts a test plug-in into the program folder under a name of the test's choice.
  void AddPlugin(const std::string& plugin, const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(VYRA_BROWSER_TEST_PLUGINS) / (plugin + ".cpi"),
                               programFolder_.Path() / name);
  }

  // The frame after its second stage, or null when its creation failed.
  CMainFrame* Start(const std::wstring& commandLine) {
    auto* frame = new CMainFrame(product_.Get(), log_.Get(), &CountQuit, &quits_, commandLine.c_str(), Environment());
    if (!frame->LoadFrame()) {
      delete frame;
      return nullptr;
    }
    frame->show();
    const int before = log_->Count(RecordingLogWriter::Level::Info, L"update preset tree event session done");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return log_->Count(RecordingLogWriter::Level::Info, L"update preset tree event session done") > before; },
        kWaitCapMs));
    return frame;
  }

  // Closes the frame as the user does and lets it go.
  void Close(CMainFrame* frame) {
    QPointer<CMainFrame> alive(frame);
    frame->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kWaitCapMs));
  }

  static LONG CountQuit(void* context) {
    ++*static_cast<int*>(context);
    return 0;
  }

  std::wstring DataFolder() const { return platform::Utf8ToWide(data_.Path().string()); }

  TemporaryFolder data_;
  // The settings' password cipher keeps its key in the registry store.
  ScopedVariable registry_{"VYRA_REGISTRY_FOLDER", (data_.Path() / "registry").string()};
  TemporaryFolder programFolder_;
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(DataFolder());
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ScriptedMessageBoxes boxes_;
  // The dialogs the frame's commands open (the content window's options
  // sheets among them) are cancelled as soon as they show.
  ScriptedModalRunner dialogs_{std::chrono::milliseconds(kWaitCapMs), [](QDialog& dialog) { dialog.reject(); }};
  ScopedServices services_;
  int quits_ = 0;
};
