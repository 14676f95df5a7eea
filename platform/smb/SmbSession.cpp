#include "platform/smb/SmbSession.h"

#include <libsmbclient.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/smb/SmbLibrary.h"
#include "platform/smb/SmbLibraryThread.h"

namespace platform::smb {
namespace {

void Copy(const std::string& text, char* buffer, int size) {
  if (size <= 0) return;
  const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

}  // namespace

void SmbSession::ContextDeleter::operator()(SMBCCTX* context) const {
  RunFreeingInLibrary([context] {
    smbc_free_context(context, 1);
    return 0;
  });
}

int SmbSession::Open(const std::string& shareRoot) {
  return RunInLibrary([self = shared_from_this(), shareRoot] { return self->OpenInLibrary(shareRoot); });
}

int SmbSession::OpenInLibrary(const std::string& shareRoot) {
  SMBCCTX* context = smbc_new_context();
  if (!context) return ENOMEM;
  smbc_setOptionUserData(context, this);
  smbc_setFunctionAuthDataWithContext(context, &SmbSession::Authenticate);
  smbc_setOptionUseKerberos(context, 0);
  smbc_setOptionUseCCache(context, 0);
  // A refused user must not quietly become the guest.
  smbc_setOptionNoAutoAnonymousLogin(context, credentials_.user.empty() ? 0 : 1);
  smbc_setTimeout(context, kTimeoutMs);
  if (const uint16_t port = SmbPort()) smbc_setPort(context, port);
  if (!smbc_init_context(context)) {
    const int error = errno != 0 ? errno : EIO;
    smbc_free_context(context, 1);
    return error;
  }
  // Taken only once initialised: the deleter frees an initialised context.
  context_.reset(context);
  SMBCFILE* folder = smbc_getFunctionOpendir(context)(context, SmbUrl(shareRoot).c_str());
  if (!folder) return errno != 0 ? errno : EACCES;
  smbc_getFunctionClosedir(context)(context, folder);
  return 0;
}

bool SmbSession::Reaches(const std::string& uncPath) {
  return RunInLibrary([self = shared_from_this(), url = SmbUrl(uncPath)] {
           struct stat status {};
           SMBCCTX* context = self->Context();
           return smbc_getFunctionStat(context)(context, url.c_str(), &status) == 0 ? 0 : ENOENT;
         }) == 0;
}

void SmbSession::Authenticate(SMBCCTX* context, const char*, const char*, char* workgroup, int workgroupSize,
                              char* user, int userSize, char* password, int passwordSize) {
  const auto* self = static_cast<const SmbSession*>(smbc_getOptionUserData(context));
  Copy(self->credentials_.domain, workgroup, workgroupSize);
  Copy(self->credentials_.user, user, userSize);
  Copy(self->credentials_.password, password, passwordSize);
}

}  // namespace platform::smb
