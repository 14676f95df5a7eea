// The clip cache's file: a new file's schema against the checked-in one,
// what opening again does, and the migrations of legacy files built with
// the sqlite3 tool.

#include <sys/stat.h>

#include <set>
#include <sstream>

#include "ClipCacheFixture.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/WholeFile.h"

namespace {

using Level = RecordingLogWriter::Level;

// The multiset drops the order of the lines but keeps how often each one occurs, so two schemas
// compare equal only when they hold the same lines the same number of times. A missing final line
// end makes no difference, since getline drops the ends.
std::multiset<std::string> SortedLines(const std::string& text) {
  std::multiset<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

class ClipCacheSchemaTest : public ClipCacheFixture {
 protected:
  // A cipher is created anew for each cell, so nothing kept by the store that wrote the cell helps
  // to read it.
  std::wstring Decipher(const std::string& cell) {
    platform::ComPtr<IYolCryptString> cipher;
    EXPECT_EQ(CreateAesCryptString(cipher.ReleaseAndGetAddressOf()), S_OK);
    return cipher->Decrypt(platform::Utf8ToWide(cell).c_str());
  }
  // One cell of the first row of a query, without its line end.
  std::string Cell(const std::string& sql) {
    std::string out = Query(sql);
    // A query without rows prints nothing, and the check for empty text keeps back() from being
    // called then. A NULL cell and an empty text both come back as "", so this helper cannot tell
    // them apart.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
};

TEST_F(ClipCacheSchemaTest, ANewFileHasTheCheckedInSchemaInUtf16AndIsPrivateWithLargePages) {
  Open();
  Close();
  // The text is compared as it stands, order included, because a new file creates its tables in
  // one fixed sequence. A migrated file is compared by sorted lines instead.
  EXPECT_EQ(Query(".schema"), ReadWholeFile(std::filesystem::path(VYRA_TEST_DATA) / "ClipCache.schema"));
  EXPECT_EQ(Query("pragma encoding;"), "UTF-16le\n");
  EXPECT_EQ(Query("pragma integrity_check;"), "ok\n");
  EXPECT_EQ(Query("pragma page_size;"), "8192\n");
  struct stat status {};
  ASSERT_EQ(stat(file_.c_str(), &status), 0);
  // The mask drops the file type bits from st_mode. What is left must be read and write for the
  // owner and nothing for group or others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ClipCacheSchemaTest, ANewFileHasLargePagesFromItsCreationAndItsFirstCloseDoesNotRebuildIt) {
  Open();
  // This is read while the store is still open, so the 8192 cannot be the work of a rebuild at
  // close.
  EXPECT_EQ(Query("pragma page_size;"), "8192\n");
  const std::string created = ReadWholeFile(file_);
  Close();
  // The bytes are compared, not the tables: a rebuild that ends in the same contents would still
  // change counters in the file's header.
  EXPECT_EQ(ReadWholeFile(file_), created);
}

TEST_F(ClipCacheSchemaTest, AnOlderFileWithSmallPagesIsRebuiltWithLargePagesOnClose) {
  // The page size has to be set before the first table, because SQLite fixes it with the first
  // write. On a file that already has content a new size takes effect only when the file is
  // rebuilt by VACUUM.
  Script("PRAGMA page_size = 4096; CREATE TABLE t_clip (ClipId INTEGER PRIMARY KEY AUTOINCREMENT, CheckSum INTEGER);");
  ASSERT_EQ(Query("pragma page_size;"), "4096\n");
  Open();
  // Opening must leave the old size in place. The change from 4096 to 8192 may show only after
  // Close.
  EXPECT_EQ(Query("pragma page_size;"), "4096\n");
  Close();
  EXPECT_EQ(Query("pragma page_size;"), "8192\n");
  EXPECT_EQ(Query("pragma integrity_check;"), "ok\n");
}

TEST_F(ClipCacheSchemaTest, OpeningAgainChangesAndLogsNothing) {
  Open();
  Close();
  Script("INSERT INTO t_clip (CheckSum, ProjectPath) VALUES (7, 'a');");
  // The copy is taken after the insert, so the only writes that could make the files differ are
  // those of the second opening and closing.
  const std::string before = ReadWholeFile(file_);
  Open();
  Close();
  EXPECT_EQ(ReadWholeFile(file_), before);
  EXPECT_TRUE(log_->Lines().empty());
}

TEST_F(ClipCacheSchemaTest, AnOlderFileGainsTheAddedColumnsWithTheirDefaults) {
  // Each table gets one row before the new columns exist. What is read back from those columns
  // later is therefore what the migration gave to rows already there, not what an insert supplied.
  Script(
      "CREATE TABLE t_clip (ClipId INTEGER PRIMARY KEY AUTOINCREMENT, CheckSum INTEGER, ProjectPath TEXT, "
      "ProjectAssociationFolder TEXT, Title TEXT, Duration INTEGER, InTime INTEGER, OutOut INTEGER, RecordDate TEXT, "
      "ClipValid INTEGER, Label INTEGER, SpecialLabel INTEGER, RegisterDate TEXT, PosterFrame INTEGER, "
      "KeyFilePath TEXT, SingleThumbnail TEXT, MultipleThumbnail TEXT, Comment TEXT, Reserverd1 TEXT, "
      "Reserverd2 TEXT);"
      "INSERT INTO t_clip (CheckSum, ProjectPath) VALUES (5, 'old');"
      "CREATE TABLE t_chapter (ClipId INTEGER, Type INTEGER, Time INTEGER, StillPath TEXT);"
      "INSERT INTO t_chapter VALUES (1, 1, 10, 's');"
      "CREATE TABLE t_inout (ClipId INTEGER, InTime INTEGER, OutTime INTEGER);"
      "INSERT INTO t_inout VALUES (1, 3, 4);");
  Open();
  Close();
  // ClipCaps has no default and stays NULL, which prints as 1 here; the other three columns show
  // their defaults. The tool separates the columns of a row with "|".
  EXPECT_EQ(Query("SELECT ClipCaps IS NULL, ClipType, FileSize, StateCheckSum FROM t_clip;"), "1|65536|-1|0\n");
  EXPECT_EQ(Query("SELECT Channel, Time27MHzFromRecordStart, UserComment IS NULL FROM t_chapter;"), "0|-1|1\n");
  EXPECT_EQ(
      Query("SELECT TrackId, In27MHzFromRecordStart, Out27MHzFromRecordStart, PresetNo, OverlayParam FROM t_inout;"),
      "-1|-1|-1|0|\n");
  // The same statements as a new file's, in the order the tables came.
  EXPECT_EQ(SortedLines(Query(".schema")),
            SortedLines(ReadWholeFile(std::filesystem::path(VYRA_TEST_DATA) / "ClipCache.schema")));
}

TEST_F(ClipCacheSchemaTest, MovieRowsMoveToChannelZeroAndTheLegacyTableGoes) {
  // Clip 1 has two movies and clip 2 has one, so the move is tried both with several rows for one
  // clip and with a single row.
  Script(
      "CREATE TABLE t_movie (ClipId INTEGER, MoviePath TEXT);"
      "INSERT INTO t_movie VALUES (1, '/m/a.mp4'), (1, '/m/b.mp4'), (2, '/m/c.mp4');");
  Open();
  Close();
  // Both rows of clip 1 get channel 0 and index 0, so nothing but the row order tells them apart.
  // Ordering by rowid checks that they were copied in the order of the legacy table.
  EXPECT_EQ(Query("SELECT ClipId, Channel, MovieIndex, MoviePath, MovieDuration FROM t_channel_movie ORDER BY rowid;"),
            "1|0|0|/m/a.mp4|0\n1|0|0|/m/b.mp4|0\n2|0|0|/m/c.mp4|0\n");
  EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE name = 't_movie';"), "0\n");
}

// The legacy medical table, in its first form or with the later surgeons
// and anesthesiologists.
std::string Medical2Script(bool extended) {
  // The column list is left open after Remark5, so that the next step can either close it or go on
  // with the six later columns.
  std::string script =
      "CREATE TABLE t_medical2 (ClipId INTEGER, RecID INTEGER, PatientID TEXT, PatientNameKana TEXT, "
      "PatientName TEXT, Sex INTEGER, DateOfBirth TEXT, Department TEXT, OrderID TEXT, DiseaseName TEXT, "
      "SurgicalItem TEXT, SurgicalSite TEXT, OperativeProcsedure TEXT, OperatingSurgeon1 TEXT, "
      "OperatingSurgeon2 TEXT, OperatingSurgeon3 TEXT, Anesthesiologist TEXT, OperationRoom TEXT, Remark1 TEXT, "
      "Remark2 TEXT, Remark3 TEXT, Remark4 TEXT, Remark5 TEXT";
  script += extended ? ", OperatingSurgeon4 TEXT, OperatingSurgeon5 TEXT, Anesthesiologist2 TEXT, "
                       "Anesthesiologist3 TEXT, Anesthesiologist4 TEXT, Anesthesiologist5 TEXT);"
                     : ");";
  // Each value that varies is built from the clip number: clip 2 gets RecID 42, 'P2' and 'Name 2'.
  // Its date of birth is no date at all, which tries the migration on a value it cannot read.
  for (int clip = 1; clip <= 3; ++clip) {
    const std::string n = std::to_string(clip);
    script += "INSERT INTO t_medical2 VALUES (" + n + ", 4" + n + ", 'P" + n + "', 'kana', 'Name " + n + "', 2, " +
              (clip == 2 ? "'not a date'" : "'1970/01/02 03:04:05'") +
              ", 'Dept', 'O', 'D', 'SI', 'SS', 'OP', 'S1', 'S2', 'S3', 'A1', 'Room', 'R1', 'R2', 'R3', 'R4', 'R5'";
    // An INSERT without column names needs exactly one value for each column, so this choice has
    // to follow the same flag as the column list above. SQLite would refuse the rows otherwise.
    script += extended ? ", 'S4', 'S5', 'A2', 'A3', 'A4', 'A5');" : ");";
  }
  return script;
}

TEST_F(ClipCacheSchemaTest, MedicalRowsMoveEncipheredInBothLegacyForms) {
  for (const bool extended : {false, true}) {
    SCOPED_TRACE(extended ? "with OperatingSurgeon4" : "first form");
    // The first pass leaves its rows in t_medical3. Without a fresh file the second pass would add
    // three more to them, and the list of ids would no longer match.
    std::filesystem::remove(file_);
    Script(Medical2Script(extended));
    Open();
    Close();
    EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE name = 't_medical2';"), "0\n");
    // The ids are read without deciphering: ClipId and RecID are stored as plain numbers, unlike
    // the patient's fields.
    EXPECT_EQ(Query("SELECT group_concat(ClipId || ':' || RecID) FROM t_medical3;"), "1:41,2:42,3:43\n");
    // No name may be readable in the new table. This alone would also hold if the names were lost,
    // so the next check deciphers one and finds it again.
    EXPECT_EQ(Query("SELECT count(*) FROM t_medical3 WHERE PatientName LIKE 'Name%';"), "0\n");
    EXPECT_EQ(Decipher(Cell("SELECT PatientName FROM t_medical3 WHERE ClipId = 1;")), L"Name 1");
    // Sex was the integer 2 in the legacy table. It is enciphered as text, so it comes back as the
    // string "2".
    EXPECT_EQ(Decipher(Cell("SELECT Sex FROM t_medical3 WHERE ClipId = 1;")), L"2");
    EXPECT_EQ(Decipher(Cell("SELECT DateOfBirth FROM t_medical3 WHERE ClipId = 1;")), L"1970/01/02 03:04:05");
    // The cell is compared raw: for the date that could not be read, nothing is stored, not even
    // an enciphered text. The row itself is still moved, as the list of ids shows.
    EXPECT_EQ(Cell("SELECT DateOfBirth FROM t_medical3 WHERE ClipId = 2;"), "");
    // The single Anesthesiologist column of the legacy table becomes the first of the numbered
    // ones.
    EXPECT_EQ(Decipher(Cell("SELECT Anesthesiologist1 FROM t_medical3 WHERE ClipId = 3;")), L"A1");
    EXPECT_EQ(Decipher(Cell("SELECT Remark5 FROM t_medical3 WHERE ClipId = 3;")), L"R5");
    EXPECT_EQ(Decipher(Cell("SELECT OperatingSurgeon4 FROM t_medical3 WHERE ClipId = 3;")), extended ? L"S4" : L"");
    EXPECT_EQ(Decipher(Cell("SELECT Anesthesiologist5 FROM t_medical3 WHERE ClipId = 3;")), extended ? L"A5" : L"");
  }
}

TEST_F(ClipCacheSchemaTest, AMedicalMigrationThatFailsHalfWayKeepsTheLegacyTableAndRunsOnceLater) {
  // The second copied row is refused, as a full disk would refuse it.
  Open();
  // The first opening is there to create t_medical3. The trigger below names that table and could
  // not be created without it.
  Close();
  Script(Medical2Script(true) +
         "CREATE TRIGGER refuse_second BEFORE INSERT ON t_medical3 WHEN NEW.ClipId = 2 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  Open();
  Close();
  EXPECT_EQ(Query("SELECT count(*) FROM t_medical2;"), "3\n");
  // RAISE(ABORT) undoes only the insert that was refused. That the copy of clip 1 is gone too
  // shows that the whole move runs in one transaction and was rolled back.
  EXPECT_EQ(Query("SELECT count(*) FROM t_medical3;"), "0\n");
  EXPECT_EQ(log_->Count(Level::Error, L"(insert into t_medical3 in RegistrationMedicalRecordToMedicalTable3)"), 1);

  Script("DROP TRIGGER refuse_second;");
  Open();
  Close();
  EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE name = 't_medical2';"), "0\n");
  // Each clip appears once. Had the row of the failed attempt stayed, clip 1 would be listed
  // twice.
  EXPECT_EQ(Query("SELECT group_concat(ClipId) FROM t_medical3;"), "1,2,3\n");
}

TEST_F(ClipCacheSchemaTest, LegacyTableChecksAskOnlyForTheirOwnNames) {
  // A table whose name holds quote and comment characters is no legacy
  // table, and the fixed names are matched exactly.
  Script("CREATE TABLE \"t_movie' OR '1'='1\" (x); CREATE TABLE T_MEDICAL2X (y);");
  Open();
  EXPECT_FALSE(store_->IsTableExists(CClipDatabaseImpl::LegacyTable::Movie));
  // T_MEDICAL2X differs from the legacy name in letter case and by one letter at the end, so a
  // comparison by prefix would take it for the legacy table.
  EXPECT_FALSE(store_->IsTableExists(CClipDatabaseImpl::LegacyTable::Medical2));
  Close();
  // The doubled quote stands for one quote inside the SQL text. The table is still there after
  // Close, so the migration did not drop it as a legacy table.
  EXPECT_EQ(Query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 't_movie''%';"), "1\n");
}

}  // namespace
