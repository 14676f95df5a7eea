/*
 * Holds the still viewer's texts in English and Japanese and looks them up by id.
 */
#include "JovStillViewer/resources/StillViewerStrings.h"

#include "JovStillViewer/resources/StillViewerIds.h"
#include "common/text/BilingualStringTable.h"

namespace {

// Each row is id, English, Japanese. Command ids serve as string ids, so they must not collide
// with the IDS_ values. Both languages need the same %s places, and the menu texts share their
// access key, as in "&Fit" and "(&F)".
constexpr BilingualString kStrings[] = {
    {IDS_NO_STILL, L"There are no still image files", L"静止画ファイルがありません"},
    {IDS_STILL_TITLE, L"Still image", L"静止画"},
    {IDS_FAILED_TO_LOAD, L"Failed to load %s", L"%s の読み込みに失敗しました"},
    {IDS_ERROR, L"Error", L"エラー"},
    {IDS_BAD_OPTION, L"Incorrect value for command line option [%s]",
     L"コマンドラインオプション [%s] の値が正しくありません"},
    {ID_PREV_STILL, L"Previous still image", L"前の静止画"},
    {ID_NEXT_STILL, L"Next still image", L"次の静止画"},
    {ID_STILL_FULLSCREEN, L"Full screen\r\nFull screen (still image viewer)",
     L"全画面表示\r\n全画面表示 (静止画ビューア)"},
    {ID_CANCEL_STILL_FULLSCREEN, L"Exit full screen\r\nClose full screen (still image viewer)",
     L"全画面表示の終了\r\n全画面表示を閉じる (静止画ビューア)"},
    {ID_STILL_FIT, L"&Fit to window size", L"ウィンドウに合わせる(&F)"},
    {ID_STILL_ACTUAL_SIZE, L"&Actual size", L"実際のサイズ(&A)"},
    {ID_STILL_SAVE_CLIPPING, L"&Save selection as still image", L"選択範囲を静止画として保存(&S)"},
    {ID_EDIT_COPY, L"Copy\r\nCopy to clipboard", L"コピー\r\nクリップボードにコピー"},
};

// Loading and both language calls work on this one table, so the language is not chosen per
// window.
BilingualStringTable table{kStrings};

}  // namespace

std::wstring LoadStillViewerString(UINT id) { return table.Load(id); }

void SetStillViewerLanguage(bool japanese) { table.ForceLanguage(japanese); }
void ResetStillViewerLanguage() { table.ResetLanguage(); }
