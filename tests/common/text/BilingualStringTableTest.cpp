/*
 * Checks which of two texts a table of ids returns. The default QLocale decides at the time of
 * each call, with Japanese giving the second text and the other languages tried giving the first,
 * unless ForceLanguage overrides it for that table.
 */
#include "common/text/BilingualStringTable.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace {

// Id 8 is left out to test an unknown id, and id 12 has an empty English text, which must not fall
// back to the Japanese one.
constexpr BilingualString kStrings[] = {
    {7, L"Error", L"エラー"},
    {9, L"Confirm", L"確認"},
    {12, L"", L"空"},
};

// Sets the process locale for one test and puts the one before back.
class LocaleScope {
 public:
  // before_ is built ahead of this body, so it holds the default locale from before the change.
  explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
  ~LocaleScope() { QLocale::setDefault(before_); }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  const QLocale before_;
};

TEST(BilingualStringTable, EachIdGivesItsTextInTheLocalesLanguage) {
  struct Case {
    QLocale::Language language;
    UINT id;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {QLocale::English, 7, L"Error"}, {QLocale::Japanese, 7, L"エラー"}, {QLocale::English, 9, L"Confirm"},
      {QLocale::Japanese, 9, L"確認"}, {QLocale::German, 9, L"Confirm"},  {QLocale::English, 12, L""},
      {QLocale::Japanese, 12, L"空"},  {QLocale::English, 8, L""},        {QLocale::Japanese, 8, L""},
  };
  const BilingualStringTable table{kStrings};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << QLocale::languageToString(c.language).toStdString() << " " << c.id);
    const LocaleScope locale(c.language);
    EXPECT_EQ(table.Load(c.id), c.expected);
  }
}

TEST(BilingualStringTable, AForcedLanguageWinsOverTheLocaleUntilItIsReset) {
  BilingualStringTable table{kStrings};
  const LocaleScope locale(QLocale::Japanese);
  table.ForceLanguage(false);
  EXPECT_EQ(table.Load(7), L"Error");
  EXPECT_EQ(table.Text(L"OK", L"はい"), L"OK");
  table.ForceLanguage(true);
  {
    // The locale now contradicts the forced language, which has to win.
    const LocaleScope english(QLocale::English);
    EXPECT_EQ(table.Load(7), L"エラー");
    EXPECT_EQ(table.Text(L"OK", L"はい"), L"はい");
  }
  table.ForceLanguage(false);
  // After the reset the outer Japanese locale decides again, not the last forced English.
  table.ResetLanguage();
  EXPECT_EQ(table.Load(7), L"エラー");
  // Each table keeps its own forced language.
  const BilingualStringTable other{kStrings};
  table.ForceLanguage(false);
  EXPECT_EQ(other.Load(7), L"エラー");
}

}  // namespace
