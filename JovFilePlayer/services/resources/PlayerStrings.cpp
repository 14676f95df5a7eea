/*
 * Holds the player's texts in English and Japanese and hands them out by number. A lookup scans
 * the table for the id and then picks the column, by the forced language if one is set and
 * otherwise by Qt's default locale. Texts with placeholders are filled in by a second step that
 * takes the loaded text as its format. The forced language is the only state that changes; it
 * affects later lookups, while strings already returned keep their language.
 */
#include "JovFilePlayer/services/resources/PlayerStrings.h"

#include <QLocale>
#include <cstdarg>
#include <optional>

#include "platform/text/Format.h"

namespace {

// One text in both languages. Both pointers must be non-null and end in a terminator, because the
// lookup builds a std::wstring from whichever one it picks. The two texts of a row must carry the
// same placeholders in the same order, since the caller passes one set of arguments without
// knowing the language: row 339 takes "%.1f" and then "%d" in both columns.
struct Entry {
  // The lookup key. Rows are grouped by where they are used and not sorted (212 stands before
  // 208), so a binary search would miss some. The first row with an id wins, and a second one with
  // the same id would never be reached. Different ids may hold the same words, as 237, 314 and 315
  // all read "Rewind", so a change of wording may have to be made in several rows.
  UINT id;
  // Serves every language other than Japanese, so a French locale reads English too. In menu texts
  // "&" stands before the access key.
  const wchar_t* english;
  // Names the same access key as the English text, in brackets at the end: "La&rge icons" goes
  // with "(&R)", so the shortcut letter does not depend on the language.
  const wchar_t* japanese;
};

// The frame's and the open flow's messages and captions, the commands with
// keyboard shortcuts, then the annotation palettes' tool tips.
constexpr Entry kStrings[] = {
    {109, L"Failed to load %s", L"%s の読み込みに失敗しました"},
    {110, L"Preview rotation", L"プレビュー回転"},
    {136, L"Unable to open %s", L"%s を開けません"},
    {137, L"Error", L"エラー"},
    {139, L"Do you want to stop reading the file?", L"ファイルの読み込みを中止しますか?"},
    {140, L"Still image", L"静止画"},
    {141, L"File name", L"ファイル名"},
    {173, L"Option", L"オプション"},
    {174, L"Please select a page", L"ページを選択してください"},
    {175, L"Confirm", L"確認"},
    {182, L"New mask preset", L"新しいマスクプリセット"},
    {183, L"Changes to the preset will be discarded. Do you want to continue?",
     L"プリセットの変更は破棄されます。続行しますか?"},
    {184, L"Delete \"%s\". Do you want to continue?", L"\"%s\" を削除します。続行しますか?"},
    {211, L"The application will be closed because no operation was performed for a certain period of time",
     L"一定時間操作が行われなかったため、アプリケーションを終了します"},
    {212, L"%s - Edit Mask Presets", L"%s - マスクプリセットの編集"},
    {208, L"File path", L"ファイルパス"},
    {178, L"Incorrect value for command line option [%s]", L"コマンドライン オプション [%s] の値が正しくありません"},
    {288, L"Preview 3D", L"3D プレビュー"},
    {287, L"Failed to initialize the player. This may be an unsupported file.",
     L"プレーヤーの初期化に失敗しました。サポートされていないファイルの可能性があります。"},
    {339,
     L"Cannot open because the recording time exceeds the maximum length of the timeline (Recording time : %.1f "
     L"hours, Maximum length : %d hours)",
     L"録画時間がタイムラインの最大長を超えているため開けません (録画時間 : %.1f 時間、最大長 : %d 時間)"},
    {359, L"Failed to open %s due to a frame rate mismatch.",
     L"フレームレートが一致しないため %s を開けませんでした。"},
    // Commands with keyboard shortcuts. Standard commands hold their prompt,
    // "\n" and their short name.
    {57634, L"Copy the selection and save it to the clipboard\nCopy",
     L"選択範囲をコピーしてクリップボードに保存します\nコピー"},
    {57644, L"Cancel undo and redo the last action\nred", L"元に戻した操作をやり直します\nやり直し"},
    {57643, L"Undo the last action\nundo", L"直前の操作を元に戻します\n元に戻す"},
    {57642, L"Select all in the file\nSelect All", L"ファイル内のすべてを選択します\nすべて選択"},
    {22895, L"Delete", L"削除"},
    {22943, L"Delete all IN/OUT sections", L"すべてのIN/OUT区間を削除"},
    {22838, L"Play/pause", L"再生/一時停止"},
    {22886, L"Repeat playback/pause", L"リピート再生/一時停止"},
    {22779, L"Playback IN/OUT section", L"IN/OUT区間を再生"},
    {22884, L"Repeat playback IN/OUT section", L"IN/OUT区間をリピート再生"},
    {315, L"Rewind", L"巻き戻し"},
    {316, L"Pause", L"一時停止"},
    {318, L"Fast forward", L"早送り"},
    {22841, L"Jog (reverse)", L"ジョグ (逆方向)"},
    {22839, L"Jog", L"ジョグ"},
    {329, L"Previous frame", L"前のフレーム"},
    {330, L"Next frame", L"次のフレーム"},
    {319, L"Jump to previous mark", L"前のマークへ移動"},
    {320, L"Jump to next mark", L"次のマークへ移動"},
    {324, L"Jump backward", L"後方へジャンプ"},
    {323, L"Jump forward", L"前方へジャンプ"},
    {22850, L"Jump to beginning", L"先頭へ移動"},
    {22851, L"Jump to end", L"末尾へ移動"},
    {335, L"Save still image", L"静止画を保存"},
    {22915, L"Save still images of all channels", L"全チャンネルの静止画を保存"},
    {22914, L"Save preview frame as a still image", L"プレビューフレームを静止画として保存"},
    {22856, L"Full screen", L"全画面表示"},
    {22857, L"Close full screen", L"全画面表示を閉じる"},
    {343, L"Equal split preview display", L"均等分割プレビュー表示"},
    {345, L"Main preview of selected channel", L"選択チャンネルをメインプレビュー表示"},
    {344, L"Picture-in-picture", L"ピクチャーインピクチャー"},
    {346, L"Preview selected channels only", L"選択チャンネルのみプレビュー表示"},
    {321, L"Set to IN point", L"IN点に設定"},
    {322, L"Set to OUT point", L"OUT点に設定"},
    {22782, L"Change IN point to current position", L"IN点を現在位置に変更"},
    {22783, L"Change OUT point to current position", L"OUT点を現在位置に変更"},
    {22941, L"Split IN/OUT sections", L"IN/OUT区間を分割"},
    // The annotation palettes' tool tips.
    {257, L"Selection tool", L"選択ツール"},
    {258, L"Freehand curve tool", L"フリーハンドツール"},
    {259, L"Line tool", L"直線ツール"},
    {260, L"Arrow tool", L"矢印ツール"},
    {261, L"Rectangle tool", L"四角形ツール"},
    {262, L"Ellipse tool", L"楕円ツール"},
    {263, L"Point tool", L"点ツール"},
    {264, L"Auto erase tool", L"自動消去ツール"},
    {265, L"Undo", L"元に戻す"},
    {266, L"Redo", L"やり直し"},
    {267, L"Clear all", L"すべて消去"},
    {268, L"Highlight", L"ハイライト"},
    {269, L"Black", L"黒"},
    {270, L"Red", L"赤"},
    {271, L"Green", L"緑"},
    {272, L"Yellow", L"黄"},
    {273, L"Blue", L"青"},
    {274, L"Pink", L"ピンク"},
    {275, L"Cyan", L"シアン"},
    {276, L"White", L"白"},
    {277, L"Semi-transparent", L"半透明"},
    {278, L"Line thickness (thin)", L"線の太さ (細)"},
    {279, L"Line thickness (medium)", L"線の太さ (中)"},
    {280, L"Line thickness (thick)", L"線の太さ (太)"},
    {281, L"Mask tool", L"マスクツール"},
    {443, L"Eraser tool", L"消しゴムツール"},
    // The small input dialogs and the analysis dialogs.
    {113, L"There are no analysis result file.", L"解析結果ファイルがありません。"},
    {114, L"Are you sure you want to delete the analysis results containing %d mark entries?",
     L"%d 件のマークを含む解析結果を削除しますか?"},
    {284, L"There are no presets available", L"使用できるプリセットがありません"},
    {365, L"There are no plugins available", L"使用できるプラグインがありません"},
    {366, L"Do you want to stop running analysis plugin?", L"解析プラグインの実行を中止しますか?"},
    {367, L"Comments linked to the time information entered by the user in the Sorvand Browser.",
     L"Sorvand Browser でユーザーが入力した時間情報に関連付けられたコメント。"},
    // The preview's notice for a clip without pictures.
    {299, L"There are no video files", L"ビデオファイルがありません"},
    // The in/out list's columns and column chooser, and the in/out tab.
    {148, L"IN", L"IN"},
    {149, L"OUT", L"OUT"},
    {150, L"Duration", L"長さ"},
    {120, L"Still image overlay", L"静止画オーバーレイ"},
    {121, L"Ordinal number", L"番号"},
    {362, L"Restore to factory settings", L"初期設定に戻す"},
    {124, L"Preset %d", L"プリセット %d"},
    {361, L"Thumbnail", L"サムネイル"},
    {206, L"Channel", L"チャンネル"},
    {142, L"Type", L"種類"},
    {144, L"Timecode", L"タイムコード"},
    {138, L"Comment", L"コメント"},
    {143, L"Modified date", L"更新日時"},
    {145, L"Clip", L"クリップ"},
    {146, L"User", L"ユーザー"},
    {147, L"Unknown", L"不明"},
    {207, L"Mixed", L"混合"},
    {364, L"Custom", L"カスタム"},
    {59409, L"La&rge icons", L"大アイコン(&R)"},
    {22846, L"&Medium icons", L"中アイコン(&M)"},
    {59408, L"Small ico&ns", L"小アイコン(&N)"},
    {59411, L"&Details", L"詳細(&D)"},
    {176, L"Are you sure you want to delete the selected marks?", L"選択したマークを削除しますか?"},
    {205, L"There are no checked still images. Do you want to output all still images?",
     L"チェックされた静止画がありません。すべての静止画を出力しますか?"},
    {210, L"No still images are selected. Do you want to output all still images?",
     L"静止画が選択されていません。すべての静止画を出力しますか?"},
    {348,
     L"The selected still images include still images from clips.\r\nThe entered comments do not apply to the still "
     L"images from clips.",
     L"選択した静止画にはクリップの静止画が含まれています。\r\n入力したコメントはクリップの静止画には適用されません。"},
    {349, L"Failed to start Sorvand6ClientSupport.", L"Sorvand6ClientSupport を起動できませんでした。"},
    {351, L"Support information upload timed out.", L"サポート情報のアップロードがタイムアウトしました。"},
    {352, L"Support information upload failed.", L"サポート情報のアップロードに失敗しました。"},
    {353, L"Would you like to upload the support information to the SORVAND server?",
     L"サポート情報を SORVAND サーバーにアップロードしますか?"},
    {298, L"Total %s", L"合計 %s"},
    {123, L"No IN/OUT ranges have been selected for output. Would you like to export all IN/OUT ranges?",
     L"出力するIN/OUT区間が選択されていません。すべてのIN/OUT区間を出力しますか?"},
    {326,
     L"Since the preview mode is not \"Preview selected channels only\", the annotation overlay result may not be as "
     L"intended. Do you want to continue?",
     L"プレビューモードが「選択チャンネルのみプレビュー表示」ではないため、"
     L"アノテーションの合成結果が意図どおりにならない可能性があります。続行しますか?"},
    // The timeline window: its buttons' names and tips, the jump periods'
    // units, the still menu and failure, the customize list's columns, and
    // the commands that only its menus and buttons offer.
    {115, L"Split In/OUT sections", L"IN/OUT区間を分割"},
    {116, L"Play / Pause", L"再生 / 一時停止"},
    {117, L"Previous frame", L"前のフレーム"},
    {118, L"Next frame", L"次のフレーム"},
    {128, L"Change IN point to current position", L"IN点を現在位置に変更"},
    {129, L"Change OUT point to current position", L"OUT点を現在位置に変更"},
    {203, L"Save a still image of %s", L"%s の静止画を保存"},
    {204, L"Failed to create still image", L"静止画の作成に失敗しました"},
    {229, L"second", L"秒"},
    {230, L"minute", L"分"},
    {231, L"hour", L"時間"},
    {232, L"Equal split preview display", L"均等分割プレビュー表示"},
    {233, L"Main preview of selected channel", L"選択チャンネルをメインプレビュー表示"},
    {234, L"Picture-in-picture", L"ピクチャーインピクチャー"},
    {235, L"Preview selected channels only", L"選択チャンネルのみプレビュー表示"},
    {236, L"Pause", L"一時停止"},
    {237, L"Rewind", L"巻き戻し"},
    {238, L"Fast forward", L"早送り"},
    {239, L"Jump backward", L"後方へジャンプ"},
    {240, L"Jump forward", L"前方へジャンプ"},
    {241, L"Jump to previous mark", L"前のマークへ移動"},
    {242, L"Jump to next mark", L"次のマークへ移動"},
    {243, L"Switch to annotation mode", L"アノテーションモードに切り替え"},
    {244, L"Volume", L"音量"},
    {245, L"Play", L"再生"},
    {246, L"Repeat playback", L"リピート再生"},
    {247, L"Set to IN point", L"IN点に設定"},
    {248, L"Set to OUT point", L"OUT点に設定"},
    {249, L"Save still image", L"静止画を保存"},
    {250, L"Specify jump time", L"ジャンプ時間を指定"},
    {251, L"Playback speed control", L"再生速度コントロール"},
    {252, L"Button", L"ボタン"},
    {253, L"Show/Hide", L"表示/非表示"},
    {254, L"Show", L"表示"},
    {255, L"Hide", L"非表示"},
    {256, L"Separator", L"区切り線"},
    {282, L"Save the preview as a still image", L"プレビューを静止画として保存"},
    {313, L"Play", L"再生"},
    {314, L"Rewind", L"巻き戻し"},
    {317, L"Fast forward", L"早送り"},
    {328, L"Repeat playback", L"リピート再生"},
    {350, L"Volume", L"音量"},
    {22911, L"&Annotation", L"アノテーション(&A)"},
    {22945, L"Remove IN/OUT section", L"IN/OUT区間を削除"},
    {33020, L"1/2ch", L"1/2ch"},
    {33021, L"3/4ch", L"3/4ch"},
    {33022, L"5/6ch", L"5/6ch"},
    {33023, L"7/8ch", L"7/8ch"},
    {33024, L"Channel mapping...", L"チャンネルマッピング..."},
    {33028, L"Set still image overlay", L"静止画オーバーレイを設定"},
    {33062, L"Playback current IN/OUT section", L"現在のIN/OUT区間を再生"},
    {33063, L"Repeat playback current IN/OUT section", L"現在のIN/OUT区間をリピート再生"},
    // The still image overlay dialog.
    {122, L"Are you sure you want to clear the still image overlay file?",
     L"静止画オーバーレイファイルをクリアしてもよろしいですか?"},
    // The file reader options page.
    {132, L"Software", L"ソフトウェア"},
    {289, L"NVIDIA NVDEC", L"NVIDIA NVDEC"},
    {290, L"Intel QSV", L"Intel QSV"},
    {325, L"AMD VCE", L"AMD VCE"},
    {292, L"System memory", L"システムメモリ"},
    {293, L"D3D11 texture", L"D3D11 テクスチャ"},
};

// Three states: empty follows the locale, true forces Japanese and false forces English. It is a
// plain variable without a lock, so setting or resetting it must not overlap with a lookup on
// another thread.
std::optional<bool> forcedJapanese;

// Asked anew at every lookup and not cached, so a change of QLocale's default takes effect with
// the next text. Only the language is compared, not the country. value_or evaluates its argument
// first, so the locale is read even when a language is forced.
bool Japanese() { return forcedJapanese.value_or(QLocale().language() == QLocale::Japanese); }

}  // namespace

