/*
 * Runs the check of an export's destination folder against scripted volumes, so no disk of any
 * particular format has to be mounted. Fake statfs functions report a file system type or a
 * failure through VolumeProbe. The fixture collects the log lines and message boxes that the check
 * produces, and the tests compare both with its result.
 */
#include <gtest/gtest.h>
#include <linux/magic.h>

#include "JovExEncode/destination/DestinationVolume.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"

namespace {

using Level = RecordingLogWriter::Level;

constexpr long kCifsMagic = 0xFF534D42;

// The type is a template argument because the function receives only a path and a result. Each
// type thus becomes a function of its own that the case table can point to.
template <long Type>
int StatFsOfType(const char*, struct statfs* result) {
  *result = {};
  result->f_type = Type;
  return 0;
}

// Reports failure the way statfs does, with -1, and leaves the result unset.
int FailingStatFs(const char*, struct statfs*) { return -1; }

class DestinationVolume : public testing::Test {
 protected:
  void SetUp() override {
    services_->messageBoxes = &boxes_;
    SetExEncodeLanguage(false);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Declared before services_, which keeps a pointer to it, and so destroyed after it. In the same
  // way writer_ has to precede log_.
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
};

TEST_F(DestinationVolume, FatIsRefusedWithItsNameAndAnUnknownVolumeIsTakenWithAWarning) {
  const struct {
    StatFsFunction statFs;
    HRESULT result;
    Level level;
    const wchar_t* logged;
  } cases[] = {
      {&StatFsOfType<MSDOS_SUPER_MAGIC>, E_FAIL, Level::Warn,
       L"disk format : FAT32. File creation may fail with this disk format due to file size limitations."},
      {&FailingStatFs, S_OK, Level::Warn, L"GetVolumeInformation() failed. unknwon disk format"},
      {&StatFsOfType<kCifsMagic>, S_OK, Level::Info, L"disk format : cifs"},
      {&StatFsOfType<EXT4_SUPER_MAGIC>, S_OK, Level::Info, L"disk format : ext4"},
  };
  for (const auto& c : cases) {
    // The writer is shared by all the cases, so each one checks for one line more than before.
    const int logged = writer_->Count(c.level, c.logged);
    EXPECT_EQ(CheckDestinationFolder(L"/mnt/share/out", VolumeProbe(c.statFs), log_, nullptr), c.result) << c.logged;
    EXPECT_EQ(writer_->Count(c.level, c.logged), logged + 1) << c.logged;
  }
  ASSERT_EQ(boxes_.Requests().size(), 1u) << "only FAT is refused";
  EXPECT_EQ(boxes_.Requests()[0].text, L"The disk format specified as the output destination is not supported (FAT32)");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
}

TEST_F(DestinationVolume, AnEmptyFolderIsRefusedBeforeItsVolumeIsAsked) {
  // The failing probe would leave a warning in the log, so the missing warning shows that the
  // volume was never asked.
  EXPECT_EQ(CheckDestinationFolder(L"", VolumeProbe(&FailingStatFs), log_, nullptr), E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"The output destination folder has not been specified");
  EXPECT_EQ(writer_->Count(Level::Error, L"The output destination folder has not been specified"), 1);
  EXPECT_EQ(writer_->Count(Level::Warn, L"GetVolumeInformation() failed"), 0);
}

}  // namespace
