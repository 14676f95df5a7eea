#pragma once
// A folder of content packages for one test: MP4 movies made once per
// program with ffmpeg and copied, still and thumbnail files of bytes, and
// loading a content file as the importer does.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PackageWriter.h"
#include "PaxContentParser.h"
#include "YolImHaldenContent/ContentClipModel.h"
#include "platform/com/ComPtr.h"
#include "support/TemporaryFolder.h"

class ContentFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  std::filesystem::path Root() const { return folder_.Path(); }
  // Copies the test movie (two seconds, 25 fps) to the path, making folders.
  void PutMovie(const std::filesystem::path& path) const;
  // A file of bytes, making folders.
  void PutFile(const std::filesystem::path& path, std::size_t size = 6000, unsigned seed = 1) const;
  // A package with one movie per channel named "<stem>-<channel>.mp4" and a
  // thumbnail per channel, beside the content file.
  PackageSpec MoviePackage(const std::filesystem::path& contentFile, int channels, LONG version) const;

  static platform::ComPtr<IPaxContentParser> Load(const std::filesystem::path& contentFile,
                                                  const std::wstring& password = L"");
  // A record built as the check builds it.
  static HRESULT BuildRecord(const std::filesystem::path& contentFile, INT useRecordingTime,
                             platform::ComPtr<IYolClipInfo>& record, platform::Event* stop = nullptr,
                             IJovLogWriter* log = nullptr);

 private:
  static std::filesystem::path* movie_;
  static TemporaryFolder* mediaFolder_;
  TemporaryFolder folder_;
};
