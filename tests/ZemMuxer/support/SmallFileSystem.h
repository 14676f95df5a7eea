#pragma once
// A 1 MiB file system for full-disk cases: a child process makes a private
// mount namespace, mounts a tmpfs of 1 MiB over the folder and runs the body
// there.

#include <filesystem>
#include <functional>

// The body's result (0 for success) as the child's exit code; -1 when the
// child did not end normally. Skips the calling test when the namespace
// cannot be made.
constexpr int kNoPrivateMountNamespace = 77;
int RunOnSmallFileSystem(const std::filesystem::path& folder, const std::function<int()>& body);
