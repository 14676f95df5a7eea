// Feeds the content file reader a bounded number of mutated files made from
// valid ones, with a fixed seed, under the sanitizers: any crash, leak or
// undefined behaviour fails the run. Every loaded document is also saved,
// so the writer sees whatever the reader let through.
//
//   ContentReaderFuzz [iterations]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "ContentModelDump.h"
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

}  // namespace

int main(int argc, char** argv) {
  const long iterations = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
  TemporaryFolder folder;
  ContentDocuments documents;

  std::vector<std::string> seeds;
  for (LONG mode : {0, 1}) {
    const auto document = documents.Create();
    if (!document) return 1;
    FillEverything(document.Get(), mode);
    const std::string path = folder.File("seed.hdx").string();
    if (FAILED(Save(document.Get(), path))) return 1;
    seeds.push_back(ReadFile(path));
  }

  std::mt19937 random(20240102);
  const std::string input = folder.File("input.hdx").string();
  const std::string output = folder.File("output.hdx").string();
  long loaded = 0;
  for (long i = 0; i < iterations; ++i) {
    std::ofstream(input, std::ios::binary | std::ios::trunc) << Mutate(seeds[random() % seeds.size()], random);
    const auto document = documents.Create();
    const HRESULT hr = Load(document.Get(), input);
    DumpDocument(document.Get());
    if (hr == S_OK) {
      ++loaded;
      Save(document.Get(), output);
    }
  }
  std::printf("%ld mutated files, %ld loaded\n", iterations, loaded);
  return 0;
}
