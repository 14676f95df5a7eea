// Feeds the finder's condition loading a bounded number of mutated condition
// lists made from valid records, under the sanitizers: any crash, read past
// a record, or undefined behaviour fails the run. Every list is loaded by
// every item, which then filters a few clips, names its condition and saves
// it; what an item saved must load back to the same record, named and
// filtering as the condition it showed after the first load. Every eighth
// list also goes through the preset store as Base64 rows of t_condition,
// with its GUID and Base64 texts mutated as well. The same seed gives the
// same run.
//
//   FinderConditionFuzz [iterations [seed]]

#include <sqlite3.h>

#include <QApplication>
#include <QFont>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "FinderTestClips.h"
#include "SortFixtureClips.h"
#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"
#include "YolFileBrowser/finder/CFinderAge.h"
#include "YolFileBrowser/finder/CFinderCmbSex.h"
#include "YolFileBrowser/finder/CFinderLabel.h"
#include "YolFileBrowser/finder/CFinderRecdate.h"
#include "YolFileBrowser/finder/CFinderRectime.h"
#include "YolFileBrowser/finder/CFinderSpecialLabel.h"
#include "YolFileBrowser/finder/CFinderText.h"
#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "YolFileBrowser/store/GuidText.h"
#include "platform/crypto/Base64.h"
#include "platform/text/Utf.h"

namespace {

using platform::ComPtr;
using Bytes = std::vector<BYTE>;

// A condition as plain values, detached from any list, so that it can be mutated and compared byte
// by byte.
struct Record {
  GUID kind;
  Bytes data;
};

// The kinds a record can be relabelled with. The last GUID is none of the named finder kinds, so
// lists also carry records of an unknown kind.
const GUID kKinds[] = {kFinderFavouritesCondition,
                       kFinderLabelCondition,
                       kFinderTitleCondition,
                       kFinderRecordDateCondition,
                       kFinderRecordTimeCondition,
                       kFinderPathCondition,
                       kFinderCommentCondition,
                       kFinderPatientNameCondition,
                       kFinderPatientIdCondition,
                       kFinderDepartmentCondition,
                       kFinderSexCondition,
                       kFinderAgeCondition,
                       platform::MakeGuid("00000000-0000-0000-0000-000000000001")};

// Patterns laid over record data, in little-endian order like the records. Random single bytes
// would seldom form them.
const Bytes kTokens[] = {
    {0xFF, 0xFF, 0xFF, 0x7F},  // INT_MAX
    {0x00, 0x00, 0x00, 0x80},  // INT_MIN
    {0xFF, 0xFF, 0xFF, 0xFF},  // -1
    {0x00, 0xD8},              // a lone high surrogate
    {0x00, 0xDC},              // a lone low surrogate
    {0x3D, 0xD8, 0x00, 0xDE},  // a surrogate pair
    {0x00, 0x00},              // a terminator
    {0xFF, 0xFF},              // year or field 65535
    {0x0D, 0x00},              // month 13
    {0x1D, 0x00},              // day 29
    {0x08},
    {0x07},
};

// The day of the week stays 0 whatever the date is, so these dates do not agree with their weekday
// in general.
SYSTEMTIME Day(WORD year, WORD month, WORD day) { return SYSTEMTIME{year, month, 0, day, 0, 0, 0, 0}; }

std::vector<Record> Seeds() {
  std::vector<Record> seeds;
  for (const GUID& kind : {kFinderFavouritesCondition, kFinderRecordTimeCondition, kFinderSexCondition})
    for (const INT value : {0, 1, 2, 3, -1}) seeds.push_back({kind, EncodeFinderInt(value)});
  // The texts cover an empty one, which is just a terminator, letters outside ASCII, a surrogate
  // pair between two plain letters, and conversion specifiers that would do harm if a text were
  // ever used as a printf format.
  for (const GUID& kind : {kFinderTitleCondition, kFinderPathCondition, kFinderCommentCondition,
                           kFinderPatientNameCondition, kFinderPatientIdCondition, kFinderDepartmentCondition})
    for (const wchar_t* text : {L"", L"Knee", L"Müller", L"山田 太郎", L"a\U0001F600b", L"%s%n"})
      seeds.push_back({kind, EncodeFinderText(text)});
  seeds.push_back({kFinderLabelCondition, EncodeFinderLabel({{1, 0, 1, 0, 0}, 0, 0})});
  seeds.push_back({kFinderLabelCondition, EncodeFinderLabel({{0, 0, 0, 0, 1}, 1, 1})});
  // The first date lies after the second, so a reversed range is among the seeds for each of these
  // kinds.
  for (const INT kind : {0, 1, 5, 6, 7, 8})
    seeds.push_back({kFinderRecordDateCondition,
                     EncodeFinderRecordDate({kind, Day(2024, 2, 29), Day(2023, 12, 31), Day(2024, 5, 8)})});
  // Cut to the short length, the form without the single date that the reader accepts beside the
  // full one.
  Bytes shortDate = EncodeFinderRecordDate({6, Day(2020, 1, 1), Day(2024, 1, 1), std::nullopt});
  shortDate.resize(kFinderRecordDateShortLength);
  seeds.push_back({kFinderRecordDateCondition, shortDate});
  // Both bounds given, then -1 in either place.
  for (const FinderAgeData age : {FinderAgeData{20, 60}, FinderAgeData{-1, 30}, FinderAgeData{40, -1}})
    seeds.push_back({kFinderAgeCondition, EncodeFinderAge(age)});
  return seeds;
}

// Makes the given number of edits in place, each one of six: flip a bit, overwrite a byte, lay a
// token over the data, truncate, erase a byte, insert a byte. It serves byte vectors and strings
// alike, hence the cast to Value. The numbers come straight from the generator by remainder,
// because the results of the standard distributions differ between libraries and a seed would not
// give the same run everywhere.
template <typename Sequence>
void Mutate(Sequence& bytes, std::mt19937& random, int edits) {
  using Value = typename Sequence::value_type;
  for (int e = 0; e < edits; ++e) {
    // With nothing to edit the position is 0 and no remainder by zero is taken. The cases that
    // touch a byte test for an empty sequence themselves, while an insertion still works and lets
    // an emptied sequence grow again.
    const std::size_t at = bytes.empty() ? 0 : random() % bytes.size();
    switch (random() % 6) {
      case 0:
        if (!bytes.empty()) bytes[at] = static_cast<Value>(bytes[at] ^ (1u << (random() % 8)));
        break;
      case 1:
        if (!bytes.empty()) bytes[at] = static_cast<Value>(random());
        break;
      case 2: {
        const Bytes& token = kTokens[random() % std::size(kTokens)];
        // A token is cut off at the end of the data, so this case leaves the length alone. {0xFF,
        // 0xFF, 0xFF, 0x7F} at position 6 of 8 bytes writes two bytes.
        for (std::size_t i = 0; i < token.size() && at + i < bytes.size(); ++i)
          bytes[at + i] = static_cast<Value>(token[i]);
        break;
      }
      case 3:
        // The position lies below the size, so this shortens the data, down to nothing for
        // position 0.
        bytes.resize(at);
        break;
      case 4:
        if (!bytes.empty()) bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at));
        break;
      default:
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<Value>(random()));
    }
  }
}

