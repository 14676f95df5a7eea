/*
 * Checks which follow-up actions the export page offers and which one it preselects.
 * BuildPostActions makes the records once; RefreshPostActions then picks from them for the current
 * preset and remembered id, running each record's own test again. A separate table covers the
 * conditions for registration.
 */
#include <gtest/gtest.h>

#include "JovExEncode/exportpage/PostActions.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "RovaFileReader.h"
#include "support/RecordingLogWriter.h"

namespace {

// The items are pointers into the list of records, so that list has to outlive the choice.
std::vector<INT> Ids(const PostActionChoice& choice) {
  std::vector<INT> ids;
  for (const PostActionRecord* record : choice.items) ids.push_back(record->id);
  return ids;
}

class PostActions : public testing::Test {
 protected:
  void SetUp() override { SetExEncodeLanguage(false); }
  void TearDown() override { ResetExEncodeLanguage(); }

  platform::ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
};

TEST_F(PostActions, RegistrationIsOfferedOnlyWithTheInstallersArgumentsAndWhileItsTestPasses) {
  bool registrationPossible = true;
  // The condition is captured by reference and evaluated at each refresh. That is why the loop
  // below can switch registration on and off without building the records again.
  const auto records = BuildPostActions(
      true, [&] { return registrationPossible; }, log_);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].text, L"Do nothing");
  EXPECT_EQ(records[1].text, L"Open file location");
  EXPECT_EQ(records[2].text, L"Register with SORVAND");

  // A remembered id that is not on offer, such as 2 while registration is impossible or the
  // unknown 7, selects entry 0. A fixed destination or the smart renderer also selects 0 and
  // disables the box, but leaves the list itself complete.
  const struct {
    bool possible;
    INT id;
    bool fixed, smart;
    std::vector<INT> ids;
    size_t selected;
    bool enabled;
  } cases[] = {
      {true, 2, false, false, {0, 1, 2}, 2, true}, {false, 2, false, false, {0, 1}, 0, true},
      {true, 1, false, false, {0, 1, 2}, 1, true}, {true, 7, false, false, {0, 1, 2}, 0, true},
      {true, 1, true, false, {0, 1, 2}, 0, false}, {true, 2, false, true, {0, 1, 2}, 0, false},
  };
  for (const auto& c : cases) {
    registrationPossible = c.possible;
    const PostActionChoice choice = RefreshPostActions(records, c.id, c.fixed, c.smart);
    EXPECT_EQ(Ids(choice), c.ids) << c.possible << c.id << c.fixed << c.smart;
    EXPECT_EQ(choice.selected, c.selected) << c.possible << c.id << c.fixed << c.smart;
    EXPECT_EQ(choice.enabled, c.enabled) << c.possible << c.id << c.fixed << c.smart;
  }

  // Without the installer's arguments the record is not added at all, so a test that passes cannot
  // bring it back. The single log line shows that the first build, which had them, did not report
  // it.
  const auto withoutArguments = BuildPostActions(
      false, [] { return true; }, log_);
  EXPECT_EQ(Ids(RefreshPostActions(withoutArguments, 2, false, false)), (std::vector<INT>{0, 1}));
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Info,
                           L"no content installer arg info. skip add 'RegisterToSorvand' to combobox"),
            1);
}

TEST_F(PostActions, RegistrationNeedsTheContentTheArgumentsTheInstallerAndATransportStream) {
  // The first row meets all four conditions; each later row breaks exactly one, so none of them
  // can be dropped unnoticed.
  const struct {
    bool parser, arguments, installer;
    INT container;
    bool possible;
  } cases[] = {
      {true, true, true, RovaContainer_MpegTs, true},   {false, true, true, RovaContainer_MpegTs, false},
      {true, false, true, RovaContainer_MpegTs, false}, {true, true, false, RovaContainer_MpegTs, false},
      {true, true, true, RovaContainer_Mp4, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanRegisterToSorvand(c.parser, c.arguments, c.installer, c.container), c.possible)
        << c.parser << c.arguments << c.installer << std::hex << c.container;
}

}  // namespace
