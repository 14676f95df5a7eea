/*
 * Stands between a reader and another ExternalIo and passes every call on, except that Read can
 * refuse once too many bytes were taken since the last packet.
 */
#include "platform/codecsdk/engine/ImportReadBound.h"

namespace platform::codecsdk {
namespace {

ImportReadBound& Self(void* context) { return *static_cast<ImportReadBound*>(context); }

}  // namespace

// The io_ record carries this object's address as its context, so the object must stay in place
// while anyone reads through it.
ImportReadBound::ImportReadBound(const ExternalIo& source, std::uint64_t bound)
    : source_(source), bound_(bound), io_{&Open, &OpenW, &Seek, &Read, &Close, source.fileSize, this} {}

HRESULT ImportReadBound::Open(void* context, const char* path, void** handle) {
  const ExternalIo& source = Self(context).source_;
  return source.open(source.context, path, handle);
}

HRESULT ImportReadBound::OpenW(void* context, const wchar_t* path, void** handle) {
  const ExternalIo& source = Self(context).source_;
  return source.openW(source.context, path, handle);
}

std::uint32_t ImportReadBound::Seek(void* context, void* handle, std::uint64_t position) {
  const ExternalIo& source = Self(context).source_;
  return source.seek(source.context, handle, position);
}

std::uint32_t ImportReadBound::Read(void* context, void* handle, std::uint8_t* buffer, std::uint32_t count) {
  ImportReadBound& self = Self(context);
  // The requested count decides, not what would be delivered: with a bound of 1000 and 900 read,
  // asking for 200 is refused whole, asking for 100 passes. While overran_ is set every read gives
  // 0 bytes.
  if (self.overran_ || (self.armed_ && self.sincePacket_ + count > self.bound_)) {
    self.overran_ = true;
    return 0;
  }
  const std::uint32_t read = self.source_.read(self.source_.context, handle, buffer, count);
  // Counts the bytes delivered, also while the bound is not armed.
  self.sincePacket_ += read;
  return read;
}

void ImportReadBound::Close(void* context, void** handle) {
  const ExternalIo& source = Self(context).source_;
  source.close(source.context, handle);
}

}  // namespace platform::codecsdk
