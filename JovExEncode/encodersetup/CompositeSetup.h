#pragma once
// The set-up of one composite encoder of the engine: logger, formats,
// records and output, then the encode operator the run feeds.

#include <string>

#include "JovExEncode/encodersetup/CompositeChoice.h"
#include "JovExEncode/encodersetup/EncodeDestination.h"
#include "TeskLogger.h"
#include "platform/com/ServerClient.h"

// The preset's records as it hands them out (each may be null), and how
// long the job's output will be (27 MHz ticks, 0 when not known), which an
// MP4 container's record carries to the engine.
struct EncodeRecords {
  void* video = nullptr;
  void* audio = nullptr;
  void* container = nullptr;
  INT64 outputLength = 0;
};

// Creates the composite through the engine's factory and prepares it for
// the destination formats and output; the operator and split limits go to
// destination. The failing step's result, logged with its text; an
// audio-only composite without a destination audio format is refused with
// TESK_E_INVALID_PARAMETER before the engine sees it.
[[nodiscard]] HRESULT PrepareComposite(EncodeComposite composite, const platform::ServerClient& engine,
                                       const EncodeRecords& records, const std::wstring& outputPath, INT overwrite,
                                       EncodeDestination& destination, ITeskLogger* logger);
