/*
 * Forwards each call to the Mpeg2StreamReader that the parser owns, which keeps the reader's
 * definition out of the header. Open wraps a reader only after it has opened, so the other methods
 * use reader_ without testing it.
 */
#include "platform/codecsdk/Mpeg2StreamParser.h"

#include <new>

#include "platform/codecsdk/engine/Mpeg2StreamReader.h"

namespace platform::codecsdk {

Mpeg2StreamParser::Mpeg2StreamParser(std::unique_ptr<Mpeg2StreamReader> reader) : reader_(std::move(reader)) {}

// Defined here because the header only declares Mpeg2StreamReader, and unique_ptr needs the
// complete type to delete it.
Mpeg2StreamParser::~Mpeg2StreamParser() = default;

HRESULT Mpeg2StreamParser::Open(const ExternalIo& io, const wchar_t* path, int keep,
                                std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                std::unique_ptr<Mpeg2StreamParser>& out) {
  std::unique_ptr<Mpeg2StreamReader> reader;
  const HRESULT hr =
      Mpeg2StreamReader::Open(io, path, keep, std::move(index), hdmvHeader, interrupt, readFailure, reader);
  // A failed open leaves out as the caller passed it.
  if (FAILED(hr)) return hr;
  // If this allocation fails, the reader has not been moved from and is released on return, while
  // out becomes null.
  out.reset(new (std::nothrow) Mpeg2StreamParser(std::move(reader)));
  return out ? hr : E_OUTOFMEMORY;
}

HRESULT Mpeg2StreamParser::ReadSample(Mpeg2Sample& sample) { return reader_->ReadSample(sample); }

HRESULT Mpeg2StreamParser::Seek(std::int64_t target, bool video, std::int64_t* reference) {
  return reader_->Seek(target, video, reference);
}

HRESULT Mpeg2StreamParser::KeyTime(std::int64_t target, std::int64_t* reference) const {
  return reader_->KeyTime(target, reference);
}

HRESULT Mpeg2StreamParser::ShownTime(std::int64_t target, std::int64_t* shown) const {
  return reader_->ShownTime(target, shown);
}

HRESULT Mpeg2StreamParser::CountShown(std::int64_t from, std::int64_t to, std::int64_t* count) const {
  return reader_->CountShown(from, to, count);
}

void Mpeg2StreamParser::Sleep() { reader_->Sleep(); }

void* Mpeg2StreamParser::ReadHandle() const { return reader_->ReadHandle(); }

// The link is made between the two readers, not between the parser objects.
HRESULT Mpeg2StreamParser::Follow(Mpeg2StreamParser& leader) { return reader_->Follow(*leader.reader_); }

}  // namespace platform::codecsdk
