#pragma once
// The MPEG-2 source engine's read-ahead (TeskRemuxer/sourcerun/SourceReadAhead.h)
// over its stream parsers.

#include "TeskRemuxer/sourcerun/SourceReadAhead.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mpeg2StreamParser.h"

class Mp2ReadAhead : public SourceReadAhead {
 public:
  // Either parser may be null.
  Mp2ReadAhead(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* video,
               platform::codecsdk::Mpeg2StreamParser* audio);
};
