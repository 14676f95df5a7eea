// Feeds the content file reader a bounded number of mutated files made from
// valid ones, under the sanitizers: any crash, leak or undefined behaviour
// fails the run. The valid files are one of each protection mode, the one
// in password mode with an item password of its own salt, and any files
// named on the command line. Every loaded document is also saved, so the
// writer sees whatever the reader let through. The same seed gives the same
// run.
//
//   ContentReaderFuzz [iterations [seed [seed files...]]]

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>

#include "ContentModelDump.h"
#include "PaxContentParser/cipher/CPasswordCryptString.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Pieces that steer a mutation towards the reader's own paths.
const char* const kTokens[] = {
    "<",
    ">",
    "/>",
    "</",
    "\"",
    "&amp;",
    "&#0;",
    "&e;",
    "<![CDATA[x]]>",
    "<!DOCTYPE x>",
    "<!-- c -->",
    "<?pi x?>",
    "<channel>",
    "</channel>",
    "<movie>",
    "</movie>",
    "<remark>",
    "<remarkList>",
    "index=\"-1\"",
    "id=\"4294967296\"",
    ":",
    "=\"\"",
    "\xC3",
    "\xF0\x9F",
    "<medicalInfo>",
    "<additionalInfo encryption=\"1\">",
    "passwordSalt=\"AAAA\"",
    "password=\"@@\"",
    "version=\"2\"",
    "2024/01/02",
    "\r\n",
};

std::string Mutate(std::string text, std::mt19937& random) {
  const int steps = 1 + static_cast<int>(random() % 4);
  for (int step = 0; step < steps; ++step) {
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 6) {
      case 0:
        if (!text.empty()) text[at] = static_cast<char>(random());
        break;
      case 1:
        text.insert(at, kTokens[random() % std::size(kTokens)]);
        break;
      case 2:
        text.erase(at, random() % 64);
        break;
      case 3:
        text.insert(at, text.substr(random() % (text.size() + 1), random() % 256));
        break;
      case 4:
        text.resize(at);
        break;
      default:
        if (!text.empty()) std::swap(text[at], text[random() % text.size()]);
        break;
    }
  }
  return text;
}

constexpr const wchar_t* kPassword = L"fuzz";

// A channel whose password is protected in password mode under a salt of
// its own, as another writer may put it.
std::string ChannelWithSaltedPassword() {
  static constexpr const wchar_t* kSalt = L"c2FsdCBvZiB0aGUgaXRlbQ==";
  CPasswordKeyCache keys;
  platform::ComPtr<IContentCipher> cipher;
  if (FAILED(CPasswordCryptString::Create(cipher.ReleaseAndGetAddressOf(), kPassword, kSalt, keys))) return {};
  return "<channel id=\"9\" username=\"u\" password=\"" + platform::WideToUtf8(cipher->Encrypt(L"item")) +
         "\" passwordSalt=\"" + platform::WideToUtf8(kSalt) + "\"/>";
}

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 20240102;
  TemporaryFolder folder;
  ContentDocuments documents;

  // A valid file of the protection mode, as the writer makes it.
  auto saved = [&](LONG mode) {
    const auto document = documents.Create();
    if (!document) return std::string();
    FillEverything(document.Get(), mode);
    // The filling asserts its calls; outside a test a failed one is kept here.
    if (testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) return std::string();
    const std::string path = folder.File("seed.hdx").string();
    return SUCCEEDED(Save(document.Get(), path, kPassword)) ? ReadFile(path) : std::string();
  };
  std::vector<std::string> seeds = {saved(0), saved(1)};
  if (seeds[0].empty() || seeds[1].empty()) return 1;
  for (int i = 3; i < argc; ++i) seeds.push_back(ReadFile(argv[i]));
  // Password mode, whose every load and save derives Argon2id keys, is the
  // origin of one mutated file in sixteen, to keep the run short.
  std::string passwordMode = saved(2);
  const std::size_t channels = passwordMode.find("<channelList>");
  const std::string salted = ChannelWithSaltedPassword();
  if (channels == std::string::npos || salted.empty()) return 1;
  passwordMode.insert(channels + std::string_view("<channelList>").size(), salted);

  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  const std::string input = folder.File("input.hdx").string();
  const std::string output = folder.File("output.hdx").string();
  long loaded = 0;
  for (long i = 0; i < iterations; ++i) {
    const std::string& original = random() % 16 == 0 ? passwordMode : seeds[random() % seeds.size()];
    std::ofstream(input, std::ios::binary | std::ios::trunc) << Mutate(original, random);
    const auto document = documents.Create();
    const HRESULT hr = Load(document.Get(), input, kPassword);
    DumpDocument(document.Get());
    if (hr == S_OK) {
      ++loaded;
      Save(document.Get(), output, kPassword);
    }
  }
  std::printf("seed %lu: %ld mutated files, %ld loaded\n", seed, iterations, loaded);
  return 0;
}
