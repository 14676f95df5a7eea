/*
 * Keeps a process-wide list of compressor makers and turns a handler code into a live session.
 * ICOpen copies the matching maker out of the list, runs it and wraps the result in a session the
 * caller owns; ICSendMessage and ICCompress forward to that session's compressor until ICClose
 * deletes it. The list's mutex guards only lookup and registration, so calls on an open session
 * take no lock here, and removing a maker leaves sessions already opened from it in place.
 */
#include "platform/mf/VideoCompression.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "platform/mf/DvCompressor.h"
#include "platform/mf/VideoCompressor.h"

namespace platform::mf {

struct VideoCompressorSession {
  std::unique_ptr<VideoCompressor> compressor;
};

namespace {

struct InstalledCompressor {
  DWORD handler;
  // Tells apart entries with the same handler. The built-in entry has 0 and scoped ones count from
  // 1.
  unsigned serial;
  VideoCompressorMaker maker;
};

// Newest first, the compressors of this machine last.
struct CompressorRegistry {
  std::mutex lock;
  std::vector<InstalledCompressor> installed{
      {kDvCompressorHandler, 0, [] { return std::make_unique<DvCompressor>(); }},
  };
  unsigned lastSerial = 0;
};

CompressorRegistry& Registry() {
  // Built on first use, so a ScopedVideoCompressor with static lifetime finds it ready and is
  // destroyed before it.
  static CompressorRegistry registry;
  return registry;
}

VideoCompressorMaker FindMaker(DWORD handler) {
  CompressorRegistry& registry = Registry();
  const std::lock_guard guard(registry.lock);
  const auto found = std::find_if(registry.installed.begin(), registry.installed.end(),
                                  [&](const InstalledCompressor& entry) { return entry.handler == handler; });
  // Returns a copy, so the maker runs after the lock is released and even if its entry is erased
  // meanwhile.
  return found == registry.installed.end() ? VideoCompressorMaker() : found->maker;
}

}  // namespace

ScopedVideoCompressor::ScopedVideoCompressor(DWORD handler, VideoCompressorMaker maker)
    : handler_(handler), serial_([&] {
        CompressorRegistry& registry = Registry();
        const std::lock_guard guard(registry.lock);
        const unsigned serial = ++registry.lastSerial;
        // Inserting at the front makes the newest entry win the lookup: with serials 1 and 2 on
        // one handler, 2 is found until its owner is destroyed, then 1 again.
        registry.installed.insert(registry.installed.begin(), {handler, serial, std::move(maker)});
        return serial;
      }()) {}

ScopedVideoCompressor::~ScopedVideoCompressor() {
  CompressorRegistry& registry = Registry();
  const std::lock_guard guard(registry.lock);
  // Matching the serial too lets owners be destroyed in any order without removing each other's
  // entries.
  std::erase_if(registry.installed, [this](const InstalledCompressor& entry) {
    return entry.handler == handler_ && entry.serial == serial_;
  });
}

HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT mode) {
  if (fccType != ICTYPE_VIDEO || mode != ICMODE_COMPRESS) return nullptr;
  const VideoCompressorMaker maker = FindMaker(fccHandler);
  if (!maker) return nullptr;
  try {
    std::unique_ptr<VideoCompressor> compressor = maker();
    if (!compressor) return nullptr;
    return new VideoCompressorSession{std::move(compressor)};
  } catch (...) {
    // A throwing maker or a failed allocation becomes null, the same answer as for an unknown
    // handler.
    return nullptr;
  }
}

LRESULT ICClose(HIC compressor) {
  if (!compressor) return ICERR_BADHANDLE;
  delete compressor;
  return ICERR_OK;
}

LRESULT ICSendMessage(HIC compressor, UINT message, DWORD_PTR first, DWORD_PTR second) {
  if (!compressor) return ICERR_BADHANDLE;
  const auto* input = reinterpret_cast<const BITMAPINFOHEADER*>(first);
  auto* output = reinterpret_cast<BITMAPINFOHEADER*>(second);
  VideoCompressor& session = *compressor->compressor;
  switch (message) {
    case ICM_COMPRESS_GET_FORMAT:
      // Only this message lets a null output through, as a pointer; size and begin dereference
      // both headers.
      return input ? session.GetFormat(*input, output) : ICERR_BADFORMAT;
    case ICM_COMPRESS_GET_SIZE:
      return input && output ? session.GetSize(*input, *output) : ICERR_BADFORMAT;
    case ICM_COMPRESS_BEGIN:
      return input && output ? session.Begin(*input, *output) : ICERR_BADFORMAT;
    case ICM_COMPRESS_END:
      return session.End();
    default:
      return ICERR_UNSUPPORTED;
  }
}

DWORD ICCompress(HIC compressor, DWORD, BITMAPINFOHEADER* output, void* outputData, const BITMAPINFOHEADER* input,
                 const void* inputData, DWORD*, DWORD* outputFlags, LONG, DWORD, DWORD, const BITMAPINFOHEADER*,
                 const void*) {
  // The cast wraps the negative code: -8 becomes 4294967288, which a 64-bit LRESULT of -8 does not
  // equal unless cast likewise.
  if (!compressor) return static_cast<DWORD>(ICERR_BADHANDLE);
  if (!output || !input) return static_cast<DWORD>(ICERR_BADFORMAT);
  return compressor->compressor->Compress(*output, outputData, *input, inputData, outputFlags);
}

}  // namespace platform::mf
