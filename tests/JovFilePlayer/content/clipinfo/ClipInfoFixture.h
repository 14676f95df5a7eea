#pragma once
// An opened clip for the information page: the real player settings, a
// scripted product, the browser's services, a one-track timeline player at
// 30000/1001 and a content description with medical data when a test asks
// for one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeClipServices.h"
#include "FakeFileReader.h"
#include "JovFilePlayer/content/clipinfo/ClipInfoPage.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

struct MedicalSpec {
  std::wstring patientId = L"P-001";
  std::wstring nameKana;
  std::wstring name = L"Yamada <Taro>";
  LONG sex = 2;
  SYSTEMTIME birth{1980, 5, 0, 20, 0, 0, 0, 0};
  std::wstring department;
  std::wstring diagnosis = L"Appendicitis";
  std::vector<std::wstring> surgeons{L"Dr. O'Neil"};
  std::wstring room = L"OR \"3\"";
  std::wstring note = L"note & more";
};

class ClipInfoFixture : public ::testing::Test {
 public:
  ClipInfoFixture();

  // A movie file of 300 frames with H.264 video and AAC sound.
  platform::ComPtr<FakeFileReader> MovieReader(const std::wstring& path) const;
  void AddFile(platform::ComPtr<FakeFileReader> reader, INT track = 0);
  // The source's content description, started on 2026/03/04.
  void MakeContent(const MedicalSpec& medical);
  std::string Build();

  TemporaryFolder folder_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FakeClipServices> services_ = FakeClipServices::Create();
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::shared_ptr<_SOURCE_INFO> source_ = std::make_shared<_SOURCE_INFO>();
  ClipInfoPageInputs inputs_;
};

// The page's fixed parts and its rows, as the page writes them.
extern const std::string kPageStart;
extern const std::string kPageEnd;
std::string Row(const std::string& label, const std::string& value, const std::string& width = "180");
std::string Heading(const std::string& text);
std::string FileHeading();
