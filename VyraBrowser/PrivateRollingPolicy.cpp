/*
 * Wraps another rolling policy so that the log file exists with mode 0600 before the appender
 * writes to it. Both initialize and rollover ask the wrapped policy first and rebuild the
 * description it returns, with a synchronous action that runs the wrapped policy's own action and
 * then creates the file. File name, append flag and asynchronous action go through unchanged.
 */
#include "VyraBrowser/PrivateRollingPolicy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <log4cxx/rolling/action.h>
#include <log4cxx/rolling/rolloverdescription.h>

using log4cxx::rolling::ActionPtr;
using log4cxx::rolling::RolloverDescription;
using log4cxx::rolling::RolloverDescriptionPtr;

namespace {

// Runs the wrapped policy's action (the renames of a roll-over), then makes
// the new log file before the appender opens it.
class MakeLogFileAfter : public log4cxx::rolling::Action {
 public:
  MakeLogFileAfter(ActionPtr before, log4cxx::LogString file) : before_(std::move(before)), file_(std::move(file)) {}

  bool execute(log4cxx::helpers::Pool& pool) const override {
    // A failed rename ends the action before the new file is made; without an earlier action the
    // file is made at once.
    if (before_ && !before_->execute(pool)) return false;
    return MakePrivateLogFile(file_);
  }

 private:
  ActionPtr before_;
  log4cxx::LogString file_;
};

RolloverDescriptionPtr MakingLogFilePrivate(const RolloverDescriptionPtr& description) {
  if (!description) return description;
  const ActionPtr synchronous =
      std::make_shared<MakeLogFileAfter>(description->getSynchronous(), description->getActiveFileName());
  return std::make_shared<RolloverDescription>(description->getActiveFileName(), description->getAppend(), synchronous,
                                               description->getAsynchronous());
}

}  // namespace

bool MakePrivateLogFile(const std::string& file) {
  // O_NOFOLLOW refuses a link as the last path part, and O_NONBLOCK keeps a FIFO of that name from
  // blocking the open. Without O_TRUNC, lines already in the file stay.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  // The mode passed to open counts only for a file it creates, so an existing 0644 file becomes
  // 0600 only here.
  const bool made = ::fchmod(descriptor, 0600) == 0;
  ::close(descriptor);
  return made;
}

PrivateRollingPolicy::PrivateRollingPolicy(log4cxx::rolling::RollingPolicyPtr policy) : policy_(std::move(policy)) {}

const log4cxx::helpers::Class& PrivateRollingPolicy::getClass() const {
  return log4cxx::rolling::RollingPolicy::getStaticClass();
}

// Compares class objects by address. The casts are needed because a virtual base can lie at
// another address than this.
const void* PrivateRollingPolicy::cast(const log4cxx::helpers::Class& wanted) const {
  if (&wanted == &log4cxx::helpers::Object::getStaticClass()) return static_cast<const log4cxx::helpers::Object*>(this);
  if (&wanted == &log4cxx::rolling::RollingPolicy::getStaticClass())
    return static_cast<const log4cxx::rolling::RollingPolicy*>(this);
  return nullptr;
}

bool PrivateRollingPolicy:: instanceof (const log4cxx::helpers::Class& wanted) const { return cast(wanted) != nullptr; }

void PrivateRollingPolicy::activateOptions(log4cxx::helpers::Pool& pool) { policy_->activateOptions(pool); }

void PrivateRollingPolicy::setOption(const log4cxx::LogString& option, const log4cxx::LogString& value) {
  policy_->setOption(option, value);
}

RolloverDescriptionPtr PrivateRollingPolicy::initialize(const log4cxx::LogString& currentActiveFile, bool append,
                                                        log4cxx::helpers::Pool& pool) {
  return MakingLogFilePrivate(policy_->initialize(currentActiveFile, append, pool));
}

RolloverDescriptionPtr PrivateRollingPolicy::rollover(const log4cxx::LogString& currentActiveFile, bool append,
                                                      log4cxx::helpers::Pool& pool) {
  return MakingLogFilePrivate(policy_->rollover(currentActiveFile, append, pool));
}
