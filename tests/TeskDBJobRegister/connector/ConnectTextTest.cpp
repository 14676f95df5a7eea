// The driver a connection chooses and the connection text it builds: no
// value can add or change a key.

#include <gtest/gtest.h>

#include "TeskDBJobRegister/connector/ConnectText.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;

// Each pair holds a raw value and the text ConnectValue must write for it. A semicolon, equals
// sign, closing brace, or a space at either end puts the value in braces. A closing brace inside
// is doubled so that it can't be read as the end: a}b becomes {a}}b}. An opening brace is not
// doubled, so {x} becomes {{x}}}. Plain, empty and non-ASCII values stay bare.
TEST(ConnectText, BracesEveryValueThatCouldEndOrAddAKey) {
  const struct {
    const wchar_t* value;
    const wchar_t* written;
  } cases[] = {
      {L"plain", L"plain"},
      {L"", L""},
      {L"a;b", L"{a;b}"},
      {L"a}b", L"{a}}b}"},
      {L"{x}", L"{{x}}}"},
      {L"k=v", L"{k=v}"},
      {L" lead", L"{ lead}"},
      {L"trail ", L"{trail }"},
      {L"x};DRIVER={evil", L"{x}};DRIVER={evil}"},
      {L"Müller山田", L"Müller山田"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConnectValue(c.value), c.written) << c.value;
}

// Rank beats list position: the ODBC driver wins from second place, and of two Native Clients the
// later one in the list is taken. PostgreSQL's ANSI driver is not accepted even when nothing else
// fits. Passing over the first choice logs one error, and finding nothing logs a second.
TEST(ConnectText, ChoosesSqlServerThenNativeClientThenPostgreSql) {
  const struct {
    const char* name;
    std::vector<std::wstring> drivers;
    std::optional<std::wstring> chosen;
    SqlDialect dialect;
    std::vector<std::wstring> errors;
  } cases[] = {
      {"ODBC driver for SQL Server first",
       {L"SQL Server Native Client 11.0", L"ODBC Driver 18 for SQL Server", L"PostgreSQL Unicode"},
       L"ODBC Driver 18 for SQL Server",
       SqlDialect::SqlServer,
       {}},
      {"the last Native Client",
       {L"SQL Server Native Client 10.0", L"PostgreSQL Unicode", L"SQL Server Native Client 11.0"},
       L"SQL Server Native Client 11.0",
       SqlDialect::SqlServer,
       {L"datebase driver enum failed. 100"}},
      {"PostgreSQL's Unicode driver",
       {L"PostgreSQL ANSI", L"PostgreSQL Unicode"},
       L"PostgreSQL Unicode",
       SqlDialect::PostgreSql,
       {L"datebase driver enum failed. 100"}},
      {"none",
       {L"PostgreSQL ANSI", L"SQLite3"},
       std::nullopt,
       SqlDialect::SqlServer,
       {L"datebase driver enum failed. 100", L"database connection driver couldn't be found"}},
  };
  for (const auto& c : cases) {
    const auto log = RecordingTeskLogger::Create();
    const std::optional<ChosenDriver> driver = ChooseDriver(c.drivers, true, log.Get());
    // This has to be an ASSERT, because the block below dereferences c.chosen on the strength of
    // driver alone.
    ASSERT_EQ(driver.has_value(), c.chosen.has_value()) << c.name;
    // The dialect in the "none" case only fills the field; it is compared only when a driver was
    // chosen.
    if (driver) {
      EXPECT_EQ(driver->name, *c.chosen) << c.name;
      EXPECT_EQ(driver->dialect, c.dialect) << c.name;
    }
    EXPECT_EQ(log->Texts(Level::Error), c.errors) << c.name;
  }
}

TEST(ConnectText, NamesThePortOfTheHostThenTheDefaultAndAlwaysVerifiesTheServer) {
  const DBConnectValues values{L"db.example,6543", L"jobs", L"user", L"p;w"};
  const ChosenDriver postgres{L"PostgreSQL Unicode", SqlDialect::PostgreSql};
  const std::wstring first = ConnectText(postgres, values, false);
  // The text is cut before UseServerSidePrepare so that the keys from there on are not pinned. If
  // that key were absent, find would give npos and the whole text would be compared.
  EXPECT_EQ(first.substr(0, first.find(L";UseServerSidePrepare")),
            L"DRIVER={PostgreSQL Unicode};Server=db.example;Port=6543;Database=jobs;UID=user;PWD={p;w};"
            L"SSLmode=verify-full");
  // With true as the last argument the port after the comma in the host, 6543, gives way to 5432.
  const std::wstring second = ConnectText(postgres, values, true);
  EXPECT_NE(second.find(L";Port=5432;"), std::wstring::npos) << platform::WideToUtf8(second);
  EXPECT_NE(second.find(L"connect_timeout="), std::wstring::npos);

  const ChosenDriver sqlServer{L"ODBC Driver 18 for SQL Server", SqlDialect::SqlServer};
  EXPECT_EQ(ConnectText(sqlServer, values, false),
            L"DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.example,6543;DATABASE=jobs;UID=user;PWD={p;w};"
            L"TrustServerCertificate=no");
  // SQL Server keeps the host and its port together in SERVER in both forms; the second form only
  // adds PORT=1433 after it.
  EXPECT_EQ(ConnectText(sqlServer, values, true),
            L"DRIVER={ODBC Driver 18 for SQL Server};SERVER=db.example,6543;PORT=1433;DATABASE=jobs;UID=user;"
            L"PWD={p;w};TrustServerCertificate=no");
}

}  // namespace
