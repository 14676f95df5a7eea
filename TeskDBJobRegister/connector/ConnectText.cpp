#include "TeskDBJobRegister/connector/ConnectText.h"

namespace {

constexpr wchar_t kPostgreSqlDriver[] = L"PostgreSQL Unicode";

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

void AddKey(std::wstring& text, const wchar_t* key, const std::wstring& value) {
  if (!text.empty()) text += L';';
  text += key;
  text += L'=';
  text += ConnectValue(value);
}

struct HostPort {
  std::wstring name;
  std::wstring port;  // empty: the driver's default
};

// SQL Server's "name,port" in the server value, split for drivers that
// take the port apart.
HostPort SplitHost(const std::wstring& host) {
  const std::size_t comma = host.rfind(L',');
  if (comma == std::wstring::npos) return {host, {}};
  return {host.substr(0, comma), host.substr(comma + 1)};
}

}  // namespace

std::optional<ChosenDriver> ChooseDriver(const std::vector<std::wstring>& names, bool listEnded, ITeskLogger* logger) {
  std::optional<std::wstring> nativeClient;
  bool postgreSql = false;
  for (const std::wstring& name : names) {
    if (Contains(name, L"ODBC") && Contains(name, L"SQL Server")) {
      if (logger) logger->InfoLog(L"ODBC Driver for SQL Server detected : %s", name.c_str());
      return ChosenDriver{name, SqlDialect::SqlServer};
    }
    if (Contains(name, L"Native Client")) {
      if (logger) logger->InfoLog(L"Native Client detected : %s", name.c_str());
      nativeClient = name;
    }
    postgreSql = postgreSql || name == kPostgreSqlDriver;
  }
  // The driver manager's code for the end of its list.
  constexpr int kNoData = 100;
  if (listEnded && logger) logger->ErrorLog(L"datebase driver enum failed. %d", kNoData);
  if (nativeClient) {
    if (logger) logger->InfoLog(L"Failed to find ODBC Driver. Falling back to Native Client");
    return ChosenDriver{*nativeClient, SqlDialect::SqlServer};
  }
  if (postgreSql) {
    if (logger) logger->InfoLog(L"PostgreSQL driver detected : %s", kPostgreSqlDriver);
    return ChosenDriver{kPostgreSqlDriver, SqlDialect::PostgreSql};
  }
  if (logger) logger->ErrorLog(L"database connection driver couldn't be found");
  return std::nullopt;
}

std::wstring ConnectValue(const std::wstring& value) {
  const bool braced = value.find_first_of(L";{}=") != std::wstring::npos ||
                      (!value.empty() && (value.front() == L' ' || value.back() == L' '));
  if (!braced) return value;
  std::wstring text = L"{";
  for (const wchar_t c : value) {
    text += c;
    if (c == L'}') text += L'}';
  }
  text += L'}';
  return text;
}

std::wstring ConnectText(const ChosenDriver& driver, const DBConnectValues& values, bool secondAttempt) {
  std::wstring text = L"DRIVER={" + driver.name + L"}";
  if (driver.dialect == SqlDialect::SqlServer) {
    AddKey(text, L"SERVER", values.host);
    if (secondAttempt) AddKey(text, L"PORT", L"1433");
    AddKey(text, L"DATABASE", values.databaseName);
    AddKey(text, L"UID", values.userName);
    AddKey(text, L"PWD", values.password);
    AddKey(text, L"TrustServerCertificate", L"no");
    return text;
  }
  const HostPort host = SplitHost(values.host);
  AddKey(text, L"Server", host.name);
  if (secondAttempt)
    AddKey(text, L"Port", L"5432");
  else if (!host.port.empty())
    AddKey(text, L"Port", host.port);
  AddKey(text, L"Database", values.databaseName);
  AddKey(text, L"UID", values.userName);
  AddKey(text, L"PWD", values.password);
  AddKey(text, L"SSLmode", L"verify-full");
  // The driver binds the parameters itself (as quoted literals) instead of
  // preparing each statement on the server first, a round trip per
  // statement.
  AddKey(text, L"UseServerSidePrepare", L"0");
  AddKey(text, L"Protocol", L"7.4-1");
  // Bounds every wait on the server: the login, and a peer that stops
  // answering in the middle of a statement.
  AddKey(text, L"pqopt",
         L"connect_timeout=15 keepalives_idle=30 keepalives_interval=10 keepalives_count=3 tcp_user_timeout=60000");
  return text;
}
