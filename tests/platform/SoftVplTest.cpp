/*
 * Drives the software oneVPL encoder through the same session and encode calls an application
 * makes, and judges what comes out. Encode runs a whole encoding, from InitEx through Query, Init
 * and the frame loop to the final drain, and collects bytes and timestamps for the checks. The
 * other tests cover injected faults, refused parameters and the list of implementations. Faults
 * and the emulated GPU switch live outside the session, so they must be set before it is opened.
 */
#include "platform/hw/SoftVpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/hw/SystemFrameAllocator.h"
#include "platform/hw/VplImplementations.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::hw::SoftVplFunctions;
using platform::hw::VplEncode;
using platform::hw::VplSession;

// Gives a valid 64x48 progressive request at 25 pictures a second, from which the tests change
// single fields to make it unacceptable.
mfxVideoParam Parameters(mfxU32 codec, mfxU32 fourCC, mfxU16 chroma) {
  mfxVideoParam parameters{};
  parameters.IOPattern = MFX_IOPATTERN_IN_SYSTEM_MEMORY;
  parameters.AsyncDepth = 4;
  parameters.mfx.CodecId = codec;
  parameters.mfx.GopPicSize = 6;
  // A distance of 3 between reference pictures leaves room for two B pictures, which is what makes
  // the encoder reorder its output. JPEG codes each picture by itself and gets 0.
  parameters.mfx.GopRefDist = codec == MFX_CODEC_JPEG ? 0 : 3;
  parameters.mfx.RateControlMethod = MFX_RATECONTROL_CQP;
  parameters.mfx.QPI = parameters.mfx.QPP = parameters.mfx.QPB = 20;
  parameters.mfx.Quality = 80;
  mfxFrameInfo& info = parameters.mfx.FrameInfo;
  info.FourCC = fourCC;
  info.ChromaFormat = chroma;
  // Both sizes are multiples of 16, so the aligned size and the crop below can be equal.
  info.Width = 64;
  info.Height = 48;
  info.CropW = 64;
  info.CropH = 48;
  info.FrameRateExtN = 25;
  info.FrameRateExtD = 1;
  info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
  return parameters;
}

// The three lists grow together, one entry for each synchronised bitstream in coded order, so one
// index names the same picture in all of them. The bytes are simply joined into one elementary
// stream.
struct Output {
  std::vector<mfxU8> bytes;
  std::vector<mfxU64> times;
  std::vector<mfxI64> decodeTimes;
  std::vector<mfxU16> frameTypes;
};

