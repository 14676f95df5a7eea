#pragma once
// The multiplexer library's exports as the encode and remux engines call
// them: a table of function pointers, bound once per library from
// ZemMuxer.so in the program folder (by its absolute path, never through the
// loader's search), and replaceable by a table of the caller's own in tests.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "TeskLogger.h"
#include "ZemMuxer.h"
#include "common/log/TeskLog.h"
#include "platform/win/Module.h"

struct ZemMuxerApi {
  decltype(&ZemMuxerOpen) open = nullptr;
  decltype(&ZemMuxerAddVideoStream) addVideo = nullptr;
  decltype(&ZemMuxerAddAudioStream) addAudio = nullptr;
  decltype(&ZemMuxerStart) start = nullptr;
  decltype(&ZemMuxerPutVideoData) putVideo = nullptr;
  decltype(&ZemMuxerPutAudioData) putAudio = nullptr;
  decltype(&ZemMuxerFlush) flush = nullptr;
  decltype(&ZemMuxerClose) close = nullptr;
  decltype(&ZemMuxerSetShownUntil) setShownUntil = nullptr;
};

// The binding, made on the first call; the library stays loaded. notFound
// (the caller's own code), logged, when the library or one of its exports
// is missing (a later call tries again).
[[nodiscard]] HRESULT BindZemMuxer(ITeskLogger* logger, HRESULT notFound, const ZemMuxerApi** out);

// Loads the library at path into module and fills api; notFound, logged,
// when the file or one of its exports is missing.
[[nodiscard]] HRESULT LoadZemMuxer(ITeskLogger* logger, const std::filesystem::path& path, platform::Module& module,
                                   ZemMuxerApi& api, HRESULT notFound);

// Logs one status report of the library's callback; for MuxStatus_Error the
// failure it carries, else nothing.
std::optional<HRESULT> LogZemMuxerStatus(const CTeskLog& log, std::int32_t status, std::uint64_t value);