// Gives "Error" or "エラー" for 137, depending on the language. An unknown id gives an empty string
// and no error or log entry; as no row holds an empty text, an empty result means that the id is
// not in the table.
std::wstring LoadPlayerString(UINT id) {
  // A linear scan, so an unknown id costs a pass over the whole table.
  for (const Entry& entry : kStrings) {
    // The language is asked for only once the row is found. The return copies the text into a
    // string of its own, which the caller may change or keep after the language has switched.
    if (entry.id == id) return Japanese() ? entry.japanese : entry.english;
  }
  return {};
}

// Fills the placeholders of a loaded text: "Preset %d" with 3 gives "Preset 3". The format is
// known only at run time, so the compiler cannot check the arguments against it. Their number,
// types and order must fit the row: 339 needs a double and then an int, and an int in place of the
// double would be undefined behavior. Class objects such as std::wstring must not be passed for
// "%s"; pass a pointer to their characters.
std::wstring player_strings_detail::FormatLoaded(const wchar_t* format, ...) {
  va_list args;
  // va_start needs the last named parameter, and that must not be a reference, which is why the
  // format arrives as a bare pointer. The characters it points to have to live until this call
  // returns.
  va_start(args, format);
  // Kept in a local so that va_end can run before the return. The call uses up args; a second pass
  // over them would need a new va_start or a va_copy made beforehand.
  std::wstring text = platform::FormatWideV(format, args);
  va_end(args);
  return text;
}

// Passing false is not the same as resetting: it forces English even where the locale is Japanese.
// Texts already on display do not change until their owner loads them again.
void SetPlayerLanguage(bool japanese) { forcedJapanese = japanese; }
// Lookups follow QLocale's default again, whichever language was forced before. Calling it with
// nothing forced changes nothing.
void ResetPlayerLanguage() { forcedJapanese.reset(); }