// Encodes ten pictures with the rules a oneVPL caller keeps: one bitstream
// per encode call, synchronised before it is read.
Output Encode(mfxVideoParam parameters) {
  Output output;
  VplSession session;
  mfxInitParam init{};
  init.Implementation = MFX_IMPL_SOFTWARE;
  EXPECT_EQ(session.InitEx(init), MFX_ERR_NONE);
  VplEncode encoder(session);
  // Query gets the same structure as input and output, so the later calls work with the parameters
  // as Query left them.
  EXPECT_EQ(encoder.Query(&parameters, &parameters), MFX_ERR_NONE);
  mfxFrameAllocRequest request{};
  EXPECT_EQ(encoder.QueryIOSurf(&parameters, &request), MFX_ERR_NONE);
  EXPECT_GE(request.NumFrameSuggested, parameters.AsyncDepth);
  EXPECT_EQ(encoder.Init(&parameters), MFX_ERR_NONE);
  platform::hw::SystemFrameAllocator allocator;
  allocator.Init();
  mfxFrameAllocResponse response{};
  EXPECT_EQ(allocator.Alloc(&request, &response), MFX_ERR_NONE);
  mfxFrameSurface1 surface{};
  surface.Info = parameters.mfx.FrameInfo;
  // Lock fills in the plane pointers and the pitch that the drawing loop uses. All ten pictures
  // are drawn into this one surface.
  EXPECT_EQ(allocator.Lock(response.mids[0], &surface.Data), MFX_ERR_NONE);
  // Each call writes to this same storage, so the coded bytes have to be copied to the output
  // before the next call.
  std::vector<mfxU8> storage(1 << 20);
  // Rounds 0 to 9 each submit a picture. Round 10 passes a null surface, which asks the encoder
  // for the pictures it still holds.
  for (int i = 0; i <= 10; ++i) {
    for (;;) {
      if (i < 10) {
        // The loop covers the pitch instead of the width, because a packed YUY2 row has two bytes
        // per pixel. Adding i * 5 makes each picture differ from the last, and the cast wraps, so
        // x = 100 in the first row of picture 0 gives 300, stored as 44.
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < surface.Data.PitchLow; ++x)
            surface.Data.Y[y * surface.Data.PitchLow + x] = mfxU8(x * 3 + y + i * 5);
        // oneVPL counts time in 90 kHz units, so 3600 is one picture at 25 a second. The offset of
        // 1000 shows whether the caller's own times are passed through; picture 9 gets 33400.
        surface.Data.TimeStamp = 3600u * static_cast<mfxU64>(i) + 1000;
      }
      mfxBitstream bitstream{};
      bitstream.Data = storage.data();
      bitstream.MaxLength = static_cast<mfxU32>(storage.size());
      mfxSyncPoint point = nullptr;
      const mfxStatus status = encoder.EncodeFrameAsync(nullptr, i < 10 ? &surface : nullptr, &bitstream, &point);
      // With a surface this means the picture was kept for reordering and no output is due yet.
      // While draining it means nothing is left, and it is the normal way out of the last round.
      if (status == MFX_ERR_MORE_DATA) break;
      EXPECT_EQ(status, MFX_ERR_NONE);
      if (status != MFX_ERR_NONE) return output;
      EXPECT_EQ(bitstream.DataLength, 0u) << "held until synchronised";
      EXPECT_EQ(session.SyncOperation(point, 1000), MFX_ERR_NONE);
      // A sync point is good for one wait, so a second one on the same point must be refused.
      EXPECT_EQ(session.SyncOperation(point, 1000), MFX_ERR_INVALID_HANDLE);
      output.bytes.insert(output.bytes.end(), bitstream.Data, bitstream.Data + bitstream.DataLength);
      output.times.push_back(bitstream.TimeStamp);
      output.decodeTimes.push_back(bitstream.DecodeTimeStamp);
      output.frameTypes.push_back(bitstream.FrameType);
      // A submitted picture yields at most one bitstream, so the next picture follows. The drain
      // round stays in the loop until the encoder runs empty.
      if (i < 10) break;
    }
  }
  allocator.Free(&response);
  return output;
}

TEST(SoftVpl, EncodesH264Mpeg2AndMotionJpegWithTimesThroughReordering) {
  const struct {
    mfxU32 codec;
    mfxU32 fourCC;
    mfxU16 chroma;
    const char* name;
    bool reorders;
  } cases[] = {{MFX_CODEC_AVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, "h264", true},
               {MFX_CODEC_MPEG2, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, "mpeg2video", true},
               {MFX_CODEC_JPEG, MFX_FOURCC_YUY2, MFX_CHROMAFORMAT_YUV422, "mjpeg", false}};
  for (const auto& c : cases) {
    const Output output = Encode(Parameters(c.codec, c.fourCC, c.chroma));
    ASSERT_EQ(output.times.size(), 10u) << c.name;
    // The set sorts the times and drops duplicates. Smallest 1000, largest 33400 and ten entries
    // together show that no picture was lost, repeated or given a wrong time.
    std::set<mfxU64> times(output.times.begin(), output.times.end());
    EXPECT_EQ(*times.begin(), 1000u) << c.name;
    EXPECT_EQ(*times.rbegin(), 1000u + 9 * 3600u) << c.name;
    EXPECT_EQ(times.size(), 10u) << c.name;
    // Coded order differs from display order only when B pictures are used, so unsorted times
    // prove that reordering took place.
    EXPECT_EQ(!std::is_sorted(output.times.begin(), output.times.end()), c.reorders) << c.name;
    for (std::size_t i = 0; i < output.times.size(); ++i) {
      // A picture must be decoded no later than it is shown, and decode times must rise strictly
      // even where display times jump back. They are signed because the shift for reordering may
      // take the first ones below zero.
      EXPECT_LE(output.decodeTimes[i], static_cast<mfxI64>(output.times[i])) << c.name << i;
      if (i > 0) {
        EXPECT_GT(output.decodeTimes[i], output.decodeTimes[i - 1]) << c.name << i;
      }
    }
    EXPECT_TRUE(output.frameTypes[0] & MFX_FRAMETYPE_I) << c.name;
    EXPECT_EQ((output.frameTypes[0] & MFX_FRAMETYPE_IDR) != 0, c.codec == MFX_CODEC_AVC) << c.name;

    TemporaryFolder folder;
    const auto path = folder.File("stream.bin");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(output.bytes.data()), static_cast<std::streamsize>(output.bytes.size()));
    // An independent decoder confirms the stream. Raw elementary streams have no container, so the
    // format is named, and -count_frames makes ffprobe decode to count the pictures.
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-f",
                                            c.codec == MFX_CODEC_JPEG  ? "mjpeg"
                                            : c.codec == MFX_CODEC_AVC ? "h264"
                                                                       : "mpegvideo",
                                            "-count_frames", "-show_entries", "stream=codec_name,nb_read_frames", "-of",
                                            "csv=p=0", path.string()});
    // Searching backwards from position 0 is a prefix test, so the output must begin with, for
    // example, "h264,10".
    EXPECT_EQ(probe.output.rfind(std::string(c.name) + ",10", 0), 0u) << probe.output << probe.errors;
  }
}

