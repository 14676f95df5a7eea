/*
 * Keeps one current stop per thread: a new object replaces it and its destructor restores the
 * previous one, so nested scopes must end innermost first.
 */
#include "platform/smb/ShareCallStop.h"

namespace platform::smb {
namespace {

thread_local platform::Event* stopOfThisThread = nullptr;

}  // namespace

ShareCallStop::ShareCallStop(platform::Event* stop) : outer_(stopOfThisThread) { stopOfThisThread = stop; }

ShareCallStop::~ShareCallStop() { stopOfThisThread = outer_; }

platform::Event* ShareCallStopOfThisThread() { return stopOfThisThread; }

}  // namespace platform::smb
