/*
 * Turns a locale name into the numeric Windows language id by a linear search of a fixed table, so
 * the order of the entries does not matter. The system's own language takes the same path once its
 * Qt name has been brought into the table's form. Both lookups answer 0 for a language outside the
 * table.
 */
#include "JovExEncode/presetfile/PresetLanguage.h"

#include <QLocale>
#include <algorithm>
#include <string>

namespace presetfile {
namespace {

struct LocaleId {
  std::string_view name;
  INT id;
};

// The languages the product's presets are written in, and their neighbours.
constexpr LocaleId kLocales[] = {
    {"ar-SA", 0x0401}, {"zh-TW", 0x0404}, {"cs-CZ", 0x0405}, {"da-DK", 0x0406}, {"de-DE", 0x0407}, {"el-GR", 0x0408},
    {"en-US", 0x0409}, {"fi-FI", 0x040B}, {"fr-FR", 0x040C}, {"he-IL", 0x040D}, {"hu-HU", 0x040E}, {"it-IT", 0x0410},
    {"ja-JP", 0x0411}, {"ko-KR", 0x0412}, {"nl-NL", 0x0413}, {"nb-NO", 0x0414}, {"pl-PL", 0x0415}, {"pt-BR", 0x0416},
    {"ru-RU", 0x0419}, {"sv-SE", 0x041D}, {"th-TH", 0x041E}, {"tr-TR", 0x041F}, {"id-ID", 0x0421}, {"vi-VN", 0x042A},
    {"zh-CN", 0x0804}, {"de-CH", 0x0807}, {"en-GB", 0x0809}, {"es-MX", 0x080A}, {"pt-PT", 0x0816}, {"de-AT", 0x0C07},
    {"zh-HK", 0x0C04}, {"en-AU", 0x0C09}, {"es-ES", 0x0C0A}, {"fr-CA", 0x0C0C}, {"en-CA", 0x1009},
};

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

INT LocaleNameToId(std::string_view name) {
  for (const auto& locale : kLocales) {
    // The sizes are compared first because std::equal takes its length from name alone and would
    // read past a shorter table entry.
    if (locale.name.size() == name.size() && std::equal(name.begin(), name.end(), locale.name.begin(),
                                                        [](char a, char b) { return LowerAscii(a) == LowerAscii(b); }))
      return locale.id;
  }
  return 0;
}

INT UiLanguageId() {
  // Qt names locales "ja_JP"; the table has the system's "ja-JP".
  std::string name = QLocale::system().name().toStdString();
  // For example, "ja_JP" becomes "ja-JP" and gives 0x0411, while Qt's "C" locale matches nothing
  // and gives 0.
  std::replace(name.begin(), name.end(), '_', '-');
  return LocaleNameToId(name);
}

}  // namespace presetfile
