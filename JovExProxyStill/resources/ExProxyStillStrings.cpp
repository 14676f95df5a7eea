#include "JovExProxyStill/resources/ExProxyStillStrings.h"

#include <QLocale>

namespace {

struct Entry {
  UINT id;
  const wchar_t* english;
  const wchar_t* japanese;
};

constexpr Entry kStrings[] = {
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

bool Japanese() { return QLocale().language() == QLocale::Japanese; }

}  // namespace

std::wstring LoadExProxyStillString(UINT id) {
  for (const Entry& entry : kStrings) {
    if (entry.id == id) return Japanese() ? entry.japanese : entry.english;
  }
  return {};
}
