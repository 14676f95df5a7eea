#include "TeskRemuxer/mpeg2source/Mp2ReadAhead.h"

namespace {

SourceReadAhead::ReadUnit ReaderOf(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* parser) {
  if (!parser) return nullptr;
  return [&io, parser](SourceReadAhead::Unit& unit) {
    platform::codecsdk::Mpeg2Sample sample{};
    const HRESULT hr = parser->ReadSample(sample);
    const HRESULT readFailure = io.FirstReadFailure(parser->ReadHandle());
    if (FAILED(readFailure) || FAILED(hr)) {
      unit.hr = FAILED(readFailure) ? readFailure : hr;
      return;
    }
    unit.hr = hr;
    if (hr == S_FALSE) return;
    unit.bytes.assign(sample.data, sample.data + sample.size);
    unit.presentationTime = sample.presentationTime;
    unit.key = sample.key;
  };
}

}  // namespace

Mp2ReadAhead::Mp2ReadAhead(const CMCExtIO& io, platform::codecsdk::Mpeg2StreamParser* video,
                           platform::codecsdk::Mpeg2StreamParser* audio)
    : SourceReadAhead(ReaderOf(io, video), ReaderOf(io, audio)) {}
