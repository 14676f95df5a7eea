#pragma once
// The codec SDK's external file I/O record: the SDK reads a media file only
// through these callbacks, passing the context as their first argument.

#include <cstdint>

#include "platform/com/Result.h"

namespace platform::codecsdk {

// What seek and read answer when the owner's open was cancelled.
constexpr std::uint32_t kExternalIoCancelled = 8;

struct ExternalIo {
  // 0 on success, else a failure code; the handle is then unset.
  HRESULT (*open)(void* context, const char* path, void** handle);
  HRESULT (*openW)(void* context, const wchar_t* path, void** handle);
  // To an absolute byte offset: 0 on success, 1 on failure, or cancelled.
  std::uint32_t (*seek)(void* context, void* handle, std::uint64_t position);
  // Bytes read, 0 at the end or on failure, or cancelled.
  std::uint32_t (*read)(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count);
  // Closes *handle and sets it to null.
  void (*close)(void* context, void** handle);
  std::uint64_t fileSize;
  void* context;
};

// Asked after a read through the record's handle gave no bytes: nonzero
// when that read failed, 0 when it met the end of the file.
struct ReadFailureCB {
  int (*failed)(void* opaque, void* handle);
  void* opaque;
};

}  // namespace platform::codecsdk
