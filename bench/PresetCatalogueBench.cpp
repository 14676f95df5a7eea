// Building the list of all presets over 500 enabled presets (250 AAC in
// MP4, 250 dummy), beside psql -f running the selects of every preset and
// post-action table against the same server in the same run. Both repeat
// the work kRuns times in one connection, so psql's start is shared out.
// Ours and psql take turns over kRounds rounds, the side that starts
// changing each round; the row gives each side's median milliseconds per
// list with the spread of the rounds and the median of the per-round
// ratios, and the target (under 1 s a list, within 3x of psql) is judged on
// our median and the median ratio.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "TeskDBJobRegister/presetcatalogue/PresetListQuery.h"
#include "platform/text/Utf.h"
#include "support/PostgresTestServer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr int kRuns = 20;
constexpr int kRounds = 5;
// Rows inserted into each of the two filled tables, so a complete list holds 2 * 250 = 500
// presets.
constexpr int kPresetsPerTable = 250;

constexpr const char* kTables[] = {"t_encoder_avc_aac_mp4",
                                   "t_encoder_avc_aac_mpts",
                                   "t_encoder_m2v_aac_mpts",
                                   "t_encoder_wmv",
                                   "t_encoder_aac_m4a",
                                   "t_encoder_mjpeg_pcm_avi",
                                   "t_encoder_vfw_pcm_avi",
                                   "t_encoder_hevc_aac_mp4",
                                   "t_encoder_hevc_aac_mpts",
                                   "t_encoder_av1_aac_mp4",
                                   "t_encoder_vp9_opus_webm",
                                   "t_encoder_mp4_remux",
                                   "t_encoder_mpts_partial_copy",
                                   "t_encoder_dvd_iso",
                                   "t_encoder_m2v_mpa_m2ps",
                                   "t_encoder_pcm_wave",
                                   "t_encoder_still",
                                   "t_encoder_sequence_still",
                                   "t_encoder_still_image",
                                   "t_encoder_dummy"};
// Kept apart from kTables because their selects sort by display_priority alone, without
// encoder_id.
constexpr const char* kActionTables[] = {"t_post_action_generic", "t_post_action_ftp", "t_post_action_filecopy",
                                         "t_post_action_sorvand"};

// Writes 4 + 20 = 24 selects for each run, so 480 statements for 20 runs, all in one file that a
// single psql process works through.
std::string PeerScript() {
  std::string script;
  for (int run = 0; run < kRuns; ++run) {
    for (const char* table : kActionTables)
      script += std::string("SELECT * FROM ") + table + " WHERE enable <> 0 ORDER BY display_priority;\n";
    // encoder_id settles the order of presets that share a display priority.
    for (const char* table : kTables)
      script += std::string("SELECT * FROM ") + table + " WHERE enable <> 0 ORDER BY display_priority, encoder_id;\n";
  }
  return script;
}

}  // namespace

int main() {
  std::string failure;
  std::unique_ptr<PostgresTestServer> server = PostgresTestServer::StartNew(failure);
  if (!server) {
    std::fprintf(stderr, "no PostgreSQL server: %s\n", failure.c_str());
    return 1;
  }
  TemporaryFolder folder;
  const ProgramResult made = server->PsqlFile(PRESET_TABLES);
  const std::string rows = std::to_string(kPresetsPerTable);
  const ProgramResult filled = server->Psql(
      "INSERT INTO t_encoder_aac_m4a SELECT i, 'AAC ' || i, 'Müller', i % 7, 1, 2, 48000, 16, 0, 0, '', 100, 100, 2,"
      " -240, -10, 192000, 1, 0, 1, '', 0, 0, '//srv/out', -1, '.m4a', 0, '' FROM generate_series(1, " +
      rows +
      ") AS i;"
      " INSERT INTO t_encoder_dummy SELECT i, '山田 ' || i, '', i % 5, 1, 0, NULL, NULL, 0 FROM generate_series(1, " +
      rows + ") AS i");
  if (made.exitCode != 0 || filled.exitCode != 0) {
    std::fprintf(stderr, "no tables: %s%s\n", made.errors.c_str(), filled.errors.c_str());
    return 1;
  }
  OdbcConnection connection;
  std::wstring odbcFailure;
  if (!connection.Connect(server->OdbcConnectionText(), odbcFailure)) {
    std::fprintf(stderr, "no connection: %s\n", platform::WideToUtf8(odbcFailure).c_str());
    return 1;
  }

  const std::string script = folder.File("peer.sql").string();
  std::ofstream(script, std::ios::trunc) << PeerScript();
  std::size_t count = 0;
  ProgramResult peerResult;
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        const double ms = bench::TimedMs([&] {
          for (int run = 0; run < kRuns; ++run) {
            PresetList presets;
            QueryEncoderSettingList(nullptr, *connection.HandleLocation(), presets);
            count = presets.size();
          }
        });
        return count == 2 * kPresetsPerTable ? ms / kRuns : -1;
      },
      [&] {
        const double ms = bench::TimedMs([&] { peerResult = server->PsqlFile(script); });
        return peerResult.exitCode == 0 ? ms / kRuns : -1;
      });
  if (rounds.Failed()) {
    if (count != 2 * kPresetsPerTable)
      std::fprintf(stderr, "the list held %zu presets\n", count);
    else
      std::fprintf(stderr, "psql failed: %s\n", peerResult.errors.c_str());
    return 1;
  }

  std::printf("%d presets, %d lists, one connection\n", 2 * kPresetsPerTable, kRuns);
  const bench::RoundsTable table("ms", kRounds, 34);
  const bool met = rounds.OurMedian() < 1000 && rounds.Ratio().median <= 3;
  table.Row("per list", rounds, "psql -f, the same selects",
            met ? "target (under 1 s, within 3x) met" : "target (under 1 s, within 3x) missed");
  server->Stop();
  return 0;
}