// The soft implementation the product serves shows no fault; a test's
// faults reach the soft sessions only while the emulated GPU is switched on.
TEST(SoftVpl, FaultsReachOnlyTheSessionsTheEmulatedGpuServes) {
  const struct {
    const char* emulatedGpu;
    mfxStatus videoParam;
  } cases[] = {{"0", MFX_ERR_NONE}, {"1", MFX_ERR_DEVICE_FAILED}};
  // The fault stays set for both rows and only the environment variable differs, so a different
  // answer can come only from the switch. It is cleared at the end because the setting outlives
  // the sessions.
  platform::hw::SetSoftVplFaults({.failGetVideoParam = true});
  for (const auto& c : cases) {
    ScopedEnvironment environment;
    environment.Set(platform::hw::kEmulatedGpuVariable, c.emulatedGpu);
    VplSession session;
    mfxInitParam init{};
    init.Implementation = MFX_IMPL_SOFTWARE;
    ASSERT_EQ(session.InitEx(init), MFX_ERR_NONE) << c.emulatedGpu;
    VplEncode encoder(session);
    mfxVideoParam parameters = Parameters(MFX_CODEC_AVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420);
    ASSERT_EQ(encoder.Init(&parameters), MFX_ERR_NONE) << c.emulatedGpu;
    mfxVideoParam answered{};
    EXPECT_EQ(encoder.GetVideoParam(&answered), c.videoParam) << c.emulatedGpu;
  }
  platform::hw::SetSoftVplFaults({});
}

