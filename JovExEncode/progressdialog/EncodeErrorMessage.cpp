/*
 * Turns a failure code from the encode or remux engine into the text shown to the user and the
 * number reported to the host. A linear search through a constant table finds the row that lists
 * the code, and an unlisted code keeps the general text and result.
 */
#include "JovExEncode/progressdialog/EncodeErrorMessage.h"

#include <initializer_list>

#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TeskEncodeResult.h"
#include "TeskRemuxer.h"

namespace {

// One row gathers the codes of both engines that share a reason. The list is only a view of its
// codes, so rows are built in place in the table, where the codes live as long as it does.
struct Reason {
  std::initializer_list<HRESULT> codes;
  UINT text;
  INT result;
  // A line under the reason; 0 for none.
  UINT note = 0;
};

// The first row listing a code wins, so a code belongs in one row only. Result values may repeat:
// -3 stands for invalid parameters, image size and video parameters alike.
const Reason kReasons[] = {
    {{TESK_E_INVALID_PARAMETER, TESK_REMUX_E_MUXER_SETUP}, kExStringReasonInvalidParameter, -3},
    {{TESK_E_LIBRARY_NOT_FOUND, TESK_REMUX_E_LIBRARY_NOT_FOUND}, kExStringReasonLibraryMissing, -4},
    {{TESK_E_TIMEOUT}, kExStringReasonTimeout, -5},
    {{TESK_E_DEVICE}, kExStringReasonDeviceError, -6},
    {{TESK_E_WM_FILE_NAME, TESK_E_CREATE_FILE, TESK_REMUX_E_CREATE_OUTPUT}, kExStringReasonCreateFile, -7},
    {{TESK_E_WRITE_FILE, TESK_REMUX_E_WRITE}, kExStringReasonWriteFile, -8},
    {{TESK_E_NAME_SEQUENCE_FULL}, kExStringReasonNamingLimit, -9},
    {{TESK_E_CREATE_FOLDER}, kExStringReasonCreateFolder, -10},
    {{TESK_E_DELETE_FILE}, kExStringReasonDeleteFile, -11},
    // A volume is refused below its floor as well as when it is full.
    {{TESK_E_DISK_FULL, TESK_REMUX_E_DISK_FULL}, kExStringReasonDiskFull, -12, kExStringFreeSpaceFloor},
    {{TESK_E_INVALID_PATH}, kExStringReasonInvalidPath, -13},
    {{TESK_REMUX_E_OPEN_SOURCE, TESK_REMUX_E_READ_SOURCE}, kExStringReasonLoadFile, -14},
    {{TESK_E_WM_WRITER, TESK_E_WM_VIDEO_CODEC, TESK_E_WM_AUDIO_CODEC, TESK_E_AAC_CODEC, TESK_E_MUXER_OPEN,
      TESK_E_QSV_SESSION, TESK_E_QSV_UNSUPPORTED, TESK_E_NVENC_INIT, TESK_E_NVENC_PARAMETER},
     kExStringReasonCodec,
     -15},
    {{TESK_E_ENCODER_RESOURCES, TESK_E_FRAME_NOT_SUBMITTED, TESK_E_AUDIO_ENCODE, TESK_E_MUXER_START,
      TESK_E_NVENC_MEMORY},
     kExStringReasonResources,
     -17},
    {{TESK_E_IMAGE_SIZE}, kExStringReasonImageSize, -3},
    {{TESK_E_VIDEO_PARAMETER}, kExStringReasonVideoParameter, -3},
};

}  // namespace

EncodeErrorMessage GetEncodeErrorMessage(HRESULT code) {
  // Already the complete answer for a code found in no row.
  EncodeErrorMessage message{LoadExEncodeString(kExStringErrorOccurred), kExportResultOtherFailure};
  for (const Reason& reason : kReasons) {
    for (const HRESULT known : reason.codes) {
      if (known != code) continue;
      // Appended with no separator, so any space or line break between the two sentences has to
      // come from the strings themselves.
      message.text += LoadExEncodeString(reason.text);
      if (reason.note != 0) message.text += L"\n" + LoadExEncodeString(reason.note);
      message.result = reason.result;
      return message;
    }
  }
  return message;
}
