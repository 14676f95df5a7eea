/*
 * Makes test movies by running ffmpeg and counts this process's threads and open files by reading
 * /proc, which ties the counts to Linux. The functions share no state.
 */
#include "PlayerMedia.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "support/RunProgram.h"

std::string MakePlayerMovie(const TemporaryFolder& folder, const std::string& name, int frames) {
  const std::string path = folder.File(name).string();
  // The tone has no length of its own, so the frame limit bounds the picture and -shortest ends
  // the sound with it: 30 frames give about one second. An existing file of that name is
  // overwritten.
  const ProgramResult result = RunProgram({"ffmpeg",
                                           "-nostdin",
                                           "-v",
                                           "error",
                                           "-y",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "testsrc2=size=64x48:rate=30",
                                           "-f",
                                           "lavfi",
                                           "-i",
                                           "sine=frequency=440:sample_rate=48000",
                                           "-frames:v",
                                           std::to_string(frames),
                                           "-c:v",
                                           "mpeg4",
                                           "-q:v",
                                           "3",
                                           "-c:a",
                                           "aac",
                                           "-shortest",
                                           path});
  return result.exitCode == 0 ? path : std::string();
}

int ThreadCount() {
  std::error_code error;
  int count = 0;
  // /proc/self/task holds one folder per thread, and its comm file holds the thread's name.
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error)) {
    std::ifstream comm(it->path() / "comm");
    std::string name;
    std::getline(comm, name);
    // Linux keeps at most 15 characters of a thread name; this one has exactly 15, so it can be
    // compared whole.
    if (name != "Thread (pooled)") ++count;
  }
  return count;
}

int OpenDescriptorsOf(const std::string& path) {
  std::error_code error;
  // The links in /proc/self/fd show resolved paths, so the wanted path is resolved too before
  // comparing.
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  int count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end; it.increment(error)) {
    // A separate error keeps one unreadable link from ending the loop, which stops on the other
    // one.
    std::error_code linkError;
    if (std::filesystem::read_symlink(it->path(), linkError) == wanted) ++count;
  }
  return count;
}
