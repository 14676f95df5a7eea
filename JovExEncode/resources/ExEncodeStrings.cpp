/*
 * Hands out the exporter's texts in English or Japanese. A lookup scans the table for the id and
 * picks one of the two columns, while dialog texts skip the table because the caller passes both
 * versions. Texts with conversions are filled in by FormatLoaded, which the header's
 * FormatExEncodeString calls once it has matched the arguments against the loaded text. The
 * language is asked at each call and comes from the locale unless an override is set. That
 * override is plain shared state, so change it while no other thread loads texts.
 */
#include "JovExEncode/resources/ExEncodeStrings.h"

#include <QLocale>
#include <cstdarg>
#include <optional>

#include "platform/text/Format.h"

namespace {

// Both texts of a row get the same arguments, so they need the same conversions in the same order,
// even where the words around them move. The remaining-time row, for example, takes one double and
// then three ints in either language.
struct Entry {
  UINT id;
  const wchar_t* english;
  const wchar_t* japanese;
};

// The rows need no order, as the lookup reads them from the top: the row for 6085 stands before
// the one for 6084. Should an id appear twice, the upper row wins. A literal percent sign is
// written twice and becomes a single one only through formatting: 42.0 put into the
// kExStringPercent text gives 42.0%, while a plain load returns both signs. The reason texts begin
// with a space and so can be appended to another message as they are.
constexpr Entry kStrings[] = {
    {kExStringName, L"Encode videos", L"ビデオのエンコード"},
    {kExStringDescription, L"Encode videos to any file format", L"ビデオを任意のファイル形式にエンコードします"},
    {kExStringLoadFailed, L"Failed to load %s", L"%s の読み込みに失敗しました"},
    {kExStringError, L"Error", L"エラー"},
    {kExStringVideoHeader, L"[Video]", L"[ビデオ]"},
    {kExStringFolderPickerTitle, L"Please specify the output destination folder",
     L"出力先フォルダーを指定してください"},
    {kExStringConfirm, L"Confirm", L"確認"},
    {kExStringAudioHeader, L"[Audio]", L"[オーディオ]"},
    {kExStringFileHeader, L"[File]", L"[ファイル]"},
    {kExStringEncodingCompleted, L"Encoding completed", L"エンコードが完了しました"},
    {kExStringUnknown, L"Unknown", L"不明"},
    {kExStringRegisterFailed, L"Failed to register to SORVAND", L"SORVAND への登録に失敗しました"},
    {kExStringWorkFolderUnusable, L"Unable to access the output destination folder",
     L"出力先フォルダーにアクセスできません"},
    {kExStringNoPresets, L"No encoding presets available", L"使用できるエンコードプリセットがありません"},
    {kExStringVideoFormat, L"Video format", L"ビデオ形式"},
    {kExStringVideoBitrate, L"Bitrate", L"ビットレート"},
    {kExStringSameAsOriginal, L"Same as original", L"元と同じ"},
    {kExStringAuto, L"Auto", L"自動"},
    {kExStringFrameSize, L"Frame size", L"フレームサイズ"},
    {kExStringAudioFormat, L"Audio format", L"オーディオ形式"},
    {kExStringAudioBitrate, L"Bitrate", L"ビットレート"},
    {kExStringFileFormat, L"File format", L"ファイル形式"},
    {kExStringStopQuestion, L"Do you want to stop encoding?", L"エンコードを中止しますか?"},
    {kExStringJobInterfaceMissing, L"The job registration interface was not found",
     L"ジョブ登録インターフェースが見つかりません"},
    {kExStringErrorOccurred, L"An error has occurred", L"エラーが発生しました"},
    {kExStringReasonInvalidParameter, L" (encoding parameter is invalid)", L" (エンコードパラメーターが無効です)"},
    {kExStringReasonLibraryMissing, L" (encoder library was not found)", L" (エンコーダーライブラリが見つかりません)"},
    {kExStringSoftware, L"Software", L"ソフトウェア"},
    {kExStringReasonTimeout, L" (timeout occurred inside the encoder)",
     L" (エンコーダー内部でタイムアウトが発生しました)"},
    {kExStringReasonDeviceError, L" (device error occurred inside the encoder)",
     L" (エンコーダー内部でデバイスエラーが発生しました)"},
    {kExStringReasonCreateFile, L" (failed to create file)", L" (ファイルの作成に失敗しました)"},
    {kExStringReasonWriteFile, L" (failed to write file)", L" (ファイルの書き込みに失敗しました)"},
    {kExStringReasonCreateFolder, L" (failed to create folder)", L" (フォルダーの作成に失敗しました)"},
    {kExStringReasonDeleteFile, L" (failed to delete file)", L" (ファイルの削除に失敗しました)"},
    {kExStringReasonDiskFull, L" (insufficient disk space)", L" (ディスクの空き容量が不足しています)"},
    {kExStringReasonInvalidPath, L" (file path is invalid)", L" (ファイルパスが無効です)"},
    {kExStringPercent, L"%.1f%%", L"%.1f%%"},
    {kExStringOverwriteQuestion, L"The specified file exists. Are you sure you want to overwrite it?",
     L"指定したファイルは存在します。上書きしてもよろしいですか?"},
    {kExStringEncoder, L"Encoder", L"エンコーダー"},
    {kExStringPercentRemaining, L"%.1f%% (%02d:%02d:%02d left)", L"%.1f%% (残り %02d:%02d:%02d)"},
    {kExStringReasonLoadFile, L" (failed to load file)", L" (ファイルの読み込みに失敗しました)"},
    {kExStringEstimatedSize, L"Estimated file size", L"推定ファイルサイズ"},
    {kExStringDoNothing, L"Do nothing", L"何もしない"},
    {kExStringOpenFileLocation, L"Open file location", L"ファイルの場所を開く"},
    {kExStringRegisterToSorvand, L"Register with SORVAND", L"SORVAND に登録する"},
    {kExStringQuickSync, L"Intel Quick Sync Video", L"Intel Quick Sync Video"},
    {kExStringNvenc, L"NVIDIA NVENC", L"NVIDIA NVENC"},
    {kExStringNoEncoders, L"No encoders available", L"使用できるエンコーダーがありません"},
    {kExStringPresetNameColumn, L"Preset name", L"プリセット名"},
    {kExStringEnable, L"Enable", L"表示"},
    {kExStringFileNameColumn, L"File name", L"ファイル名"},
    {kExStringDisable, L"Disable", L"非表示"},
    {kExStringNameSequenceFull,
     L"The file name could not be generated because the sequential number of the file names reached the maximum "
     L"value",
     L"ファイル名の連番が最大値に達したため、ファイル名を生成できませんでした"},
    {kExStringCurrentProgressPrefix, L"Current progress : ", L"現在の進行状況 : "},
    {kExStringAppendChannelName, L"Append channel name to the end of the file name",
     L"ファイル名の末尾にチャンネル名を付加する"},
    {kExStringAppendChannelNumber, L"Append channel number to the end of the file name",
     L"ファイル名の末尾にチャンネル番号を付加する"},
    {kExStringFixedDestinationNote, L"The output destination is specified in the system settings",
     L"出力先はシステム設定で指定されています"},
    {kExStringDestinationUnreachable, L"Unable to access the output destination folder",
     L"出力先フォルダーにアクセスできません"},
    {kExStringNoDestination, L"The output destination folder has not been specified",
     L"出力先フォルダーが指定されていません"},
    {kExStringReasonNamingLimit, L" (the maximum file naming convention limit has been reached)",
     L" (ファイル名の連番が上限に達しました)"},
    {kExStringReasonCodec, L" (codec not available)", L" (コーデックを使用できません)"},
    {kExStringReasonResources, L" (internal resources in the encoder are insufficient)",
     L" (エンコーダー内部のリソースが不足しています)"},
    {kExStringReasonVideoParameter, L" (unsupported video parameter was specified)",
     L" (サポートされていないビデオパラメーターが指定されました)"},
    {kExStringReasonImageSize, L" (unsupported image size)", L" (サポートされていない画像サイズです)"},
    {kExStringNoOverlayNote, L"* Processing such as overlaying annotations is not applied with this preset",
     L"* このプリセットではアノテーションの重ね合わせなどの処理は適用されません"},
    {kExStringDurationHours, L"  (%d hr %d min %d sec)", L"  (%d時間 %d分 %d秒)"},
    {kExStringDurationMinutes, L"  (%d min %d sec)", L"  (%d分 %d秒)"},
    {kExStringDurationSeconds, L"  (%d sec)", L"  (%d秒)"},
    {kExStringDiskFormatRefused, L"The disk format specified as the output destination is not supported (%s)",
     L"出力先に指定されたディスクのフォーマットはサポートされていません (%s)"},
    {kExStringVce, L"AMD VCE", L"AMD VCE"},
    {kExStringOneChannelNote, L"* You can only encode one channel with this preset",
     L"* このプリセットでエンコードできるのは 1 チャンネルだけです"},
    {kExStringSmartRendererFailed, L"Call to TMPGEnc MPEG Smart Renderer failed",
     L"TMPGEnc MPEG Smart Renderer の呼び出しに失敗しました"},
    {kExStringNotWritten, L"These files were not written:", L"次のファイルは書き込まれませんでした:"},
    {kExStringEncodingStopped, L"Encoding was stopped.", L"エンコードを中止しました。"},
    {kExStringFreeSpaceFloor, L"The output destination must keep at least 100 MB of free space.",
     L"出力先には 100 MB 以上の空き容量が必要です。"},
    {kExStringWritingFile, L"Writing : %s", L"書き込み中 : %s"},
    {kExStringPresetFilesRefused, L"None of the preset files in \"%s\" could be read; the log names the fault of each.",
     L"\"%s\" のプリセットファイルはどれも読み込めませんでした。各ファイルの問題はログに記録されています。"},
    {kExStringMaskedPresetsNote,
     L"* Presets that do not re-encode the video are not offered, as they cannot apply masks",
     L"* マスクを適用できないため、ビデオを再エンコードしないプリセットは表示されません"},
};

// Three states are needed, which a plain bool could not hold: no value follows the locale, true is
// Japanese and false is English even on a Japanese system.
std::optional<bool> forcedJapanese;

// Compares the language alone, so the territory of the locale plays no part. The locale is looked
// up even when an override is set, because value_or evaluates its argument first. Any language
// other than Japanese gets the English text.
bool Japanese() { return forcedJapanese.value_or(QLocale().language() == QLocale::Japanese); }

}  // namespace

