/*
 * Finds a text by its numeric id in a fixed table and returns it in English or Japanese. The
 * language is decided at each lookup, from the forced choice if one is set and from Qt's default
 * locale otherwise, so a change affects later lookups but not strings already returned.
 */
#include "JovFilePlayer/resources/PlayerStrings.h"

#include <QLocale>
#include <optional>

namespace {

struct Entry {
  UINT id;
  const wchar_t* english;
  const wchar_t* japanese;
};

// The annotation palettes' tool tips.
constexpr Entry kStrings[] = {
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
};

// Empty means that the locale decides; a held false still forces English, which is why a plain
// bool would not do.
std::optional<bool> forcedJapanese;

bool Japanese() { return forcedJapanese.value_or(QLocale().language() == QLocale::Japanese); }

}  // namespace

std::wstring LoadPlayerString(UINT id) {
  for (const Entry& entry : kStrings) {
    if (entry.id == id) return Japanese() ? entry.japanese : entry.english;
  }
  // An unknown id gives an empty string, not an error.
  return {};
}

void SetPlayerLanguage(bool japanese) { forcedJapanese = japanese; }
void ResetPlayerLanguage() { forcedJapanese.reset(); }
