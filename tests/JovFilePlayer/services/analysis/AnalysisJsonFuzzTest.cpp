// Result files lie beside movies where any program may put a file: the
// reader must take any bytes, refuse what is no result file whole and
// never read past its input or size anything from it. A bounded run of
// mutated files under the sanitizers; the same seed gives the same run.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "JovFilePlayer/services/analysis/AnalysisResultFile.h"

TEST(AnalysisJsonFuzz, MutatedResultFilesAreReadOrRefusedWhole) {
  const std::string seeds[] = {
      R"({"analysisType":"motion","videoPath":"/m/a.mp4","displayName":"Bewegung","description":"d",
          "results":[{"eventFrame":10,"eventMsec":333,"comment":"Läsion","confidence":0.75,"durationFrame":25,
                      "durationMsec":834},{"eventFrame":12.9,"durationFrame":true}]})",
      R"({"results":{"a":{"eventFrame":1},"b":{"comment":"x\u00e9\ud83d\ude00"}},"displayName":null})",
      R"({"results":[[[[[[[[[[{}]]]]]]]]]],"x":-1e308})",
  };
  const std::string tokens[] = {"{",    "}",           "[",
                                "]",    ",",           ":",
                                "\"",   "\\",          "\\u",
                                "null", "true",        "1e999",
                                "-0",   "\"results\"", "\"eventFrame\"",
                                "\xff", "\xc3",        std::string(1, '\0')};
  std::mt19937 random(113);
  int read = 0;
  constexpr int kRounds = 4000;
  for (int round = 0; round < kRounds; ++round) {
    std::string text = seeds[random() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 4) {
        case 0:
          text[at] = static_cast<char>(random());
          break;
        case 1:
          text.insert(at, tokens[random() % std::size(tokens)]);
          break;
        case 2:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          text.resize(at);
          break;
      }
    }
    ANALYSIS_DATA data;
    const HRESULT result = ParseAnalysisJson(nullptr, text, data);
    ASSERT_TRUE(result == S_OK || result == E_FAIL) << text;
    if (FAILED(result)) {
      EXPECT_TRUE(data.results.empty()) << "a refused file gives no findings";
      continue;
    }
    ++read;
    for (const auto& finding : data.results) ASSERT_TRUE(finding);
  }
  EXPECT_GT(read, 0) << "some mutations still read";
  EXPECT_LT(read, kRounds) << "and some are refused";
}
