/*
 * Record hands out the static functions with this object as their context, and their handles are
 * plain FILE pointers. The object must therefore outlive the record and stay at its address while
 * the record is in use.
 */
#pragma once
// An external I/O record over local files that counts the opens through it
// and the bytes it reads.

#include <cstdint>
#include <cstdio>

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/text/Utf.h"

struct CountingLocalIo {
  int opens = 0;
  std::uint64_t bytesRead = 0;

  static HRESULT OpenW(void* context, const wchar_t* path, void** handle) {
    std::FILE* file = std::fopen(platform::WideToUtf8(path).c_str(), "rb");
    if (!file) return E_FAIL;
    // Counted after the null check, so a failed open leaves both the count and the handle alone.
    ++static_cast<CountingLocalIo*>(context)->opens;
    *handle = file;
    return S_OK;
  }
  static HRESULT Open(void* context, const char* path, void** handle) {
    return OpenW(context, platform::Utf8ToWide(path).c_str(), handle);
  }
  static std::uint32_t Seek(void*, void* handle, std::uint64_t position) {
    return std::fseek(static_cast<std::FILE*>(handle), static_cast<long>(position), SEEK_SET) == 0 ? 0 : 1;
  }
  static std::uint32_t Read(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count) {
    const std::size_t read = std::fread(buffer, 1, count, static_cast<std::FILE*>(handle));
    // Adds what fread delivered, not what was asked for: 4096 requested with 10 bytes left adds
    // 10.
    static_cast<CountingLocalIo*>(context)->bytesRead += read;
    return static_cast<std::uint32_t>(read);
  }
  static void Close(void*, void** handle) {
    std::fclose(static_cast<std::FILE*>(*handle));
    *handle = nullptr;
  }

  platform::codecsdk::ExternalIo Record(std::uint64_t size) {
    return {&Open, &OpenW, &Seek, &Read, &Close, size, this};
  }
};