// One to four records: seeds of any kind, mutated or not, some under
// another kind's GUID.
std::vector<Record> MutatedList(const std::vector<Record>& seeds, std::mt19937& random) {
  std::vector<Record> records;
  for (int count = 1 + static_cast<int>(random() % 4); count > 0; --count) {
    Record record = seeds[random() % seeds.size()];
    // One record in four gets a kind drawn at random, so an item meets data laid out for another.
    // The draw can also hit the record's own kind.
    if (random() % 4 == 0) record.kind = kKinds[random() % std::size(kKinds)];
    // Three records in four get one to four edits. The rest keep their bytes, so valid conditions
    // stay part of the run.
    if (random() % 4 != 0) Mutate(record.data, random, 1 + static_cast<int>(random() % 4));
    records.push_back(std::move(record));
  }
  return records;
}

ComPtr<IYolCatalogInfoCondition> ListOf(const std::vector<Record>& records) {
  ComPtr<IYolCatalogInfoCondition> list;
  if (FAILED(CreateCatalogInfoCondition(list.ReleaseAndGetAddressOf()))) return nullptr;
  for (const Record& record : records)
    if (FAILED(list->AddCondition(MakeFinderCondition(record.kind, record.data)))) return nullptr;
  return list;
}

std::vector<Record> RecordsOf(IYolCatalogInfoCondition* list) {
  std::vector<Record> records;
  for (ULONG i = 0; i < list->GetConditionCount(); ++i) {
    const FinderCondition* record = list->GetCondition(i);
    IByteBuffer* data = record->conditionData.Get();
    // Copies the bytes, so the records outlive the list. Each record must have a buffer, since its
    // data is read without a test for null.
    records.push_back({record->conditionGuid, Bytes(data->GetData(), data->GetData() + data->GetLength())});
  }
  return records;
}

// The preset store over a database in memory, with a preset whose rows of
// t_condition the fuzz writes itself.
class Store {
 public:
  Store() {
    sqlite3_open(":memory:", &db_);
    manager_ = std::make_unique<CCatalogInfoManagerImpl>(nullptr, nullptr, nullptr, db_, nullptr);
    if (FAILED(manager_->CreateTables())) {
      std::fprintf(stderr, "the preset store's tables cannot be made\n");
      std::abort();
    }
  }
  ~Store() {
    manager_.reset();
    sqlite3_close(db_);
  }

