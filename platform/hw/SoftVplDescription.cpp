// What the soft implementation lists of itself when the encoders enumerate
// the oneVPL implementations: software, API 2.x, and per encoder its
// profiles with the picture sizes and input formats it takes.

#include <cstring>
#include <iterator>

#include "platform/hw/SoftVpl.h"

namespace platform::hw {

namespace {

using Encoder = mfxEncoderDescription::encoder;
using Profile = Encoder::encprofile;
using Memory = Profile::encmemdesc;

// The oneVPL description structures hold bare pointers to non-const data, so the tables here are
// non-const statics. The description handed out points into them: they must outlive every reader
// and stay unchanged.
mfxU32 nv12[] = {MFX_FOURCC_NV12};
mfxU32 yuy2[] = {MFX_FOURCC_YUY2};
mfxU32 p010[] = {MFX_FOURCC_P010};
mfxU32 y210[] = {MFX_FOURCC_Y210};
mfxU32 nv12AndP010[] = {MFX_FOURCC_NV12, MFX_FOURCC_P010};

// Each size range is minimum, maximum, step: {16, 4096, 2} takes 16, 18 and so on up to 4096. The
// number before the format array is its length and must be kept in step by hand.
Memory avcMemory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 2}, {}, 1, nv12}};
Memory mpeg2Memory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 2}, {}, 1, nv12}};
// The height step is 1 because 4:2:2 halves chroma only across the width: 17 rows are possible, 17
// columns are not. The same holds for Y210 below.
Memory jpegMemory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 1}, {}, 1, yuy2}};
Memory nv12Memory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 2}, {}, 1, nv12}};
Memory p010Memory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 2}, {}, 1, p010}};
Memory y210Memory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {16, 4096, 2}, {16, 4096, 1}, {}, 1, y210}};
// One profile covers both bit depths here, so a single entry lists two formats, where HEVC and VP9
// split them between profiles.
Memory av1Memory[] = {{MFX_RESOURCE_SYSTEM_SURFACE, {64, 4096, 2}, {64, 4096, 2}, {}, 2, nv12AndP010}};

Profile avcProfiles[] = {{MFX_PROFILE_AVC_BASELINE, {}, 1, avcMemory},
                         {MFX_PROFILE_AVC_MAIN, {}, 1, avcMemory},
                         {MFX_PROFILE_AVC_HIGH, {}, 1, avcMemory}};
Profile mpeg2Profiles[] = {{MFX_PROFILE_MPEG2_MAIN, {}, 1, mpeg2Memory}};
Profile jpegProfiles[] = {{MFX_PROFILE_JPEG_BASELINE, {}, 1, jpegMemory}};
Profile hevcProfiles[] = {{MFX_PROFILE_HEVC_MAIN, {}, 1, nv12Memory},
                          {MFX_PROFILE_HEVC_MAIN10, {}, 1, p010Memory},
                          {MFX_PROFILE_HEVC_REXT, {}, 1, y210Memory}};
Profile vp9Profiles[] = {{MFX_PROFILE_VP9_0, {}, 1, nv12Memory}, {MFX_PROFILE_VP9_2, {}, 1, p010Memory}};
Profile av1Profiles[] = {{MFX_PROFILE_AV1_MAIN, {}, 1, av1Memory}};

// The third value tells whether bidirectional prediction is offered; it is 0 for JPEG, which codes
// each picture alone. The number before each profile array must equal its length, such as 3 for
// avcProfiles.
Encoder encoders[] = {{MFX_CODEC_AVC, MFX_LEVEL_AVC_52, 1, {}, 3, avcProfiles},
                      {MFX_CODEC_MPEG2, MFX_LEVEL_MPEG2_HIGH, 1, {}, 1, mpeg2Profiles},
                      {MFX_CODEC_JPEG, 0, 0, {}, 1, jpegProfiles},
                      {MFX_CODEC_HEVC, MFX_LEVEL_HEVC_51, 1, {}, 3, hevcProfiles},
                      {MFX_CODEC_VP9, 0, 1, {}, 2, vp9Profiles},
                      {MFX_CODEC_AV1, MFX_LEVEL_AV1_51, 1, {}, 1, av1Profiles}};

mfxImplDescription Describe() {
  mfxImplDescription description{};
  description.Version.Version = MFX_IMPLDESCRIPTION_VERSION;
  description.Impl = MFX_IMPL_TYPE_SOFTWARE;
  description.AccelerationMode = MFX_ACCEL_MODE_NA;
  description.ApiVersion.Major = 2;
  description.ApiVersion.Minor = 8;
  // Copying at most one byte less than the field leaves the last byte at the zero set by the
  // initialisation above, so the name stays terminated.
  std::strncpy(description.ImplName, "soft implementation", sizeof(description.ImplName) - 1);
  std::strncpy(description.License, "LGPL", sizeof(description.License) - 1);
  description.Enc.Version.Version = MFX_ENCODERDESCRIPTION_VERSION;
  description.Enc.NumCodecs = static_cast<mfxU16>(std::size(encoders));
  description.Enc.Codecs = encoders;
  return description;
}

}  // namespace

// Built on the first call and kept, so each call returns the same address.
// VplImplementations::Release relies on that to recognise this description, and QueryVersion of
// the soft sessions answers its ApiVersion.
const mfxImplDescription& SoftVplDescription() {
  static const mfxImplDescription description = Describe();
  return description;
}

}  // namespace platform::hw
