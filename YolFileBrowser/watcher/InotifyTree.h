#pragma once
// Recursive inotify watches over folder trees: a folder watched with its
// sub-tree gets a watch on every folder below it, and on each new folder as
// it appears. A folder moved away (out of the tree, or to another place in
// it, where it is watched anew under its new path) loses its watches with
// those of everything below it. Links are never followed. When the system's watch limit is
// reached the rest stays unwatched (the caller is told once) and the
// periodic re-check has to find those changes.

#include <map>
#include <string>

class InotifyTree {
 public:
  // fd is an inotify descriptor (not owned).
  explicit InotifyTree(int fd) : fd_(fd) {}

  // False when the folder cannot be watched.
  [[nodiscard]] bool Watch(const std::string& folder, bool subTree);
  // Follows an event: a folder made or moved into a sub-tree is watched with
  // its own sub-tree; a folder moved away is no longer watched; a watch that
  // went away is forgotten.
  void Follow(int watch, unsigned mask, const char* name);
  // The path the event's watch and name stand for; empty for an unknown watch.
  std::string PathOf(int watch, const char* name) const;
  bool LimitReached() const { return limitReached_; }
  size_t Count() const { return folders_.size(); }

 private:
  struct Folder {
    std::string path;
    bool subTree;
  };
  [[nodiscard]] bool Add(const std::string& path, bool subTree);
  void AddTree(const std::string& path);
  // Removes the watches of path and of every folder below it. path is a copy:
  // it may name a folder whose record goes.
  void Forget(std::string path);

  int fd_;
  std::map<int, Folder> folders_;
  bool limitReached_ = false;
};
