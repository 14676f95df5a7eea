#pragma once
// The hash object of the player core: SHA-256 over the platform's crypto.
// One object hashes several texts one after the other: GetDigest gives the
// digest of everything added since the start or the last GetDigest, then
// starts again. A failure is logged and gives an empty digest.
//
// Threads: one caller at a time per object.

#include <memory>
#include <vector>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "platform/win/Types.h"

namespace platform::crypto {
class Sha256;
}

class CHashBase {
 public:
  virtual ~CHashBase();
  CHashBase(const CHashBase&) = delete;
  CHashBase& operator=(const CHashBase&) = delete;

  void HashData(const BYTE* data, ULONG length);
  std::vector<BYTE> GetDigest();

 protected:
  // log may be null.
  explicit CHashBase(IJovLogWriter* log);

 private:
  CJovLog log_;
  std::unique_ptr<platform::crypto::Sha256> hash_;
};

class CHashSHA256 : public CHashBase {
 public:
  explicit CHashSHA256(IJovLogWriter* log) : CHashBase(log) {}
};
