#include "VyraBrowser/SharedLog4cxxLogger.h"

#include <sys/stat.h>

#include <log4cxx/helpers/pool.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/rolling/rollingpolicybase.h>
#include <log4cxx/xml/domconfigurator.h>

#include <string>

#include "VyraBrowser/PrivateRollingPolicy.h"
#include "VyraBrowser/ProductDataFolder.h"
#include "platform/text/Utf.h"

namespace {

using log4cxx::rolling::RollingFileAppender;

constexpr char kLoggerName[] = "Fernhill";
constexpr char kFileAppenderName[] = "File";

log4cxx::LoggerPtr& SharedLogger() {
  static log4cxx::LoggerPtr logger;
  return logger;
}

// Backups named after the configured file ("<file>.%i" and the like) follow
// the file to its new place; a pattern of its own stays as configured.
void MoveBackupsAlong(RollingFileAppender& appender, const log4cxx::LogString& configuredFile,
                      const log4cxx::LogString& logFile) {
  auto policy = std::dynamic_pointer_cast<log4cxx::rolling::RollingPolicyBase>(appender.getRollingPolicy());
  if (!policy) return;
  const log4cxx::LogString pattern = policy->getFileNamePattern();
  if (pattern.starts_with(configuredFile)) policy->setFileNamePattern(logFile + pattern.substr(configuredFile.size()));
}

// Log lines name patients' recordings: only the user may read the log, from
// its first line and after every roll-over.
void PointAppenderAt(RollingFileAppender& appender, const std::string& logFolder, const std::string& logFile) {
  CreatePrivateFolders(logFolder);
  MakePrivateLogFile(logFile);
  MoveBackupsAlong(appender, appender.getFile(), logFile);
  if (auto policy = appender.getRollingPolicy(); policy && !std::dynamic_pointer_cast<PrivateRollingPolicy>(policy))
    appender.setRollingPolicy(std::make_shared<PrivateRollingPolicy>(policy));
  appender.setFile(logFile);
  log4cxx::helpers::Pool pool;
  appender.activateOptions(pool);
}

locale_t Utf8CharacterLocale() noexcept {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

}  // namespace

Utf8FileNames::Utf8FileNames() noexcept {
  if (const locale_t utf8 = Utf8CharacterLocale()) previous_ = uselocale(utf8);
}

Utf8FileNames::~Utf8FileNames() {
  if (previous_) uselocale(previous_);
}

std::recursive_mutex& SharedLog4cxxLoggerLock() noexcept {
  static std::recursive_mutex lock;
  return lock;
}

log4cxx::LoggerPtr GetSharedLog4cxxLogger() {
  log4cxx::LoggerPtr& shared = SharedLogger();
  if (shared) return shared;

  std::wstring productFolder;
  if (FAILED(LocateProductDataFolder(productFolder))) return nullptr;

  // Configuring first also keeps log4cxx from reading a configuration of its
  // own choice (from the working folder or LOG4CXX_CONFIGURATION).
  log4cxx::xml::DOMConfigurator::configure(platform::WideToUtf8(AppendPath(productFolder, L"log4cxx.xml")));
  log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger(kLoggerName);

  const std::wstring logFolder = AppendPath(productFolder, L"Log");
  const std::string logFile = platform::WideToUtf8(AppendPath(logFolder, std::wstring(kProductName) + L".log"));
  if (auto appender = log4cxx::cast<RollingFileAppender>(logger->getAppender(kFileAppenderName)))
    PointAppenderAt(*appender, platform::WideToUtf8(logFolder), logFile);

  shared = logger;
  return shared;
}

void DetachSharedLog4cxxAppenders() {
  if (const log4cxx::LoggerPtr& shared = SharedLogger()) shared->removeAllAppenders();
}

#if defined(__SANITIZE_ADDRESS__)
// log4cxx 1.0 deletes the private part of its fixed-window rolling policy
// through a base of another size, so closing any rolling log stops an
// AddressSanitizer build. The check stays on for everything else.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
#endif
