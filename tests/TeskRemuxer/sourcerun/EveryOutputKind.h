#pragma once
// One transport stream remuxed by the MPEG-2 source engine into each kind
// of output: the multiplexer library's MP4, the codec SDK's MP4 and M2TS.

#include <functional>
#include <string>

#include "TeskRemuxer.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

// Runs source into folder once per kind, the output named after the
// source's stem and the kind, and hands each ended run with its logger to
// check, inside a trace that names the kind.
void RemuxIntoEveryKind(const TemporaryFolder& folder, const std::string& source,
                        const std::function<void(ITeskFileRemuxerEngine* engine, RecordingTeskLogger& logger)>& check);
