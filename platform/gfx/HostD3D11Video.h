#pragma once
// The Direct3D 11 video processing of the host device, on the CPU: a
// processor converts its input texture (NV12, P010, YUY2, B8G8R8A8 or
// R10G10B10A2) by the stream's colour space into a B8G8R8A8 or R10G10B10A2
// output, scaled bilinearly from the source to the destination rectangle
// over the background colour, turned with libyuv. An interlaced stream shows
// the field of the output index: line-doubled (bob) without reference
// pictures, and with them a motion-adaptive blend that keeps both fields
// where the picture matches its nearest reference. Each blit is written to
// the host adapter's journal (HostAdapter.h).

namespace platform::gfx {

// Lets the host Direct3D 11 devices answer ID3D11VideoDevice and their
// immediate contexts ID3D11VideoContext(1) (HostVideoHook.h).
void InstallHostVideo();

}  // namespace platform::gfx