  // The list the store loads from the rows.
  ComPtr<IYolCatalogInfoCondition> Load(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Starts from an empty table, so that the list holds nothing from the round before.
    sqlite3_exec(db_, "DELETE FROM t_condition;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db_,
                       "INSERT INTO t_condition (CatalogName, ConditionGuid, ConditionData) VALUES ('Fuzz', ?, ?);", -1,
                       &insert, nullptr);
    for (const auto& [guid, data] : rows) {
      // The lengths are passed because a mutated text can contain a zero byte; with -1 SQLite
      // would stop reading there.
      sqlite3_bind_text(insert, 1, guid.c_str(), static_cast<int>(guid.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, data.c_str(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      // Makes the statement ready for the next row. A reset keeps the bound values, which does no
      // harm as both are bound anew each time.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ComPtr<IYolCatalogInfo> preset;
    // Bears the same catalog name as the inserted rows.
    if (FAILED(CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Fuzz", kCatalogSmartFlag | kCatalogTypeUser,
                                 nullptr, nullptr)) ||
        FAILED(manager_->LoadDbConditionInfo(preset.Get())))
      return nullptr;
    return platform::QueryAs<IYolCatalogInfoCondition>(preset.Get());
  }

 private:
  sqlite3* db_ = nullptr;
  std::unique_ptr<CCatalogInfoManagerImpl> manager_;
};

// The store's rows of the records, their GUID and Base64 texts mutated now
// and then.
std::vector<std::pair<std::string, std::string>> RowsOf(const std::vector<Record>& records, std::mt19937& random) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Record& record : records) {
    std::string guid = platform::WideToUtf8(FormatGuidText(record.kind));
    std::string data = platform::crypto::Base64EncodeLines(record.data);
    // The text damage comes on top of any damage to the record itself: one edit for a GUID in
    // four, one to three edits for a Base64 text in three. So the store meets malformed text as
    // well as well-formed text of malformed records.
    if (random() % 4 == 0) Mutate(guid, random, 1);
    if (random() % 3 == 0) Mutate(data, random, 1 + static_cast<int>(random() % 3));
    rows.emplace_back(std::move(guid), std::move(data));
  }
  return rows;
}

// The fold over the comma operator runs from left to right, so the items stand in the order of the
// template arguments. Each caption is numbered before its item is added: "Item 1", "Item 2" and so
// on.
template <typename... Item>
std::vector<std::unique_ptr<CFinderItemView>> MakeItems(const FinderItemContext& context) {
  std::vector<std::unique_ptr<CFinderItemView>> items;
  (items.push_back(std::make_unique<Item>(nullptr, L"Item " + std::to_wstring(items.size() + 1), 1, context)), ...);
  return items;
}

FinderClipSet Clips() {
  // Recorded and born on 29 February, which gives the age calculation a leap day at both ends.
  FinderTestClip patient{L"patient"};
  patient.spec.record = {.title = L"Knee Müller",
                         .recordDate = Date(2024, 2, 29, 12, 0),
                         .label = kClipLabel2,
                         .medicalTexts = L"山田",
                         .sex = 2,
                         .dateOfBirth = Date(1980, 2, 29)};
  // Recorded 30 years before the date of birth, with 9 as the sex.
  FinderTestClip unborn{L"unborn"};
  unborn.spec.record = {
      .recordDate = Date(2000, 1, 1), .medicalTexts = L"m", .sex = 9, .dateOfBirth = Date(2030, 1, 1)};
  // Date fields beyond any calendar, such as month 13 and hour 25, and a date of birth that is all
  // zeros. They reach the filters as they are.
  FinderTestClip broken{L"broken"};
  broken.spec.rawRecordDate = SYSTEMTIME{65535, 13, 9, 0, 25, 61, 61, 1000};
  broken.spec.record.medicalTexts = L"";
  broken.spec.record.dateOfBirth = SYSTEMTIME{0, 0, 0, 0, 0, 0, 0, 0};
  // Recorded on the day the fixed clock in main shows, which is also this patient's 64th birthday.
  FinderTestClip today{L"today"};
  today.spec.record = {.title = L"山田",
                       .recordDate = Date(2024, 5, 8, 9, 30),
                       .label = kClipLabel1 | kClipLabel5,
                       .specialLabel = 1,
                       .medicalTexts = L"Knee",
                       .sex = 1,
                       .dateOfBirth = Date(1960, 5, 8)};
  return FinderClipSet({patient, unborn, broken, today, TitledClip(L"plain", L"x")});
}

// Loads the list into every item, filters, names and saves; an item's saved
// record must load back to the same record. False on the first fault.
bool Exercise(const std::vector<std::unique_ptr<CFinderItemView>>& items, IYolCatalogInfoCondition* list,
              const FinderClipSet& clips) {
  FinderClipList survivors = clips.List();
  for (const auto& item : items) {
    if (item->LoadCondition(list) != S_OK) {
      std::fprintf(stderr, "an item refused a list\n");
      return false;
    }
    FinderClipList filtered = clips.List();
    item->FilterClips(filtered);
    const std::wstring shown = item->GetConditionText();
    item->FilterClips(survivors);
    ComPtr<IYolCatalogInfoCondition> saved;
    if (FAILED(CreateCatalogInfoCondition(saved.ReleaseAndGetAddressOf()))) return false;
    if (FAILED(item->SaveCondition(saved.Get()))) continue;
    const std::vector<Record> first = RecordsOf(saved.Get());
    if (item->LoadCondition(saved.Get()) != S_OK) {
      std::fprintf(stderr, "item \"%s\": refused the record it saved\n",
                   platform::WideToUtf8(item->GetItemCaption()).c_str());
      return false;
    }
    // What the item showed and applied after the load is what it kept.
    FinderClipList refiltered = clips.List();
    item->FilterClips(refiltered);
    if (item->GetConditionText() != shown || clips.Names(refiltered) != clips.Names(filtered)) {
      std::fprintf(stderr, "item \"%s\": shown \"%s\" keeping %s, saved and loaded \"%s\" keeping %s\n",
                   platform::WideToUtf8(item->GetItemCaption()).c_str(), platform::WideToUtf8(shown).c_str(),
                   platform::WideToUtf8(clips.Names(filtered)).c_str(),
                   platform::WideToUtf8(item->GetConditionText()).c_str(),
                   platform::WideToUtf8(clips.Names(refiltered)).c_str());
      return false;
    }
    ComPtr<IYolCatalogInfoCondition> again;
    if (FAILED(CreateCatalogInfoCondition(again.ReleaseAndGetAddressOf()))) return false;
    if (FAILED(item->SaveCondition(again.Get()))) {
      std::fprintf(stderr, "item \"%s\": cannot save again what it loaded\n",
                   platform::WideToUtf8(item->GetItemCaption()).c_str());
      return false;
    }
    const std::vector<Record> second = RecordsOf(again.Get());
    const bool same = first.size() == second.size() &&
                      std::equal(first.begin(), first.end(), second.begin(),
                                 [](const Record& a, const Record& b) { return a.kind == b.kind && a.data == b.data; });
    if (!same) {
      std::fprintf(stderr, "item \"%s\": its saved record loads back differently\n",
                   platform::WideToUtf8(item->GetItemCaption()).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which picks the platform then. The run needs
  // no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Text that is not a number reads as 0, and 0 iterations end at once with success.
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  // Qt is shown the program name alone, so it does not look at the iteration count and the seed.
  // QApplication keeps a reference to this variable, which must therefore live as long as the
  // application.
  int qtArguments = 1;
  QApplication application(qtArguments, argv);
  QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  // The clock stands still at 8 May 2024, 10:00 (the 3 is the day of the week), so conditions that
  // depend on today give the same result on any day the run takes place.
  const FinderItemContext context{std::make_shared<CBrowserSetting>(nullptr, nullptr, nullptr),
                                  [] { return SYSTEMTIME{2024, 5, 3, 8, 10, 0, 0, 0}; }, CJovLog(nullptr)};
  // Widgets, so they can be made only once the application exists. The same items serve all lists
  // and carry their state from one to the next.
  const auto items =
      MakeItems<CFinderSpecialLabel, CFinderLabel, CFinderTitle, CFinderRecdate, CFinderRectime, CFinderPath,
                CFinderComment, CFinderPatientName, CFinderPatientID, CFinderDepartment, CFinderCmbSex, CFinderAge>(
          context);
  const FinderClipSet clips = Clips();
  const std::vector<Record> seeds = Seeds();
  Store store;
  std::mt19937 random(seed);
  long fromStore = 0;
  for (long i = 0; i < iterations; ++i) {
    const std::vector<Record> records = MutatedList(seeds, random);
    ComPtr<IYolCatalogInfoCondition> list = ListOf(records);
    // Lists 0, 8, 16 and so on are replaced by what the store reads back from their rows.
    if (i % 8 == 0) {
      list = store.Load(RowsOf(records, random));
      fromStore += list ? static_cast<long>(list->GetConditionCount()) : 0;
    }
    if (!list || !Exercise(items, list.Get(), clips)) {
      // The number counts from 0. As the items and the generator carry state along, repeat a fault
      // with the same seed and more iterations than this number, not with the one list alone.
      std::fprintf(stderr, "fault at list %ld of seed %u\n", i, seed);
      return 1;
    }
  }
  std::printf("%ld lists, %ld records read back from the store\n", iterations, fromStore);
  return 0;
}
