#pragma once
// The callback table handed to every codec-SDK instance: it turns each SDK
// message into one log line with its channel's prefix. Known harmless SDK
// warnings go to the debug level, and the multiplexer's blocking report only
// when it names a whole number of seconds. A quiet bridge sends every warning
// and information message to the debug level; errors, progress and status
// keep theirs. Holds no lock; the hooks may run on any SDK thread at once.
//
// The owner creates the bridge before the SDK instance it serves and deletes
// it after destroying that instance.

#include "RovaLogger.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/records/McCallbacks.h"

class CMcCallbackBridge : public platform::codecsdk::McCallbacks {
 public:
  CMcCallbackBridge(IRovaLogger* logger, bool quiet);
  CMcCallbackBridge(const CMcCallbackBridge&) = delete;
  CMcCallbackBridge& operator=(const CMcCallbackBridge&) = delete;
  virtual ~CMcCallbackBridge() = default;

  // What SDK creation calls take.
  const platform::codecsdk::McCallbacks* Callbacks() const { return this; }

 private:
  static int ErrPrintf(void* context, const char* format, ...);
  static int PrgPrintf(void* context, int percent, const char* format, ...);
  static int WrnPrintf(void* context, const char* format, ...);
  static int InfPrintf(void* context, const char* format, ...);
  static int StatPrintf(void* context, const char* format, ...);
  static int Reserved(void* context);

  void Warning(const std::wstring& text) const;
  void Information(const std::wstring& text) const;

  const CRovaLog log_;
  const bool quiet_;
};

// The bridge of objects that log every SDK warning and information message
// at the debug level.
class CMcDebugCallbackBridge : public CMcCallbackBridge {
 public:
  explicit CMcDebugCallbackBridge(IRovaLogger* logger) : CMcCallbackBridge(logger, true) {}
};
