#pragma once
// The soft implementation: oneVPL's software implementation
// (MFX_IMPL_SOFTWARE) served over libavcodec, since no oneVPL software
// runtime is packaged here. Its sessions encode H.264 (libx264), MPEG-2
// video (mpeg2video) and Motion JPEG (mjpeg) from NV12 or YUY2 system-memory
// surfaces, HEVC (libx265: Main from NV12, Main 10 from P010, 4:2:2 10-bit
// from Y210), VP9 (libvpx: profile 0 from NV12, 2 from P010) and AV1
// (SVT-AV1, from NV12 or P010), fields only in H.264 and MPEG-2; they decode nothing and never claim hardware. It keeps
// the asynchronous rules of a oneVPL encoder: EncodeFrameAsync copies the surface (so the surface is free again at
// once) and answers MFX_ERR_MORE_DATA while the encoder still gathers pictures, a sync point once a picture is out; the
// picture reaches the bitstream only at SyncOperation, with the surface's TimeStamp carried through reordering, a
// DecodeTimeStamp on the same clock and the FrameType. A bitstream with less
// room than BufferSizeInKB gets MFX_ERR_NOT_ENOUGH_BUFFER. A null surface
// drains. Closing the encoder drops every picture not yet synchronised.
// One thread at a time per session.

#include "platform/hw/Vpl.h"

namespace platform::hw {

// The description the implementation enumeration lists: ApiVersion 2.x,
// software, encoders with their profiles and size ranges.
const mfxImplDescription& SoftVplDescription();

}  // namespace platform::hw
