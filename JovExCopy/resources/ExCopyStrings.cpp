#include "JovExCopy/resources/ExCopyStrings.h"

#include "common/text/BilingualStringTable.h"

namespace {

constexpr BilingualString kStrings[] = {
    {kExCopyStringName, L"Save to disk", L"ディスクに保存"},
    {kExCopyStringDescription, L"Save the file to the specified folder", L"指定したフォルダーにファイルを保存します"},
    {kExCopyStringFolderPickerTitle, L"Please specify the output destination folder",
     L"出力先フォルダーを指定してください"},
    {kExCopyStringNameSequenceFull,
     L"The file name could not be generated because the sequential number of the file names reached the maximum "
     L"value",
     L"ファイル名の連番が最大値に達したため、ファイル名を生成できませんでした"},
    {kExCopyStringError, L"Error", L"エラー"},
    {kExCopyStringCopyFailed, L"Failed to copy file", L"ファイルのコピーに失敗しました"},
    {kExCopyStringConfirm, L"Confirm", L"確認"},
    {kExCopyStringCopyCompleted, L"File copy completed", L"ファイルのコピーが完了しました"},
};

const BilingualStringTable table{kStrings};

}  // namespace

std::wstring LoadExCopyString(UINT id) { return table.Load(id); }
