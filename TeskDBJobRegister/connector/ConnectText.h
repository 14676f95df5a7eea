#pragma once
// The driver a connection uses and the connection text it is given. An SQL
// Server driver is preferred (the job server's own database), then SQL
// Server's Native Client, then PostgreSQL's Unicode driver. Every value
// that could end or add a key is written in braces, so no value can change
// the text's keys.

#include <optional>
#include <string>
#include <vector>

#include "TeskDBJobRegister/odbc/SqlDialect.h"
#include "TeskDBJobRegister/setting/ConnectSetting.h"
#include "TeskLogger.h"

struct ChosenDriver {
  std::wstring name;
  SqlDialect dialect;
};

// The driver of names (the driver manager's list; listEnded when it was
// read to its end), each step logged to logger; nothing when none fits.
std::optional<ChosenDriver> ChooseDriver(const std::vector<std::wstring>& names, bool listEnded, ITeskLogger* logger);

// value as a connection text value: in braces, closing braces doubled, when
// it holds ';', '{', '}' or '=' or begins or ends with a space.
std::wstring ConnectValue(const std::wstring& value);

// The connection text of one attempt. The first takes a port only from a
// host of "name,port"; the second names the dialect's default port. The
// server's TLS certificate is always checked. Holds the
// password: the caller wipes it after use and never logs it.
std::wstring ConnectText(const ChosenDriver& driver, const DBConnectValues& values, bool secondAttempt);
