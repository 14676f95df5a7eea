/*
 * Divides the file's size by the packet size the demuxer reports; a remainder means the last
 * packet is partial.
 */
#include "platform/codecsdk/engine/TsCutEnd.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cstdint>
#include <cstring>

namespace platform::codecsdk {

bool EndsInsideTransportPacket(AVFormatContext& format) {
  if (std::strcmp(format.iformat->name, "mpegts") != 0 || !format.pb) return false;
  std::int64_t packetSize = 0;
  if (av_opt_get_int(&format, "ts_packetsize", AV_OPT_SEARCH_CHILDREN, &packetSize) < 0 || packetSize <= 0)
    return false;
  const std::int64_t size = avio_size(format.pb);
  // With 188-byte packets, 1000 bytes leave 60 over.
  return size > 0 && size % packetSize != 0;
}

}  // namespace platform::codecsdk
