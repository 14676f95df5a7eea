/*
 * Hands a share session from owner to owner by emptying the source's root, so that one holder
 * closes it; an empty root marks an object that holds nothing.
 */
#include "JovExEncode/destination/ExportShareSession.h"

#include <utility>

ExportShareSession::ExportShareSession(std::string shareRoot, SmbCredentials credentials)
    : shareRoot_(std::move(shareRoot)), credentials_(std::move(credentials)) {}

ExportShareSession::~ExportShareSession() { Close(); }

ExportShareSession::ExportShareSession(ExportShareSession&& other) noexcept
    : shareRoot_(std::exchange(other.shareRoot_, {})), credentials_(other.credentials_) {}

ExportShareSession& ExportShareSession::operator=(ExportShareSession&& other) noexcept {
  if (this != &other) {
    // Close needs the old root and account, so it runs before both are overwritten.
    Close();
    shareRoot_ = std::exchange(other.shareRoot_, {});
    credentials_ = other.credentials_;
  }
  return *this;
}

void ExportShareSession::Close() {
  if (shareRoot_.empty()) return;
  smb_sessions::Close(shareRoot_, credentials_);
  shareRoot_.clear();
}