// Returns a copy, so a string loaded earlier keeps its language when the override changes later.
std::wstring LoadExEncodeString(UINT id) {
  for (const Entry& entry : kStrings) {
    if (entry.id == id) return Japanese() ? entry.japanese : entry.english;
  }
  // The ids have gaps, such as 6007 and 6015, and the parameter takes any number, so a scan
  // without a match is an ordinary result and is not logged.
  return {};
}

// Only the chosen pointer is read, but which one that is depends on the locale, so neither may be
// null.
std::wstring ExEncodeDialogText(const wchar_t* english, const wchar_t* japanese) {
  return Japanese() ? japanese : english;
}

// The arguments arrive here without their types, so a wrong one cannot be noticed any more. Go
// through FormatExEncodeString, which compares the kinds first and returns the unformatted text on
// a mismatch.
std::wstring ex_encode_strings_detail::FormatLoaded(const wchar_t* format, ...) {
  va_list args;
  // va_start needs the last named parameter, and that must not be a reference; this is why the
  // format comes as a pointer and not as a std::wstring reference.
  va_start(args, format);
  // Kept in a local so that va_end runs before the function returns.
  std::wstring text = platform::FormatWideV(format, args);
  va_end(args);
  return text;
}

// The assignment gives the optional a value for false as well, so forcing English is not the same
// as resetting.
void SetExEncodeLanguage(bool japanese) { forcedJapanese = japanese; }
void ResetExEncodeLanguage() { forcedJapanese.reset(); }
