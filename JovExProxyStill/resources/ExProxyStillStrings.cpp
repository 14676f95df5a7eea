/*
 * Keeps the exporter's texts as rows of id, English and Japanese, and serves them through one
 * table object. Lookup by id, the choice between two texts of a caller and the progress line all
 * go through that object, so they agree on the language.
 */
#include "JovExProxyStill/resources/ExProxyStillStrings.h"

#include "common/text/BilingualStringTable.h"
#include "platform/text/LoadedFormat.h"

namespace {

// Rows are not in id order: 7590 and 7591 stand between 7507 and 7508. A new text needs its enum
// value and both languages. The Creating row takes two %d, the still and then the count, and both
// languages must keep them in that order because one call formats either.
constexpr BilingualString kStrings[] = {
    {kExProxyStillStringName, L"Create still images from original videos", L"元の動画から静止画を作成"},
    {kExProxyStillStringDescription, L"Create a still image file from the original video in the specified folder",
     L"指定したフォルダーに元の動画から静止画ファイルを作成します"},
    {kExProxyStillStringFolderPickerTitle, L"Please specify the output destination folder",
     L"出力先フォルダーを指定してください"},
    {kExProxyStillStringConfirm, L"Confirm", L"確認"},
    {kExProxyStillStringError, L"Error", L"エラー"},
    {kExProxyStillStringFormatUnsupported,
     L"Still images cannot be created in the still image format set in the player (JPEG XR is not supported)",
     L"プレーヤーに設定された静止画形式では静止画を作成できません (JPEG XR には対応していません)"},
    {kExProxyStillStringStillsCreated, L"The file has been created", L"ファイルを作成しました"},
    {kExProxyStillStringStopQuestion, L"Do you want to stop creating still images?", L"静止画の作成を中止しますか?"},
    {kExProxyStillStringCreating, L"Creating still image files (%d/%d)", L"静止画ファイルを作成しています (%d/%d)"},
    {kExProxyStillStringNameSequenceFull,
     L"The file name could not be generated because the sequential number of the file names reached the maximum "
     L"value",
     L"ファイル名の連番が最大値に達したため、ファイル名を生成できませんでした"},
    {kExProxyStillStringNoChannel, L"There is no channel information in the still image",
     L"静止画にチャンネル情報がありません"},
    {kExProxyStillStringNoRelatedVideo, L"No related video files were found", L"関連する動画ファイルが見つかりません"},
    {kExProxyStillStringCannotOpenVideo, L"Unable to open the related video file", L"関連する動画ファイルを開けません"},
    {kExProxyStillStringCannotReadVideo, L"Unable to retrieve video data from the video file",
     L"動画ファイルから映像データを取得できません"},
    {kExProxyStillStringStillFailed, L"Failed to create still image", L"静止画の作成に失敗しました"},
};

// Built over kStrings, which is constant data and therefore ready before this object is
// initialised.
const BilingualStringTable table{kStrings};

}  // namespace

std::wstring LoadExProxyStillString(UINT id) { return table.Load(id); }

// For texts that have no id: the caller brings both languages and the table only makes the choice.
std::wstring ExProxyStillDialogText(const wchar_t* english, const wchar_t* japanese) {
  return table.Text(english, japanese);
}

// In English, still 3 of 12 gives "Creating still image files (3/12)". The numbers are used as
// passed, so the caller counts from 1.
std::wstring FormatCreatingText(int still, int count) {
  return platform::FormatLoadedWide(LoadExProxyStillString(kExProxyStillStringCreating), still, count);
}
