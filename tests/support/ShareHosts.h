#pragma once
// The share hosts this process started (platform/smb/ShareHost.h), found by
// their program's name among the running processes.

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// What the lying host (tests/platform/FakeShareHost.cpp) says each file it
// opens holds.
inline constexpr int64_t kFakeShareHostFileBytes = 4321;

// The share hosts this process started that run, by their process numbers.
inline std::vector<pid_t> ShareHosts(const std::string& program = "vyra-share-host") {
  std::vector<pid_t> hosts;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid ..."
    std::ifstream status(entry.path() / "stat");
    std::string line;
    std::getline(status, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos || line.find("(" + program + ")") == std::string::npos) continue;
    char state = 0;
    pid_t parent = 0;
    std::istringstream(line.substr(close + 1)) >> state >> parent;
    if (parent == ::getpid() && state != 'Z') hosts.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return hosts;
}
