/*
 * Checks which presetName element a loaded preset takes its name from, and what the loader logs
 * about the choice. Each build covers one interface language: VYRA_TEST_UI_JAPANESE selects the
 * Japanese column of the table, otherwise the German one applies. The locale is put in the
 * environment during static initialisation, so it stands before a test body runs. NameOf then
 * loads a small remux document and returns the name for comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PresetFileFixture.h"

namespace {

using namespace preset_fixture;
using Level = RecordingTeskLogger::Level;

#ifdef VYRA_TEST_UI_JAPANESE
constexpr const char* kLocale = "ja_JP.UTF-8";
constexpr bool kJapanese = true;
#else
constexpr const char* kLocale = "de_DE.UTF-8";
constexpr bool kJapanese = false;
#endif

// The process's locale, set before anything asks for it.
const bool kLocaleSet = [] {
  // The last argument 1 overwrites a value the shell already exported. LC_ALL outranks LANG, so
  // setting LANG alone would leave an outer LC_ALL in force.
  setenv("LC_ALL", kLocale, 1);
  setenv("LANG", kLocale, 1);
  return true;
}();

// Uses EXPECT and an early return because ASSERT needs a void function. The returned wstring is
// copied before loaded lets go of the preset that handed out the pointer.
std::wstring NameOf(const std::string& names) {
  const Loaded loaded = LoadText(Document(names + Stream("container", kMp4Remux)));
  EXPECT_EQ(loaded.hr, S_OK);
  if (!loaded.preset) return L"";
  LPCWSTR name = nullptr;
  EXPECT_EQ(loaded.preset->GetName(&name), S_OK);
  return name;
}

// The name of the interface's language, else the one with the lowest
// language id: normally the name without "lang".
TEST(PresetLanguageTest, TheInterfaceLanguageChoosesTheNameElseTheDefaultOne) {
  ASSERT_TRUE(kLocaleSet);
  const struct {
    std::string names;
    const wchar_t* japanese;
    const wchar_t* german;
  } cases[] = {
      {"<presetName lang=\"ja-JP\">山田の設定</presetName><presetName>Default</presetName>", L"山田の設定", L"Default"},
      {"<presetName>Default</presetName><presetName lang=\"de-DE\">Müller Vorgabe</presetName>", L"Default",
       L"Müller Vorgabe"},
      {"<presetName lang=\"JA-jp\">大文字</presetName><presetName lang=\"de-de\">klein</presetName>", L"大文字",
       L"klein"},
      {"<presetName lang=\"ja-JP\">最初</presetName><presetName lang=\"ja-JP\">二番目</presetName>", L"最初", L"最初"},
      {"<presetName lang=\"en-US\">English</presetName><presetName lang=\"fr-FR\">Français</presetName>", L"English",
       L"English"},
      {"<presetName lang=\"xx-YY\">Unknown</presetName><presetName>Default</presetName>", L"Unknown", L"Unknown"},
      {"<presetName lang=\"de-DE\">Müller</presetName><presetName lang=\"ja_JP\">下線</presetName>", L"下線",
       L"Müller"},
  };
  // In the en-US and fr-FR row neither language is the interface's, so the lower id decides: 1033
  // against 1036 gives "English" in both builds. Where ja-JP occurs twice, the first one stands.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names);
    EXPECT_EQ(NameOf(c.names), kJapanese ? c.japanese : c.german);
  }
}

TEST(PresetLanguageTest, EveryNameTheLanguageAndTheChoiceAreLogged) {
  ASSERT_TRUE(kLocaleSet);
  const Loaded loaded = LoadText(Document(
      "<presetName lang=\"ja-JP\">山田</presetName><presetName>Müller</presetName>" + Stream("container", kMp4Remux)));
  ASSERT_EQ(loaded.hr, S_OK);
  // The whole log is compared, so an extra, absent or reordered line fails. The container line
  // comes first although its element follows the names in the document.
  const std::vector<RecordingTeskLogger::Line> expected = {
      {Level::Info, L"container guid : E9334E8A-7E67-4E7F-A65F-8AD55D74A8BC"},
      {Level::Info, L"PresetName : 山田, Lang : ja-JP (1041)"},
      {Level::Info, L"PresetName : Müller, Lang :  (0)"},
      {Level::Info, kJapanese ? L"current UILang : 1041" : L"current UILang : 1031"},
      {Level::Info, kJapanese ? L"selected PresetName : 山田" : L"selected PresetName : Müller"},
  };
  EXPECT_EQ(loaded.lines, expected);
}

}  // namespace
