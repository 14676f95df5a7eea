#pragma once
// The concrete readers the reader bridge can create, one factory each.

#include <array>
#include <cstddef>
#include <functional>

#include "RovaFileReader.h"

enum class ReaderKind : std::size_t {
  LowLevel,        // over the system's own demuxers and the SDK's decoders
  SdkImportFrame,  // the codec SDK's import API, frame-addressed
  SdkImportTime,   // the same, time-addressed
  SdkOld,          // the codec SDK's older MPEG input API
  WindowsMedia,
  Avi,
  StillWic,
  StillGdiplus,
  Avif,
  JpegXl,
  WebP,
  Wav,
  Flac,
  OggVorbis,
  OggOpus,
  Count,
};

// Makes a closed reader holding the logger (which may be null).
using ReaderFactory = std::function<HRESULT(IRovaFileReader** out, IRovaLogger* logger)>;
using ReaderFactories = std::array<ReaderFactory, static_cast<std::size_t>(ReaderKind::Count)>;

// The engine's own readers. A reader not built into this engine answers
// ROVA_E_NOT_SUPPORTED, as a file no reader can decode.
const ReaderFactories& EngineReaderFactories();
