#pragma once
// The encode exporter's string table in English and Japanese; the process
// locale chooses. Ids are those of the exporter's resources.

#include <string>

#include "platform/text/LoadedFormat.h"
#include "platform/win/Types.h"

enum ExEncodeStringId : UINT {
  kExStringName = 6001,
  kExStringDescription = 6002,
  kExStringLoadFailed = 6003,
  kExStringError = 6004,
  kExStringVideoHeader = 6005,
  kExStringFolderPickerTitle = 6006,
  kExStringConfirm = 6008,
  kExStringAudioHeader = 6009,
  kExStringFileHeader = 6010,
  kExStringEncodingCompleted = 6011,
  kExStringUnknown = 6012,
  kExStringRegisterFailed = 6013,
  kExStringWorkFolderUnusable = 6014,
  kExStringNoPresets = 6016,
  kExStringVideoFormat = 6017,
  kExStringVideoBitrate = 6018,
  kExStringSameAsOriginal = 6019,
  kExStringAuto = 6020,
  kExStringFrameSize = 6021,
  kExStringAudioFormat = 6022,
  kExStringAudioBitrate = 6023,
  kExStringFileFormat = 6024,
  kExStringStopQuestion = 6025,
  kExStringJobInterfaceMissing = 6026,
  kExStringErrorOccurred = 6027,
  kExStringReasonInvalidParameter = 6028,
  kExStringReasonLibraryMissing = 6029,
  kExStringSoftware = 6030,
  kExStringReasonTimeout = 6031,
  kExStringReasonDeviceError = 6032,
  kExStringReasonCreateFile = 6033,
  kExStringReasonWriteFile = 6034,
  kExStringReasonCreateFolder = 6035,
  kExStringReasonDeleteFile = 6036,
  kExStringReasonDiskFull = 6037,
  kExStringReasonInvalidPath = 6038,
  kExStringPercent = 6039,
  kExStringOverwriteQuestion = 6040,
  kExStringEncoder = 6041,
  kExStringPercentRemaining = 6042,
  kExStringReasonLoadFile = 6043,
  kExStringEstimatedSize = 6046,
  kExStringDoNothing = 6047,
  kExStringOpenFileLocation = 6048,
  kExStringRegisterToSorvand = 6049,
  kExStringQuickSync = 6050,
  kExStringNvenc = 6051,
  kExStringNoEncoders = 6052,
  kExStringPresetNameColumn = 6053,
  kExStringEnable = 6054,
  kExStringFileNameColumn = 6055,
  kExStringDisable = 6056,
  kExStringNameSequenceFull = 6057,
  kExStringCurrentProgressPrefix = 6058,
  kExStringAppendChannelName = 6059,
  kExStringAppendChannelNumber = 6060,
  kExStringFixedDestinationNote = 6061,
  kExStringDestinationUnreachable = 6062,
  kExStringNoDestination = 6066,
  kExStringReasonNamingLimit = 6067,
  kExStringReasonCodec = 6068,
  kExStringReasonResources = 6069,
  kExStringReasonVideoParameter = 6070,
  kExStringReasonImageSize = 6071,
  kExStringNoOverlayNote = 6072,
  kExStringDurationHours = 6073,
  kExStringDurationMinutes = 6074,
  kExStringDurationSeconds = 6075,
  kExStringDiskFormatRefused = 6076,
  kExStringVce = 6077,
  kExStringOneChannelNote = 6078,
  kExStringSmartRendererFailed = 6080,
  kExStringNotWritten = 6081,
  kExStringEncodingStopped = 6082,
  kExStringFreeSpaceFloor = 6083,
  kExStringPresetFilesRefused = 6084,
  kExStringWritingFile = 6085,
  kExStringMaskedPresetsNote = 6086,
};

// Empty for an id without a string.
std::wstring LoadExEncodeString(UINT id);
// The text of a dialog's own control in the language of the string table.
std::wstring ExEncodeDialogText(const wchar_t* english, const wchar_t* japanese);
// Forces a language for tests: true Japanese, false English; the locale
// decides again after ResetExEncodeLanguage.
void SetExEncodeLanguage(bool japanese);
void ResetExEncodeLanguage();

// The string formatted with the arguments; the text as it stands when its
// conversions do not match them.
template <typename... Args>
std::wstring FormatExEncodeString(UINT id, Args... args) {
  return platform::FormatLoadedWide(LoadExEncodeString(id), args...);
}
