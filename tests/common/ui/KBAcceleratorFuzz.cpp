// Feeds the shortcut object's file reader a bounded number of mutated
// shortcut files made from a valid one (every other one kept well-formed,
// with other numbers in its elements and items repeated or dropped; the
// rest cut, flipped and spliced), under the sanitizers: any crash or
// undefined behaviour fails the run, and so does a list that is no longer
// the defaults' entries (same ids, commands and categories in the same
// order) with keys a keyboard can send, texts that do not follow the keys,
// or assignments that do not survive a save and a load. The same seed gives
// the same run.
//
//   KBAcceleratorFuzz [iterations [seed]]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/ui/CKBAccelerator.h"
#include "common/ui/KeyNames.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"
#include "support/XmlValueMutation.h"

namespace {

using platform::ComPtr;

// These two flags must be set in every accelerator that CheckList sees.
constexpr BYTE kPlain = FVIRTKEY | FNOINVERT;
constexpr BYTE kAllModifiers = kPlain | FSHIFT | FCONTROL | FALT;

// Pieces to splice in at random places: tags of the format and some that differ only in case,
// numbers beyond 64 bits, entities, and bytes that are not valid UTF-8.
const std::string kTokens[] = {
    "<item>",
    "</item>",
    "<ID>",
    "</ID>",
    "<id>1004</id>",
    "<key>",
    "</key>",
    "<KEY>8</KEY>",
    "<alt>1</alt>",
    "<shift>7</shift>",
    "1000",
    "2001",
    "-1",
    "0",
    "255",
    "254",
    "65537",
    "99999999999999999999",
    "-99999999999999999999",
    "<?xml version=\"1.0\"?>",
    "<!-- x -->",
    "<![CDATA[12]]>",
    "&amp;",
    "&#x41;",
    "\xEF\xBB\xBF",
    "\xC3\x28",
    "<!DOCTYPE x [<!ENTITY a \"b\">]>",
    "&a;",
    "<itemList>",
    "</itemList>",
    "<kbAccelerator/>",
    "<sov5client>",
};

// Some commands have two entries, such as 57634 under ids 1000 and 1001, so the rule that a
// command's text comes from its first entry with a key is put to use.
JOV_KB_ACCEL_SETTING_LIST Defaults() {
  const struct {
    INT id;
    WORD command;
    WORD key;
    BYTE modifiers;
    INT category;
  } rows[] = {{1000, 57634, 0x43, kPlain | FCONTROL, 2},
              {1001, 57634, 0x2D, kPlain | FCONTROL, 2},
              {1004, 57643, 0x08, kPlain | FALT, 2},
              {1200, 22838, 0x0D, kPlain, 1},
              {1201, 22838, 0x20, kPlain, 1},
              {1305, 329, 0x25, kPlain, 1},
              {1502, 22782, 0xDB, kPlain, 2},
              {1700, 22856, 0x46, kPlain | FCONTROL, 4},
              {1900, 3009, 0x25, kPlain, 256},
              {2001, 3012, 0x1B, kPlain, 256}};
  JOV_KB_ACCEL_SETTING_LIST list;
  for (const auto& row : rows)
    list.push_back(MakeDefaultKBAccelSetting(row.id, {row.modifiers, row.key, row.command}, row.category, L""));
  return list;
}

// Values around the limits of 8, 16 and 32 bits, and texts that are numbers only in part or not at
// all.
const std::string kNumbers[] = {"0",
                                "1",
                                "-1",
                                "8",
                                "254",
                                "255",
                                "256",
                                "65535",
                                "65536",
                                "1000",
                                "1004",
                                "1502",
                                "2001",
                                "7777",
                                "2147483648",
                                "-2147483649",
                                "99999999999999999999",
                                "",
                                " 12",
                                "0x41",
                                "1e3",
                                "abc"};

// Makes one to four edits. Out of twelve draws, two flip a bit, one replaces a byte, four insert a
// token, two erase, two repeat a stretch and one cuts the rest off.
void Mutate(std::string& text, std::mt19937& random) {
  const int edits = 1 + static_cast<int>(random() % 4);
  for (int e = 0; e < edits; ++e) {
    // An earlier edit may have emptied the text; position 0 avoids a remainder by zero, and the
    // cases that write to a byte check for it again.
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 12) {
      case 0:
      case 1:
        if (!text.empty()) text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 2:
        if (!text.empty()) text[at] = static_cast<char>(random());
        break;
      case 3:
      case 4:
      case 5:
      case 6:
        text.insert(at, kTokens[random() % std::size(kTokens)]);
        break;
      case 7:
      case 8:
        text.erase(at, random() % 24);
        break;
      case 9:
      case 10: {
        const std::size_t length = std::min<std::size_t>(random() % 200, text.size() - at);
        // substr makes a copy first, so the text can be inserted into itself.
        text.insert(at, text.substr(at, length));
        break;
      }
      default:
        text.resize(at);
        break;
    }
  }
}

std::vector<ACCEL> Assignments(IJovKBAccelerator& keys) {
  std::vector<ACCEL> entries;
  keys.GetAccelerators(0xFFFFFFFF, entries);
  return entries;
}

