// Presets cross from the job database server and from the encode exporter's
// preset files into the coding processes, which call their methods by slot
// and read their records by offset: a method or field that moves breaks
// them although every side still compiles.

#include <gtest/gtest.h>

#include <cstddef>

#include "TeskDBEncoderSetting.h"
#include "support/InterfaceLayout.h"

namespace {

// Pins the binary layout of the preset interfaces and of the records they hand out. One test lists
// the methods of each interface in slot order, and the other compares record sizes and field
// offsets with fixed byte counts. The macros build both tables from the real declarations, so a
// renamed method or field stops the build, while a moved one fails at run time. The expected
// numbers are literals on purpose: derived from the types, they would move along with a mistake.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)
// Expands to the three IUnknown methods, which take the first three slots of a COM interface. Each
// list below starts with it, so an interface's own methods begin at slot 3, counted from 0.
#define UNKNOWN(I) SLOT(I, QueryInterface), SLOT(I, AddRef), SLOT(I, Release)

// An interface that has been handed out can't have methods inserted, removed or reordered without
// breaking its callers; the numbered interfaces each carry their additions in a table of their
// own.
TEST(EncoderSettingLayout, EveryMethodSitsInItsSlot) {
  using E = ITeskDBEncoderSetting;
  using E5 = ITeskDBEncoderSetting5;
  // The position within a list is the expectation. For the first interface GetEncoderTable follows
  // the three IUnknown methods at slot 3, and GetContainerParam, the ninth method of its own, is
  // at slot 11. The short names such as "5" label the numbered interfaces.
  ExpectSlotsInOrder({
      {"ITeskDBEncoderSetting",
       {UNKNOWN(E), SLOT(E, GetEncoderTable), SLOT(E, GetName), SLOT(E, GetComment), SLOT(E, GetDisplayPriority),
        SLOT(E, GetVideoEncodeParam), SLOT(E, GetVideoFormat), SLOT(E, GetAudioEncodeParam), SLOT(E, GetAudioFormat),
        SLOT(E, GetContainerParam)}},
      {"2", {UNKNOWN(ITeskDBEncoderSetting2), SLOT(ITeskDBEncoderSetting2, GetAudioLevel)}},
      {"3", {UNKNOWN(ITeskDBEncoderSetting3), SLOT(ITeskDBEncoderSetting3, GetFileDestination)}},
      {"4", {UNKNOWN(ITeskDBEncoderSetting4), SLOT(ITeskDBEncoderSetting4, GetAudioChannelMapping)}},
      {"5",
       {UNKNOWN(E5), SLOT(E5, GetWatermarkCount), SLOT(E5, GetWatermark), SLOT(E5, GetThumbnailCount),
        SLOT(E5, GetThumbnail)}},
      {"6", {UNKNOWN(ITeskDBEncoderSetting6), SLOT(ITeskDBEncoderSetting6, GetAudioFade)}},
      {"7",
       {UNKNOWN(ITeskDBEncoderSetting7), SLOT(ITeskDBEncoderSetting7, IsDestinationFolderRequired),
        SLOT(ITeskDBEncoderSetting7, IsOutputFileProduced)}},
      {"8",
       {UNKNOWN(ITeskDBEncoderSetting8), SLOT(ITeskDBEncoderSetting8, HasPostActions),
        SLOT(ITeskDBEncoderSetting8, GetPostActionEnumerator)}},
      {"9",
       {UNKNOWN(ITeskDBEncoderSetting9), SLOT(ITeskDBEncoderSetting9, GetImageProcessCount),
        SLOT(ITeskDBEncoderSetting9, GetImageProcess)}},
      {"10", {UNKNOWN(ITeskDBEncoderSetting10), SLOT(ITeskDBEncoderSetting10, GetPlaybackSpeedRate)}},
      {"11",
       {UNKNOWN(ITeskDBEncoderSetting11), SLOT(ITeskDBEncoderSetting11, GetImageManipulatorCount),
        SLOT(ITeskDBEncoderSetting11, GetImageManipulator)}},
      {"12",
       {UNKNOWN(ITeskDBEncoderSetting12), SLOT(ITeskDBEncoderSetting12, HasBurnInTimecodes),
        SLOT(ITeskDBEncoderSetting12, GetBurnInTimecodes)}},
      {"13", {UNKNOWN(ITeskDBEncoderSetting13), SLOT(ITeskDBEncoderSetting13, GetAudioLevelControl)}},
      {"14", {UNKNOWN(ITeskDBEncoderSetting14), SLOT(ITeskDBEncoderSetting14, GetFileNameTemplate)}},
      {"ITeskDBEncoderSettingEnumerator",
       {UNKNOWN(ITeskDBEncoderSettingEnumerator), SLOT(ITeskDBEncoderSettingEnumerator, GetCount),
        SLOT(ITeskDBEncoderSettingEnumerator, Get)}},
      {"ITeskDBPostActionSettingEnumerator",
       {UNKNOWN(ITeskDBPostActionSettingEnumerator), SLOT(ITeskDBPostActionSettingEnumerator, GetCount),
        SLOT(ITeskDBPostActionSettingEnumerator, Get)}},
      {"ITeskDBPostActionSetting",
       {UNKNOWN(ITeskDBPostActionSetting), SLOT(ITeskDBPostActionSetting, GetPostActionTable),
        SLOT(ITeskDBPostActionSetting, GetName), SLOT(ITeskDBPostActionSetting, GetComment)}},
      {"ITeskDBPostActionSetting2",
       {UNKNOWN(ITeskDBPostActionSetting2), SLOT(ITeskDBPostActionSetting2, GetActionType)}},
  });
}

// One measured number and the number it must equal, in bytes. Sizes and offsets share this type so
// that a single loop can check both.
struct FieldCase {
  // The text made by the macro, such as "TeskWmvEncodeParam::MatrixCoefficients", printed when the
  // row fails.
  const char* field;
  // Holds sizeof for the rows made by SIZE and offsetof for those made by FIELD.
  std::size_t offset;
  std::size_t expected;
};

// The record and field names are turned into text and also used in offsetof, so the label can't
// drift from what is measured.
#define FIELD(Record, Field, expected) \
  { #Record "::" #Field, offsetof(Record, Field), expected }
#define SIZE(Record, expected) \
  { "sizeof " #Record, sizeof(Record), expected }

// A late field stands for those before it: if an earlier one grows or a new one is put in front,
// the later offset moves. Sizes catch growth at the end of a record.
TEST(EncoderSettingLayout, RecordFieldsKeepTheirPlaces) {
  // Neighbouring offsets also fix the room between fields. VolumeLabel at 4 and FileExt at 164
  // leave 160 bytes, file_path at 8 and pos_x at 4104 leave 4096, and param at 4 in a record of
  // 260 leaves 256.
  const FieldCase cases[] = {
      SIZE(TeskWmvEncodeParam, 320),
      FIELD(TeskWmvEncodeParam, MatrixCoefficients, 48),
      SIZE(TeskWmaEncodeParam, 320),
      SIZE(DvdIsoVideoParam, 320),
      SIZE(DvdIsoAudioParam, 320),
      FIELD(DvdIsoContainerParam, VolumeLabel, 4),
      FIELD(DvdIsoContainerParam, FileExt, 164),
      SIZE(DvdIsoContainerParam, 320),
      SIZE(_TeskEncodeVideoFormatInfo, 32),
      SIZE(_TeskEncodeAudioFormatInfo, 12),
      FIELD(_TeskEncodeAudioChannelMappingInfo, source_channels, 8),
      SIZE(_TeskEncodeAudioChannelMappingInfo, 16),
      SIZE(_TeskEncodeAudioFadeInfo, 8),
      SIZE(_TeskEncodeAudioLevelControlInfo, 12),
      FIELD(_TeskEncodeFileDestInfo, file_dest_net_connection_id, 8000),
      FIELD(_TeskEncodeFileDestInfo, no_file_copy, 8004),
      FIELD(_TeskEncodeWatermarkInfo, file_path, 8),
      FIELD(_TeskEncodeWatermarkInfo, pos_x, 4104),
      FIELD(_TeskEncodeWatermarkInfo, opacity, 4128),
      FIELD(_TeskEncodeWatermarkInfo, in_time_27MHz, 4136),
      FIELD(_TeskEncodeThumbnailInfo, dest_net_connection_id, 4100),
      FIELD(_TeskEncodeThumbnailInfo, pos_time_27MHz, 4120),
      FIELD(_TeskEncodeThumbnailInfo, span_time_27MHz, 4128),
      FIELD(_TeskEncodeImageProcessInfo, param, 4),
      SIZE(_TeskEncodeImageProcessInfo, 260),
      FIELD(_TeskEncodeImageManipulatorInfo, plugin_param_text, 4096),
      FIELD(_TeskEncodeBurnInTimecodesInfo, timecode_regen_offset_27MHz, 8),
      FIELD(_TeskEncodeBurnInTimecodesInfo, timecode_drop_frame, 16),
  };
  // The check is not fatal, so one run reports every field that moved, each by name.
  for (const FieldCase& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
}

}  // namespace
