// The settings records cross from the encode exporter into the engine, its
// back ends and the remux engine, each built apart, and every receiver
// copies the whole record: a field that moves or a size that changes is read
// as another setting although every side still compiles.

#include <gtest/gtest.h>

#include <cstddef>

#include "TeskEncodeParam.h"

namespace {

// One row of either kind of table. In the offset tables offset is a field's position in its
// record; the size table puts sizeof there instead, so the same comparison serves both.
struct FieldCase {
  const char* field;
  std::size_t offset;
  // Written out as a number and never derived from the record, since a derived value would move
  // along with the layout it has to pin.
  std::size_t expected;
};

// FIELD(TeskAvcEncodeParam, GopNum, 40) becomes {"TeskAvcEncodeParam::GopNum",
// offsetof(TeskAvcEncodeParam, GopNum), 40}. A renamed or removed field stops the build, while a
// moved one fails at run time under its full name.
#define FIELD(Record, Field, expected) \
  { #Record "::" #Field, offsetof(Record, Field), expected }

TEST(EncodeParamLayout, EveryRecordHasItsFixedSize) {
  // A record must keep its total when it gains a field, so the room has to come out of its tail.
  // In TeskAvcEncodeParam Reserved starts at 80 and 240 bytes remain to 320; one more 4-byte field
  // before it would move it to 84 and leave 236. Two sizes differ from the common 320: MP4 with
  // 328 and WebM with 316.
  const FieldCase sizes[] = {
      {"TeskAvcEncodeParam", sizeof(TeskAvcEncodeParam), 320},
      {"TeskHevcEncodeParam", sizeof(TeskHevcEncodeParam), 320},
      {"TeskM2vEncodeParam", sizeof(TeskM2vEncodeParam), 320},
      {"TeskAv1EncodeParam", sizeof(TeskAv1EncodeParam), 320},
      {"TeskVp9EncodeParam", sizeof(TeskVp9EncodeParam), 320},
      {"TeskMJpegEncodeParam", sizeof(TeskMJpegEncodeParam), 320},
      {"TeskVfwEncodeParam", sizeof(TeskVfwEncodeParam), 320},
      {"TeskStillEncodeParam", sizeof(TeskStillEncodeParam), 320},
      {"TeskAacEncodeParam", sizeof(TeskAacEncodeParam), 320},
      {"TeskMpaEncodeParam", sizeof(TeskMpaEncodeParam), 320},
      {"TeskOpusEncodeParam", sizeof(TeskOpusEncodeParam), 320},
      {"TeskMp4ContainerParam", sizeof(TeskMp4ContainerParam), 328},
      {"TeskMptsContainerParam", sizeof(TeskMptsContainerParam), 320},
      {"TeskM2psContainerParam", sizeof(TeskM2psContainerParam), 320},
      {"TeskWebmContainerParam", sizeof(TeskWebmContainerParam), 316},
      {"TeskWmvContainerParam", sizeof(TeskWmvContainerParam), 320},
      {"TeskWaveContainerParam", sizeof(TeskWaveContainerParam), 320},
      {"TeskStillContainerParam", sizeof(TeskStillContainerParam), 320},
  };
  // EXPECT and not ASSERT, so one run lists every record whose size is off.
  for (const FieldCase& c : sizes) EXPECT_EQ(c.offset, c.expected) << c.field;
}

TEST(EncodeParamLayout, VideoFieldsKeepTheirOrder) {
  // Fields step by 4 bytes, so each offset is four times the field's position. Without bUseCavlc
  // the HEVC fields from GopNum on sit 4 lower than in AVC: ConstantQP is at 64 and not 68. The
  // colour block from bConvertVideoRange to MatrixCoefficients spans 20 bytes in all five records
  // (AVC 44 to 64, VfW 4 to 24), so its two ends are enough where the middle isn't listed. MPEG-2,
  // AV1 and VP9 have no rows here; only their size is pinned.
  const FieldCase fields[] = {
      FIELD(TeskAvcEncodeParam, RateControlMode, 0),
      FIELD(TeskAvcEncodeParam, Bitrate, 4),
      FIELD(TeskAvcEncodeParam, MaxBitrate, 8),
      FIELD(TeskAvcEncodeParam, Profile, 12),
      FIELD(TeskAvcEncodeParam, Level, 16),
      FIELD(TeskAvcEncodeParam, bUseD3dAllocator, 20),
      FIELD(TeskAvcEncodeParam, EncodeDevice, 24),
      FIELD(TeskAvcEncodeParam, UsedEncodeDevice, 28),
      FIELD(TeskAvcEncodeParam, EncodeQuality, 32),
      FIELD(TeskAvcEncodeParam, bUseCavlc, 36),
      FIELD(TeskAvcEncodeParam, GopNum, 40),
      FIELD(TeskAvcEncodeParam, bConvertVideoRange, 44),
      FIELD(TeskAvcEncodeParam, VideoRangeFull, 48),
      FIELD(TeskAvcEncodeParam, bConvertColorDescription, 52),
      FIELD(TeskAvcEncodeParam, ColorPrimaries, 56),
      FIELD(TeskAvcEncodeParam, TransferCharacteristics, 60),
      FIELD(TeskAvcEncodeParam, MatrixCoefficients, 64),
      FIELD(TeskAvcEncodeParam, ConstantQP, 68),
      FIELD(TeskAvcEncodeParam, BitDepth, 72),
      FIELD(TeskAvcEncodeParam, SliceNum, 76),
      FIELD(TeskAvcEncodeParam, Reserved, 80),
      // The other video codecs lack bUseCavlc: GopNum follows EncodeQuality.
      FIELD(TeskHevcEncodeParam, EncodeQuality, 32),
      FIELD(TeskHevcEncodeParam, GopNum, 36),
      FIELD(TeskHevcEncodeParam, bConvertVideoRange, 40),
      FIELD(TeskHevcEncodeParam, MatrixCoefficients, 60),
      FIELD(TeskHevcEncodeParam, ConstantQP, 64),
      FIELD(TeskHevcEncodeParam, BitDepth, 68),
      FIELD(TeskHevcEncodeParam, SliceNum, 72),
      FIELD(TeskHevcEncodeParam, Reserved, 76),
      FIELD(TeskMJpegEncodeParam, bUseD3dAllocator, 0),
      FIELD(TeskMJpegEncodeParam, EncodeDevice, 4),
      FIELD(TeskMJpegEncodeParam, UsedEncodeDevice, 8),
      FIELD(TeskMJpegEncodeParam, EncodeQuality, 12),
      FIELD(TeskMJpegEncodeParam, bConvertVideoRange, 16),
      FIELD(TeskMJpegEncodeParam, MatrixCoefficients, 36),
      FIELD(TeskVfwEncodeParam, Codec, 0),
      FIELD(TeskVfwEncodeParam, bConvertVideoRange, 4),
      FIELD(TeskVfwEncodeParam, MatrixCoefficients, 24),
      FIELD(TeskStillEncodeParam, StillCodec, 0),
      FIELD(TeskStillEncodeParam, JpegQuality, 4),
      FIELD(TeskStillEncodeParam, JpegSubSampling, 8),
      FIELD(TeskStillEncodeParam, PngUseAlpha, 12),
      FIELD(TeskStillEncodeParam, PngBitDepthPerColor, 16),
      FIELD(TeskStillEncodeParam, bConvertVideoRange, 20),
      FIELD(TeskStillEncodeParam, MatrixCoefficients, 40),
  };
  for (const FieldCase& c : fields) EXPECT_EQ(c.offset, c.expected) << c.field;
}

TEST(EncodeParamLayout, AudioAndContainerFieldsKeepTheirOrder) {
  // FileExt takes 64 bytes, 16 wide characters of 4 bytes each; a 2-byte wchar_t would pull
  // everything behind it 32 bytes forward. In the MP4 record FileSplitDurationSec ends at 84, but
  // the pointer after it needs 8-byte alignment and so sits at 88, with FileReaderType at 96:
  // these numbers hold for 64-bit builds. The place of FileExt differs too: it comes first in the
  // Windows Media, WAVE and still records, and behind other fields in the rest.
  const FieldCase fields[] = {
      FIELD(TeskAacEncodeParam, Bitrate, 0),
      FIELD(TeskAacEncodeParam, Profile, 4),
      FIELD(TeskAacEncodeParam, StereoMode, 8),
      FIELD(TeskAacEncodeParam, NsMode, 12),
      FIELD(TeskMpaEncodeParam, Bitrate, 0),
      FIELD(TeskOpusEncodeParam, Bitrate, 0),
      FIELD(TeskMp4ContainerParam, FileSplitSizeMB, 0),
      FIELD(TeskMp4ContainerParam, FileExt, 4),
      FIELD(TeskMp4ContainerParam, MultiplexerType, 68),
      FIELD(TeskMp4ContainerParam, bUseTimeStamp, 72),
      FIELD(TeskMp4ContainerParam, bFastStartMoov, 76),
      FIELD(TeskMp4ContainerParam, FileSplitDurationSec, 80),
      FIELD(TeskMp4ContainerParam, pWorkFolderPath, 88),
      FIELD(TeskMp4ContainerParam, FileReaderType, 96),
      FIELD(TeskMp4ContainerParam, ExpectedDurationMs, 100),
      FIELD(TeskMp4ContainerParam, Reserved, 104),
      FIELD(TeskMptsContainerParam, bUseVBR, 0),
      FIELD(TeskMptsContainerParam, FileSplitSizeMB, 4),
      FIELD(TeskMptsContainerParam, FileExt, 8),
      FIELD(TeskMptsContainerParam, bForceRemux, 72),
      FIELD(TeskMptsContainerParam, FileSplitDurationSec, 76),
      FIELD(TeskM2psContainerParam, FileSplitSizeMB, 0),
      FIELD(TeskM2psContainerParam, FileExt, 4),
      FIELD(TeskM2psContainerParam, FileSplitDurationSec, 68),
      FIELD(TeskWebmContainerParam, FileSplitSizeMB, 0),
      FIELD(TeskWebmContainerParam, FileExt, 4),
      FIELD(TeskWebmContainerParam, FileSplitDurationSec, 68),
      FIELD(TeskWmvContainerParam, FileExt, 0),
      FIELD(TeskWmvContainerParam, FileSplitSizeMB, 64),
      FIELD(TeskWmvContainerParam, FileSplitDurationSec, 68),
      FIELD(TeskWaveContainerParam, FileExt, 0),
      FIELD(TeskWaveContainerParam, FileSplitSizeMB, 64),
      FIELD(TeskWaveContainerParam, FileSplitDurationSec, 68),
      FIELD(TeskStillContainerParam, FileExt, 0),
  };
  // One inserted field shifts all that follow it, so of several failures in a record the first one
  // listed is nearest to the cause.
  for (const FieldCase& c : fields) EXPECT_EQ(c.offset, c.expected) << c.field;
}

}  // namespace
