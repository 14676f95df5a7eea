#pragma once
// The one place that decides where a path's bytes are: on this machine
// (a mounted share through its mount) or on a share that is not mounted,
// through the SMB session this process holds for it. Components call these
// instead of the file system for every path a user or a preset names, and
// never test for share paths themselves. Errors are errno values.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FileFacts {
  bool folder = false;
  int64_t size = 0;
  timespec modified{};
  // Together they name one file, so a walk enters a folder it has seen
  // before (through a link) only once.
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct FolderEntryFacts {
  std::wstring name;
  FileFacts facts;
};

// A file open for reading at any offset.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to size bytes at the offset; got < size only at the end. A
  // failed read gives no bytes.
  virtual int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) = 0;
  virtual int Facts(FileFacts& facts) = 0;
};

// A new file open for writing from its start.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  // Writes every byte after those written before.
  virtual int Write(const void* data, size_t size) = 0;
  // Closes the file; a write the store did not keep fails here.
  virtual int Close() = 0;
};

// Whether the path goes through an SMB session rather than the file system.
bool IsReachedThroughSession(std::wstring_view path);

// Opens a regular file; folders, devices and FIFOs are refused.
int OpenReadableFile(std::wstring_view path, std::unique_ptr<ReadableFile>& file);
// The same, with the file's facts as it was opened, which on a share come
// with the open's answer rather than by a request of their own.
int OpenReadableFile(std::wstring_view path, std::unique_ptr<ReadableFile>& file, FileFacts& facts);
// The facts of the path, following links.
int PathFacts(std::wstring_view path, FileFacts& facts);
// The entries of a folder, without "." and "..", with their facts (a
// link's facts are its target's; an entry whose facts cannot be read, such
// as a dangling link, comes as a file of size -1).
int ListFolder(std::wstring_view path, std::vector<FolderEntryFacts>& entries);
// Whether anything has the name, a dangling link included.
bool NameTaken(std::wstring_view path);
// Creates the folder and the folders above it that are missing; 0 when the
// path is a folder afterwards.
int MakeFolders(std::wstring_view path);
// Creates a file that must not exist yet, readable and writable by the user
// alone where the store keeps such rights.
int CreateNewFile(std::wstring_view path, std::unique_ptr<WritableFile>& file);
int RemoveFile(std::wstring_view path);
// Removes what a write left in part; on a share even once the calling
// thread's share calls are stopped (platform/smb/ShareCallStop.h), so that
// no part stays when the server answers again.
int RemovePartialFile(std::wstring_view path);
// Sets the file's modification time, and on this machine its access time.
int SetModifiedTime(std::wstring_view path, const timespec& modified);
// Renames within one store; without replace an existing target makes it
// fail with EEXIST.
int RenameFile(std::wstring_view from, std::wstring_view to, bool replace);
// Copies a regular file to a name that must not exist yet; a copy that
// fails leaves nothing under that name.
int CopyNewFile(std::wstring_view from, std::wstring_view to);
// Reads the whole regular file; EFBIG when it holds more than mostBytes.
int ReadWholeFile(std::wstring_view path, std::string& bytes, size_t mostBytes);
// Replaces the file with the bytes: written beside it, then renamed over it,
// so the old file stays whole until every new byte is kept.
int WriteFileReplacing(std::wstring_view path, std::string_view bytes);
