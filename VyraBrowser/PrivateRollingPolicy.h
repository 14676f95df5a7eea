#pragma once
// A rolling policy that hands the log file on to the policy it wraps and
// makes each new log file private to the user (0600) before the appender
// opens it. log4cxx creates the files of a roll-over with the umask's mode,
// and log lines name patients' recordings.

#include <log4cxx/rolling/rollingpolicy.h>

class PrivateRollingPolicy : public virtual log4cxx::rolling::RollingPolicy, public virtual log4cxx::helpers::Object {
 public:
  explicit PrivateRollingPolicy(log4cxx::rolling::RollingPolicyPtr policy);

  const log4cxx::helpers::Class& getClass() const override;
  const void* cast(const log4cxx::helpers::Class& wanted) const override;
  bool instanceof (const log4cxx::helpers::Class& wanted) const override;

  void activateOptions(log4cxx::helpers::Pool& pool) override;
  void setOption(const log4cxx::LogString& option, const log4cxx::LogString& value) override;

  log4cxx::rolling::RolloverDescriptionPtr initialize(const log4cxx::LogString& currentActiveFile, bool append,
                                                      log4cxx::helpers::Pool& pool) override;
  log4cxx::rolling::RolloverDescriptionPtr rollover(const log4cxx::LogString& currentActiveFile, bool append,
                                                    log4cxx::helpers::Pool& pool) override;

 private:
  log4cxx::rolling::RollingPolicyPtr policy_;
};

// Creates the file when missing, without following a link, and leaves it
// readable and writable by its owner alone; false when it cannot.
bool MakePrivateLogFile(const std::string& file);
