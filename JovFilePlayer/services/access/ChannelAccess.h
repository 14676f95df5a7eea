#pragma once
// The access credentials of each channel's files (a network share's user
// and password), as the open flow found them: one shared entry per channel,
// or null. The password is wiped when its entry goes.
//
// Threads: the UI thread.

#include <string.h>

#include <memory>
#include <string>
#include <vector>

struct CHANNEL_ACCESS_INFO {
  CHANNEL_ACCESS_INFO(std::wstring user, std::wstring secret)
      : userName(std::move(user)), password(std::move(secret)) {}
  CHANNEL_ACCESS_INFO(const CHANNEL_ACCESS_INFO&) = delete;
  CHANNEL_ACCESS_INFO& operator=(const CHANNEL_ACCESS_INFO&) = delete;
  ~CHANNEL_ACCESS_INFO() { explicit_bzero(password.data(), password.size() * sizeof(wchar_t)); }

  std::wstring userName;
  std::wstring password;
};
using CHANNEL_ACCESS_PTR = std::shared_ptr<CHANNEL_ACCESS_INFO>;
using CHANNEL_ACCESS_LIST = std::vector<CHANNEL_ACCESS_PTR>;
