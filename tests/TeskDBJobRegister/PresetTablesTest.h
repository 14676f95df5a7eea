#pragma once
// The fixture of the preset catalogue's query tests: the job server's
// post-action and preset sub-record tables made anew before each test, a
// recording logger, and the rows read back as text to compare with what
// psql reads.

#include <string>

#include "JobDatabaseTest.h"
#include "TeskDBPostActionSetting.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"

// "kind|id|type|name|comment", as psql -At prints the same columns.
inline std::string PostActionLine(ITeskDBPostActionSetting* action) {
  INT kind = -1, id = -1, type = -1;
  LPCWSTR name = nullptr, comment = nullptr;
  EXPECT_EQ(action->GetPostActionTable(&kind, &id), S_OK);
  EXPECT_EQ(platform::QueryAs<ITeskDBPostActionSetting2>(action)->GetActionType(&type), S_OK);
  EXPECT_EQ(action->GetName(&name), S_OK);
  EXPECT_EQ(action->GetComment(&comment), S_OK);
  return std::to_string(kind) + "|" + std::to_string(id) + "|" + std::to_string(type) + "|" +
         platform::WideToUtf8(name) + "|" + platform::WideToUtf8(comment) + "\n";
}

class PresetTablesTest : public JobDatabaseTest {
 protected:
  void SetUp() override {
    JobDatabaseTest::SetUp();
    if (HasFatalFailure()) return;
    const ProgramResult result = server_->PsqlFile(std::string(JOB_SERVER_DATABASE) + "/preset_tables.sql");
    ASSERT_EQ(result.exitCode, 0) << result.errors;
  }

  // Every error line of the log, one a line.
  std::string Errors() const {
    std::string errors;
    for (const RecordingTeskLogger::Line& line : log_->Lines())
      if (line.level == RecordingTeskLogger::Level::Error) errors += platform::WideToUtf8(line.text) + "\n";
    return errors;
  }

  platform::ComPtr<RecordingTeskLogger> log_ = RecordingTeskLogger::Create();
};
