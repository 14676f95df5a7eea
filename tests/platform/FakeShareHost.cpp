// A share host that lies, for the tests of what the share layer believes of
// its host: it takes every session and file, and answers a read at offset n
// by claiming n bytes in the shared region, of which it fills what fits
// with 'h'. A read at a negative offset fills the whole region and ends the
// host without an answer.

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/smb/ShareHostProtocol.h"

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
      reply.PutU32(1);
    } else if (static_cast<Operation>(operation) == Operation::ReadAt) {
      uint32_t file = 0;
      int64_t offset = 0;
      if (!request.GetU32(file) || !request.GetI64(offset)) return 1;
      if (offset < 0) {
        std::memset(region, 'h', kRegionBytes);
        return 1;
      }
      std::memset(region, 'h', std::min(static_cast<size_t>(offset), kRegionBytes));
      reply.PutU32(static_cast<uint32_t>(offset));
    }
    if (SendMessage(kChannelDescriptor, reply) != 0) return 1;
  }
  return 0;
}
