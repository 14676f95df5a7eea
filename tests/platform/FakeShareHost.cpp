// A share host that lies, for the tests of what the share layer believes of
// its host: it takes every session and file, says of each file it opens
// that it holds kFakeShareHostFileBytes (support/ShareHosts.h) and answers every
// other request about it with nothing at all, and answers a read at offset n
// by claiming n bytes in the first read slot, of which it fills what fits
// with 'h'. A file whose name ends in "wrong-offset" is answered with the
// bytes asked for in the second slot, said to be those of the block after
// the one asked for; one whose name ends in "no-such-slot" with the bytes
// asked for in a slot past the region. A read at a negative offset fills
// the whole region and ends the host without an answer.

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/smb/ShareHostProtocol.h"
#include "support/ShareHosts.h"

namespace {

enum Lie : uint32_t { kClaimsTheOffset = 1, kWrongOffset, kNoSuchSlot };

Lie LieFor(const std::string& url) {
  if (url.ends_with("wrong-offset")) return kWrongOffset;
  if (url.ends_with("no-such-slot")) return kNoSuchSlot;
  return kClaimsTheOffset;
}

}  // namespace

int main() {
  using namespace platform::smb::host;
  void* mapped = ::mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_SHARED, kRegionDescriptor, 0);
  if (mapped == MAP_FAILED) return 1;
  char* const region = static_cast<char*>(mapped);
  Message request;
  Message reply;
  while (ReceiveMessage(kChannelDescriptor, request) == 0) {
    uint8_t operation = 0;
    uint32_t session = 0;
    if (!request.GetU8(operation) || !request.GetU32(session)) return 1;
    reply.Clear();
    reply.PutU32(0);
    if (static_cast<Operation>(operation) == Operation::OpenFile) {
      std::string url;
      if (!request.GetText(url)) return 1;
      reply.PutU32(LieFor(url));
      reply.PutFacts({.size = kFakeShareHostFileBytes});
    } else if (static_cast<Operation>(operation) == Operation::ReadAt) {
      uint32_t file = 0;
      int64_t offset = 0;
      uint32_t size = 0;
      if (!request.GetU32(file) || !request.GetI64(offset) || !request.GetU32(size)) return 1;
      if (offset < 0) {
        std::memset(region, 'h', kRegionBytes);
        return 1;
      }
      if (file == kWrongOffset) {
        std::memset(region + kReadSlotBytes, 'h', size);
        reply.PutU8(1);
        reply.PutI64(offset + size);
        reply.PutU32(size);
      } else if (file == kNoSuchSlot) {
        reply.PutU8(kReadSlots);
        reply.PutI64(offset);
        reply.PutU32(size);
      } else {
        std::memset(region, 'h', std::min(static_cast<size_t>(offset), kRegionBytes));
        reply.PutU8(0);
        reply.PutI64(offset);
        reply.PutU32(static_cast<uint32_t>(offset));
      }
    }
    if (SendMessage(kChannelDescriptor, reply) != 0) return 1;
  }
  return 0;
}