TEST(SoftVpl, RefusesWhatItCannotDoAndNeverClaimsHardware) {
  // The function table is passed explicitly, which ties this session to the soft implementation.
  // The refused hardware request must leave the session fit for a second InitEx.
  VplSession session(SoftVplFunctions());
  mfxInitParam init{};
  init.Implementation = MFX_IMPL_HARDWARE;
  EXPECT_EQ(session.InitEx(init), MFX_ERR_UNSUPPORTED);
  init.Implementation = MFX_IMPL_SOFTWARE;
  ASSERT_EQ(session.InitEx(init), MFX_ERR_NONE);
  mfxVersion version{};
  EXPECT_EQ(session.QueryVersion(&version), MFX_ERR_NONE);
  EXPECT_EQ(version.Major, 2);
  VplEncode encoder(session);
  const struct {
    mfxU32 codec;
    mfxU32 fourCC;
    mfxU16 chroma;
    mfxU16 picStruct;
    // Goes into CropW while Width stays 64, so the last row checks that the visible width is
    // judged, not just the aligned one.
    mfxU16 width;
  } refused[] = {
      {MFX_CODEC_HEVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, MFX_PICSTRUCT_FIELD_TFF, 64},
      {MFX_CODEC_HEVC, MFX_FOURCC_P010, MFX_CHROMAFORMAT_YUV422, MFX_PICSTRUCT_PROGRESSIVE, 64},
      {MFX_CODEC_VP9, MFX_FOURCC_Y210, MFX_CHROMAFORMAT_YUV422, MFX_PICSTRUCT_PROGRESSIVE, 64},
      {MFX_CODEC_AV1, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, MFX_PICSTRUCT_FIELD_BFF, 64},
      {MFX_CODEC_VP8, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, MFX_PICSTRUCT_PROGRESSIVE, 64},
      {MFX_CODEC_AVC, MFX_FOURCC_P010, MFX_CHROMAFORMAT_YUV420, MFX_PICSTRUCT_PROGRESSIVE, 64},
      {MFX_CODEC_AVC, MFX_FOURCC_Y210, MFX_CHROMAFORMAT_YUV422, MFX_PICSTRUCT_PROGRESSIVE, 64},
      {MFX_CODEC_JPEG, MFX_FOURCC_YUY2, MFX_CHROMAFORMAT_YUV422, MFX_PICSTRUCT_FIELD_TFF, 64},
      {MFX_CODEC_AVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420, MFX_PICSTRUCT_PROGRESSIVE, 8},
  };
  for (const auto& r : refused) {
    mfxVideoParam parameters = Parameters(r.codec, r.fourCC, r.chroma);
    parameters.mfx.FrameInfo.PicStruct = r.picStruct;
    parameters.mfx.FrameInfo.CropW = r.width;
    EXPECT_EQ(encoder.Query(&parameters, &parameters), MFX_ERR_UNSUPPORTED) << std::hex << r.codec;
    // Init has to refuse by itself and not rely on the caller having heeded Query. After all these
    // refusals the same encoder must still accept a valid Init below.
    EXPECT_EQ(encoder.Init(&parameters), MFX_ERR_UNSUPPORTED) << std::hex << r.codec;
  }
  // Interlace is taken where the codec has it.
  mfxVideoParam interlaced = Parameters(MFX_CODEC_AVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420);
  interlaced.mfx.FrameInfo.PicStruct = MFX_PICSTRUCT_FIELD_TFF;
  EXPECT_EQ(encoder.Query(&interlaced, &interlaced), MFX_ERR_NONE);

  // A bitstream with less room than the encoder's buffer size is refused.
  mfxVideoParam parameters = Parameters(MFX_CODEC_AVC, MFX_FOURCC_NV12, MFX_CHROMAFORMAT_YUV420);
  ASSERT_EQ(encoder.Init(&parameters), MFX_ERR_NONE);
  mfxVideoParam current{};
  ASSERT_EQ(encoder.GetVideoParam(&current), MFX_ERR_NONE);
  // BufferSizeInKB counts units of 1000 bytes, so a value of 100 would give 99999 bytes here, one
  // short of enough.
  std::vector<mfxU8> storage(current.mfx.BufferSizeInKB * 1000u - 1);
  mfxBitstream bitstream{};
  bitstream.Data = storage.data();
  bitstream.MaxLength = static_cast<mfxU32>(storage.size());
  mfxSyncPoint point = nullptr;
  // The surface is null and nothing is buffered, which would otherwise end in MFX_ERR_MORE_DATA.
  // The room in the bitstream must therefore be checked first.
  EXPECT_EQ(encoder.EncodeFrameAsync(nullptr, nullptr, &bitstream, &point), MFX_ERR_NOT_ENOUGH_BUFFER);
  // The table has an entry for decoding, but it must answer with a refusal instead of starting a
  // decoder.
  EXPECT_EQ(session.Functions().DecodeInit(session, &parameters), MFX_ERR_UNSUPPORTED);
}

TEST(SoftVpl, TheImplementationListEndsWithTheSoftImplementation) {
  platform::hw::VplImplementations implementations;
  ASSERT_TRUE(implementations.Loaded());
  const mfxImplDescription* last = nullptr;
  for (mfxU32 index = 0;; ++index) {
    const mfxImplDescription* description = nullptr;
    if (implementations.Enumerate(index, &description) != MFX_ERR_NONE) break;
    // Each description is released once a later one replaces it, so just the last is still held
    // when the loop ends, ready for the checks.
    if (last) implementations.Release(last);
    last = description;
  }
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Impl, MFX_IMPL_TYPE_SOFTWARE);
  EXPECT_EQ(last->ApiVersion.Major, 2);
  std::set<mfxU32> codecs;
  for (mfxU16 i = 0; i < last->Enc.NumCodecs; ++i) codecs.insert(last->Enc.Codecs[i].CodecID);
  // The comparison is exact, so adding or dropping a codec needs a change here. VP8 is absent, in
  // line with its refusal by Query and Init.
  EXPECT_EQ(codecs, (std::set<mfxU32>{MFX_CODEC_AVC, MFX_CODEC_MPEG2, MFX_CODEC_JPEG, MFX_CODEC_HEVC, MFX_CODEC_VP9,
                                      MFX_CODEC_AV1}));
  implementations.Release(last);
}

}  // namespace
