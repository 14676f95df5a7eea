/*
 * Forwards its calls to an Mp4StreamReader that it owns. The two Open overloads differ in what the
 * reader is opened on, a path through the I/O record or an input already shared; both end in Wrap,
 * which makes a parser only after the reader's open has succeeded, so the other methods use
 * reader_ without a null test.
 */
#include "platform/codecsdk/Mp4StreamParser.h"

#include <new>

#include "platform/codecsdk/engine/Mp4StreamReader.h"

namespace platform::codecsdk {

Mp4StreamParser::Mp4StreamParser(std::unique_ptr<Mp4StreamReader> reader) : reader_(std::move(reader)) {}

Mp4StreamParser::~Mp4StreamParser() = default;

HRESULT Mp4StreamParser::Wrap(HRESULT opened, std::unique_ptr<Mp4StreamReader>& reader,
                              std::unique_ptr<Mp4StreamParser>& out) {
  if (FAILED(opened)) return opened;
  out.reset(new (std::nothrow) Mp4StreamParser(std::move(reader)));
  // Returns opened rather than S_OK, so that another success code would reach the caller.
  return out ? opened : E_OUTOFMEMORY;
}

HRESULT Mp4StreamParser::Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream, AVIOInterruptCB interrupt,
                              ReadFailureCB readFailure, std::unique_ptr<Mp4StreamParser>& out) {
  std::unique_ptr<Mp4StreamReader> reader;
  // Wrap takes reader by reference and reads it in its body, after the inner Open has run, so the
  // order in which the arguments are evaluated does not matter.
  return Wrap(Mp4StreamReader::Open(io, path, stream, interrupt, readFailure, reader), reader, out);
}

HRESULT Mp4StreamParser::Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                              std::unique_ptr<Mp4StreamParser>& out) {
  std::unique_ptr<Mp4StreamReader> reader;
  return Wrap(Mp4StreamReader::Open(std::move(input), stream, reader), reader, out);
}

HRESULT Mp4StreamParser::ReadSample(Mp4Sample& sample) { return reader_->ReadSample(sample); }

HRESULT Mp4StreamParser::Seek(double seconds, Mp4SeekResult& result) { return reader_->Seek(seconds, result); }

void Mp4StreamParser::HandLengthPrefixed() { reader_->HandLengthPrefixed(); }

void* Mp4StreamParser::ReadHandle() const { return reader_->ReadHandle(); }

void Mp4StreamParser::LimitReplay(std::size_t bytes) { reader_->LimitReplay(bytes); }

}  // namespace platform::codecsdk
