#pragma once
// The one log4cxx logger, "Fernhill", behind every log writer of the process.
// It is configured at its first use from "log4cxx.xml" in the product's data
// folder, and its appender "File", when that is a rolling file appender, is
// pointed at "<data folder>/Log/Vyra Browser.log" whatever file the
// configuration names.

#include <locale.h>

#include <log4cxx/logger.h>

#include <mutex>

// Serialises the configuration and every log call of the process. It is
// re-entrant: the variadic log methods hold it while they call their
// va_list twins.
std::recursive_mutex& SharedLog4cxxLoggerLock() noexcept;

// The shared logger, configured on the first call. Empty when the data
// folder cannot be located; the next call tries again. Call with the lock
// held.
log4cxx::LoggerPtr GetSharedLog4cxxLogger();

// log4cxx turns file names into the bytes of the system calls with the
// character locale of the calling thread. The names are UTF-8 whatever the
// process locale, so the calling thread holds this while it calls log4cxx:
// a data folder under a home folder such as "jürgen" would otherwise have no
// log at all.
class Utf8FileNames {
 public:
  Utf8FileNames() noexcept;
  ~Utf8FileNames();
  Utf8FileNames(const Utf8FileNames&) = delete;
  Utf8FileNames& operator=(const Utf8FileNames&) = delete;

 private:
  locale_t previous_ = nullptr;
};

// Detaches every appender from the shared logger, which closes the log file.
// The logger itself stays, configured and without appenders. Call with the
// lock held.
void DetachSharedLog4cxxAppenders();