// Empty when the object's list holds; otherwise what is wrong.
std::string CheckList(IJovKBAccelerator& keys, const JOV_KB_ACCEL_SETTING_LIST& defaults) {
  JOV_KB_ACCEL_SETTING_LIST list;
  keys.GetSettings(list);
  if (list.size() != defaults.size()) return "the list lost or gained entries";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const _JOV_KB_ACCEL_SETTING& record = *list[i];
    if (record.id != defaults[i]->id || record.accel.cmd != defaults[i]->accel.cmd ||
        record.category != defaults[i]->category)
      return "an entry changed its identity";
    // Key 0 passes, since it stands for an entry without a shortcut.
    if (record.accel.key > 0xFE) return "a key no keyboard sends";
    // The first half wants both fixed flags present, the second no bit beyond shift, control and
    // alt. FVIRTKEY alone fails the first; an unknown bit fails the second.
    if ((record.accel.fVirt & kPlain) != kPlain || (record.accel.fVirt & ~kAllModifiers) != 0)
      return "a modifier byte outside the accelerator flags";
    if (record.keyName != GetKeyName(record.accel.key)) return "a key name that is not its key's";
  }
  // Works out each command's text afresh: the first entry in list order with that command and a
  // key. If id 1000 lost its key, command 57634 would show the key of 1001; with no key left the
  // text is empty.
  for (const auto& record : list) {
    std::wstring expected;
    for (const auto& other : list) {
      if (other->accel.cmd == record->accel.cmd && other->accel.key != 0) {
        expected = FormatShortcutText(other->accel);
        break;
      }
    }
    if (keys.GetKeyText(record->accel.cmd) != expected) return "a shortcut text that is not its first entry's";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  TemporaryFolder folder;
  auto product = FakeProduct::Create(platform::WideFromPath(folder.Path()));
  const JOV_KB_ACCEL_SETTING_LIST defaults = Defaults();
  const std::filesystem::path file = folder.File("Fuzz.xml");
  // Each call gives a new object with the defaults, so nothing read from one file can hide a fault
  // in the next.
  auto make = [&] {
    ComPtr<IJovKBAccelerator> keys;
    // A failure leaves keys null, which ends the run at its first use.
    (void)CreateKBAccelerator(keys.ReleaseAndGetAddressOf(), product.Get(), nullptr, L"Fuzz.xml", defaults);
    return keys;
  };

  // The seed file: the defaults with a few entries reassigned.
  std::string seedFile;
  {
    ComPtr<IJovKBAccelerator> keys = make();
    JOV_KB_ACCEL_SETTING_LIST list;
    keys->GetSettings(list);
    // The command is carried over, because CheckList takes a changed one as a fault.
    list[0]->accel = {kPlain | FSHIFT | FALT, 0x56, list[0]->accel.cmd};
    // Entry 3 is id 1200, so the seed file also holds an entry without a key, and command 22838 is
    // left to id 1201.
    list[3]->accel.key = 0;
    keys->SetSettings(list);
    if (FAILED(keys->Save())) return 1;
    seedFile = ReadWholeFile(file.string());
  }

  std::mt19937 random(seed);
  long refused = 0;
  for (long i = 0; i < iterations; ++i) {
    // Starts from the seed file each time, so damage does not add up from one file to the next.
    std::string text = seedFile;
    if (i % 2)
      MutateXmlValues(text, random, "item", kNumbers);
    else
      Mutate(text, random);
    // Removed first, so that finding it after the load means this very file was refused.
    std::filesystem::remove(folder.File("Fuzz.xml.bad"));
    // The stream closes within the statement, so the whole text is on disk before Load reads it;
    // binary mode keeps the bytes as mutated.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    ComPtr<IJovKBAccelerator> keys = make();
    const HRESULT load = keys->Load();
    if (std::filesystem::exists(folder.File("Fuzz.xml.bad"))) ++refused;
    // A refused file is no excuse: Load must still return S_OK and leave a list that passes the
    // checks.
    std::string fault = load == S_OK ? CheckList(*keys, defaults) : "the load failed";
    if (fault.empty() && i % 4 == 0) {
      if (FAILED(keys->Save())) {
        fault = "the save failed";
      } else {
        ComPtr<IJovKBAccelerator> again = make();
        if (again->Load() != S_OK) fault = "the saved file did not load";
        const std::vector<ACCEL> saved = Assignments(*keys);
        const std::vector<ACCEL> loaded = Assignments(*again);
        // If the second load failed, fault is already set and the loop does not touch the loaded
        // entries.
        for (std::size_t e = 0; e < saved.size() && fault.empty(); ++e)
          if (saved[e].key != loaded[e].key || saved[e].fVirt != loaded[e].fVirt) fault = "an assignment was lost";
      }
    }
    if (!fault.empty()) {
      // The file's number and the seed are enough to repeat the fault: the same seed with more
      // iterations than that number reaches the same file.
      std::fprintf(stderr, "fault at file %ld of seed %u: %s\n", i, seed, fault.c_str());
      return 1;
    }
  }
  std::printf("%ld files, %ld refused and kept aside\n", iterations, refused);
  return 0;
}
