/*
 * Wraps each MPEG-2 parser as a unit reader and hands both to the shared read-ahead, video first;
 * a unit's key flag comes from the parser's sample.
 */
#include "TeskRemuxer/mpeg2source/Mp2ReadAhead.h"

namespace {

SourceReadAhead::ReadUnit ReaderOf(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* parser) {
  return SampleReader<platform::codecsdk::Mpeg2Sample>(
      io, parser,
      [](const platform::codecsdk::Mpeg2Sample& sample, SourceReadAhead::Unit& unit) { unit.key = sample.key; });
}

}  // namespace

Mp2ReadAhead::Mp2ReadAhead(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* video,
                           platform::codecsdk::Mpeg2StreamParser* audio)
    : SourceReadAhead(ReaderOf(io, video), ReaderOf(io, audio)) {}
