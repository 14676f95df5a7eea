#pragma once
// The one log4cxx logger, "Fernhill", behind every log writer of the process.
// It is configured at its first use from "log4cxx.xml" in the product's data
// folder, and its appender "File", when that is a rolling file appender, is
// pointed at "<data folder>/Log/Vyra Browser.log" whatever file the
// configuration names.

#include <log4cxx/logger.h>

#include <mutex>

// Serialises the configuration and every log call of the process. It is
// re-entrant: the variadic log methods hold it while they call their
// va_list twins.
std::recursive_mutex& SharedLog4cxxLoggerLock();

// The shared logger, configured on the first call. Empty when the data
// folder cannot be located; the next call tries again. Call with the lock
// held.
log4cxx::LoggerPtr GetSharedLog4cxxLogger();

// Detaches every appender from the shared logger, which closes the log file.
// The logger itself stays, configured and without appenders. Call with the
// lock held.
void DetachSharedLog4cxxAppenders();
