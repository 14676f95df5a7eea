// The move of a legacy file's medical rows into the enciphered table when
// a value finds no memory as it is read or enciphered: the legacy rows stay
// for a later open, which moves them whole.

#include <string>

#include "ClipCacheFixture.h"
#include "support/RefusedAllocations.h"

namespace {

class ClipCacheMigrationAllocationTest : public ClipCacheFixture {};

TEST_F(ClipCacheMigrationAllocationTest, AMedicalTextThatFindsNoMemoryKeepsTheLegacyRowsForTheNextOpen) {
  constexpr std::size_t kRemarkLength = 57;
  const std::string remark(kRemarkLength, 'r');
  const struct {
    const char* name;
    std::size_t bytes;
    long allowed;
  } refusals[] = {
      // The cell's text is read first, then the record's copy of it is made.
      {"the record's copy of the text", (kRemarkLength + 1) * sizeof(wchar_t), 1},
      {"the text enciphered", EncipheredTextBytes(kRemarkLength), 0},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    std::filesystem::remove(file_);
    Script(
        "CREATE TABLE t_medical2 (ClipId INTEGER, RecID INTEGER, PatientID TEXT, PatientNameKana TEXT, "
        "PatientName TEXT, Sex INTEGER, DateOfBirth TEXT, Department TEXT, OrderID TEXT, DiseaseName TEXT, "
        "SurgicalItem TEXT, SurgicalSite TEXT, OperativeProcsedure TEXT, OperatingSurgeon1 TEXT, "
        "OperatingSurgeon2 TEXT, OperatingSurgeon3 TEXT, Anesthesiologist TEXT, OperationRoom TEXT, Remark1 TEXT, "
        "Remark2 TEXT, Remark3 TEXT, Remark4 TEXT, Remark5 TEXT);"
        "INSERT INTO t_medical2 (ClipId, RecID, Remark5) VALUES (1, 41, '" +
        remark + "');");
    {
      RefusedAllocationSize refused(refusal.bytes, refusal.allowed);
      Open();
    }
    Close();
    EXPECT_EQ(Query("SELECT count(*) FROM t_medical2;"), "1\n");
    EXPECT_EQ(Query("SELECT count(*) FROM t_medical3;"), "0\n");

    Open();
    Close();
    EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE name = 't_medical2';"), "0\n");
    EXPECT_EQ(Query("SELECT ClipId, RecID, length(Remark5) > 0 FROM t_medical3;"), "1|41|1\n");
  }
}

}  // namespace
