// Job registration against the test server, read back row by row with
// psql: what each table receives, and that a registration that fails at
// any step, the server's own going away included, leaves nothing behind.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "JobTablesTest.h"
#include "TeskDBJobRegister/cipher/StoredPassword.h"
#include "platform/text/Utf.h"

namespace {

using platform::QueryAs;

// The tables that must be empty after a failed registration. The log table is left out on purpose,
// because a failure does leave a row there.
constexpr const char* kJobTables[] = {
    "t_job",
    "t_queue",
    "t_source_file",
    "t_source_filter",
    "t_composite",
    "t_composite_application",
    "t_still",
    "t_still_application",
    "t_net_connection",
    "t_net_connection_application",
    "t_post_action_application",
    "t_sorvand_registration",
    "t_source_relational_file",
};

// The shape of a test job.
struct JobShape {
  // The tests fill this by position, so the order of the fields matters: {4, 10, 2, 3, 2} is 4
  // sources with 10 composites and 2 thumbnails each, 3 post actions and 2 net connections.
  int sources = 0;
  int composites = 0;  // per source
  int thumbnails = 0;  // per source
  int postActions = 0;
  int netConnections = 0;
};

// Builds jobs through the interfaces of a connector, registers them and reads the tables with SQL.
// Inside the fixture the plain name Query means the SQL helper, which hides the interface query of
// the same name; that one is therefore written ::Query, or QueryAs for a raw pointer.
class JobRegister : public JobTablesTest {
 protected:
  // Gives each job the same name, encoder and destination, which the row checks below repeat
  // literally. The checks are EXPECT and not ASSERT because ASSERT can only be used in a function
  // that returns nothing.
  ComPtr<ITeskDBRegisterJobInfo> NewJob(const ComPtr<ITeskDBConnector>& connector) {
    ComPtr<ITeskDBRegisterJobInfo> job;
    EXPECT_EQ(::Query<ITeskDBJobRegister>(connector)->CreateJobInfo(job.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(job->SetName(L"job"), S_OK);
    EXPECT_EQ(job->SetEncoder(2, 17), S_OK);
    EXPECT_EQ(job->SetDestination(L"\\\\nas\\out\\movie.mp4", 1), S_OK);
    return job;
  }

  // Returns the source after it has been added to the job. Callers go on to give it composites,
  // thumbnails, a crop or a channel map, so the job has to hold this very object and not a copy
  // made by AddSourceInfo.
  static ComPtr<ITeskDBRegisterSourceInfo> AddSource(ITeskDBRegisterJobInfo& job, const std::wstring& path) {
    ComPtr<ITeskDBRegisterSourceInfo> source;
    EXPECT_EQ(job.CreateSourceInfo(source.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(source->SetFilePath(path.c_str()), S_OK);
    EXPECT_EQ(source->SetInOut(27000000, 54000000), S_OK);
    EXPECT_EQ(job.AddSourceInfo(source.Get()), S_OK);
    return source;
  }

  // Adds through the timing interface with a fixed timing of 7, which the row checks expect to
  // find in the timing column.
  static void AddComposite(ITeskDBRegisterSourceInfo& source, INT type, const wchar_t* path, INT layer) {
    _TeskEncComposite composite;
    composite.type = type;
    // Copies at most 1023 units and fills what is left of them with zeros. The last unit of the
    // path is not touched and keeps the value of a new record.
    wcsncpy(composite.path, path, TESK_JOB_TEXT_LENGTH - 1);
    composite.x = 10;
    composite.y = 20;
    composite.w = 320;
    composite.h = 240;
    composite.layer_index = layer;
    composite.opacity = 80;
    EXPECT_EQ(QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(&source)->AddCompositeWithTiming(&composite, 7),
              S_OK);
  }

  // The width of 160 and the span of 2700 are what the size test looks for when it counts the
  // linked thumbnails.
  static void AddThumbnail(ITeskDBRegisterSourceInfo& source, const wchar_t* path) {
    _TeskEncThumbnail thumbnail;
    wcsncpy(thumbnail.path, path, TESK_JOB_TEXT_LENGTH - 1);
    thumbnail.width = 160;
    thumbnail.height = 90;
    thumbnail.offset = 270;
    thumbnail.span = 2700;
    EXPECT_EQ(QueryAs<ITeskDBRegisterSourceThumbnailInfo>(&source)->AddThumbnail(&thumbnail), S_OK);
  }

  // The user name is the same for each connection; only host and password vary between the tests.
  static void AddNetConnection(ITeskDBRegisterJobInfo& job, const wchar_t* host, const wchar_t* password) {
    ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
    EXPECT_EQ(job.CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(connection->SetConnection(host, L"operator", password), S_OK);
    EXPECT_EQ(job.AddNetConnectionInfo(connection.Get()), S_OK);
  }

  // Numbers the parts by their place in the list, so a row can be traced to its origin: composite
  // 3 of a source has the path `C:\logos\logo3.png` and layer 3.
  ComPtr<ITeskDBRegisterJobInfo> ShapedJob(const ComPtr<ITeskDBConnector>& connector, const JobShape& shape) {
    ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
    for (int s = 0; s < shape.sources; ++s) {
      const ComPtr<ITeskDBRegisterSourceInfo> source =
          AddSource(*job.Get(), L"D:\\clips\\source" + std::to_wstring(s) + L".mxf");
      for (int c = 0; c < shape.composites; ++c)
        AddComposite(*source.Get(), TeskEncComposite_ImageFile,
                     (L"C:\\logos\\logo" + std::to_wstring(c) + L".png").c_str(), c);
      for (int t = 0; t < shape.thumbnails; ++t)
        AddThumbnail(*source.Get(), (L"C:\\thumbs\\t" + std::to_wstring(t) + L".jpg").c_str());
    }
    // Table and id both follow from the position: three actions give (0, 100), (1, 101) and (2,
    // 102).
    for (int p = 0; p < shape.postActions; ++p) EXPECT_EQ(job->AddPostAction(p % 4, 100 + p), S_OK);
    // Each connection gets its own host, such as `\\server0\share\folder`. Equal hosts would end
    // up sharing one row and the row count would no longer match the shape.
    for (int n = 0; n < shape.netConnections; ++n)
      AddNetConnection(*job.Get(), (L"\\\\server" + std::to_wstring(n) + L"\\share\\folder").c_str(), L"pa;ss");
    return job;
  }

  // Returns the result unchecked, because several tests expect a failure. Both ids are set to -1
  // when the registration fails.
  HRESULT Register(const ComPtr<ITeskDBConnector>& connector, ITeskDBRegisterJobInfo& job, INT& jobId, INT& queueId) {
    return ::Query<ITeskDBJobRegister3>(connector)->RegisterJob(&job, &jobId, &queueId);
  }

  // The result is psql's output with its line end, so it has to be compared with `0\n` and not
  // with `0`.
  std::string Count(const std::string& table) const { return Query("SELECT count(*) FROM " + table); }

  void ExpectNoJobRows() const {
    for (const char* table : kJobTables) EXPECT_EQ(Count(table), "0\n") << table;
  }
};

TEST_F(JobRegister, RegistersJobsOfEverySizeRowByRow) {
  const struct {
    const char* name;
    JobShape shape;
  } cases[] = {
      {"no sources", {}},
      {"one source", {1, 0, 0, 0, 0}},
      {"4 sources x 10 composites x 2 thumbnails", {4, 10, 2, 3, 2}},
  };
  const ComPtr<ITeskDBConnector> connector = Connected();
  for (const auto& c : cases) {
    // The checks below expect the rows of a single job, so each round needs empty tables. The
    // connector stays open across the rounds.
    RunFile("job_tables.sql");
    INT jobId = 0;
    INT queueId = 0;
    ASSERT_EQ(Register(connector, *ShapedJob(connector, c.shape).Get(), jobId, queueId), S_OK) << c.name;
    const JobShape& s = c.shape;
    EXPECT_EQ(
        Query("SELECT job_id, job_name, encoder_table, encoder_id, dest_file_path, dest_file_overwrite FROM t_job"),
        std::to_string(jobId) + "|job|2|17|\\\\nas\\out\\movie.mp4|1\n")
        << c.name;
    // The job never sets a priority, so the 3 is the value a new job starts with.
    EXPECT_EQ(Query("SELECT queue_id, job_id, job_priority FROM t_queue"),
              std::to_string(queueId) + "|" + std::to_string(jobId) + "|3\n")
        << c.name;
    EXPECT_EQ(Count("t_source_file"), std::to_string(s.sources) + "\n") << c.name;
    // Composites and thumbnails are counted per source: the largest shape gives 4 x 10 = 40
    // composite rows and 4 x 2 = 8 thumbnail rows.
    EXPECT_EQ(Count("t_composite"), std::to_string(s.sources * s.composites) + "\n") << c.name;
    EXPECT_EQ(Count("t_still"), std::to_string(s.sources * s.thumbnails) + "\n") << c.name;
    EXPECT_EQ(Count("t_net_connection"), std::to_string(s.netConnections) + "\n") << c.name;
    // These sources have neither a channel map nor a crop in use, so no filter row is written and
    // the source rows below carry -1 as their filter id.
    EXPECT_EQ(Count("t_source_filter"), "0\n") << c.name;
    // Every link row joins rows of this job, in list order.
    EXPECT_EQ(Query("SELECT count(*) FROM t_composite_application a JOIN t_source_file f USING (file_id)"
                    " JOIN t_composite c USING (composite_id) WHERE f.job_id = " +
                    std::to_string(jobId) + " AND c.file_path = 'C:\\logos\\logo' || a.layer_index || '.png'"),
              std::to_string(s.sources * s.composites) + "\n")
        << c.name;
    // A link row with a wrong file or thumbnail id would drop out of the joins and make the count
    // too small; the largest shape must give 8.
    EXPECT_EQ(Query("SELECT count(*) FROM t_still_application a JOIN t_source_file f USING (file_id)"
                    " JOIN t_still t USING (still_id) WHERE f.job_id = " +
                    std::to_string(jobId) + " AND t.width = 160 AND t.span_time_27MHz = 2700"),
              std::to_string(s.sources * s.thumbnails) + "\n")
        << c.name;
    // The expected rows are built in list order and compared with rows sorted by their index
    // column, so a source or action stored under the wrong index shows up as a changed line.
    std::string sources;
    std::string actions;
    for (int i = 0; i < s.sources; ++i)
      sources += std::to_string(i) + "|D:\\clips\\source" + std::to_string(i) + ".mxf|27000000|54000000|-1\n";
    for (int i = 0; i < s.postActions; ++i)
      actions += std::to_string(i) + "|" + std::to_string(i % 4) + "|" + std::to_string(100 + i) + "\n";
    EXPECT_EQ(Query("SELECT file_index, file_path, in_time_27MHz, out_time_27MHz, source_filter_id FROM t_source_file"
                    " ORDER BY file_index"),
              sources)
        << c.name;
    EXPECT_EQ(Query("SELECT action_index, post_action_table, post_action_id FROM t_post_action_application"
                    " ORDER BY action_index"),
              actions)
        << c.name;
    // The join finds a link only if its net connection row exists, so the count covers both the
    // links of this job and the rows they lead to.
    EXPECT_EQ(Query("SELECT count(*) FROM t_net_connection_application a JOIN t_net_connection n"
                    " USING (net_connection_id) WHERE a.job_id = " +
                    std::to_string(jobId)),
              std::to_string(s.netConnections) + "\n")
        << c.name;
  }
}

TEST_F(JobRegister, WritesAFilterRowOnlyForATakenChannelMapOrCrop) {
  // The map appears as two hex digits per channel: source bits 1 and 2 over two channels give
  // `0102`. With mode 0 the map column stays empty, and with the crop off the row holds -1 for the
  // edges and 1 for the fit, not the values the source was given.
  const struct {
    const char* name;
    INT mapMode;
    INT crop;
    const char* filter;  // the filter row, or empty for none
  } cases[] = {
      {"neither", 0, 0, ""},
      {"channel map", 1, 0, "Channel mapping and crop||1|0102|0|-1|-1|-1|-1|1\n"},
      {"crop", 0, 1, "Channel mapping and crop||0||1|8|4|1912|1076|2\n"},
      {"both", 2, 1, "Channel mapping and crop||2|0102|1|8|4|1912|1076|2\n"},
  };
  const ComPtr<ITeskDBConnector> connector = Connected();
  for (const auto& c : cases) {
    RunFile("job_tables.sql");
    const ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
    const ComPtr<ITeskDBRegisterSourceInfo> source = AddSource(*job.Get(), L"a.mxf");
    // The same two channels are set in each case and only the mode changes, so the mode alone
    // decides whether the map is stored.
    RovaAudioChannelMapping map{};
    map.mode = c.mapMode;
    map.channelCount = 2;
    map.sourceBits[0] = 1;
    map.sourceBits[1] = 2;
    EXPECT_EQ(QueryAs<ITeskDBRegisterSourceAudioChannelMappingInfo>(source.Get())->SetAudioChannelMapping(&map), S_OK);
    // As with the map, the edges and the fit are the same in each case; only the first field
    // switches the crop on or off.
    const _TeskEncCrop crop{c.crop, 8, 4, 1912, 1076, 2};
    EXPECT_EQ(QueryAs<ITeskDBRegisterSourceCropInfo>(source.Get())->SetCrop(&crop), S_OK);
    INT jobId = 0;
    INT queueId = 0;
    ASSERT_EQ(Register(connector, *job.Get(), jobId, queueId), S_OK) << c.name;
    // Without a filter row psql prints nothing, which matches the empty string of the first case.
    EXPECT_EQ(Query("SELECT filter_name, filter_comment, use_audio_channel_mapping, audio_channel_mapping, use_crop,"
                    " crop_left, crop_top, crop_right, crop_bottom, crop_fit FROM t_source_filter"),
              c.filter)
        << c.name;
    // There is one source and at most one filter row. The source must carry the id of that row, or
    // -1 if there is none, and the comparison then prints `t`.
    EXPECT_EQ(Query("SELECT source_filter_id = coalesce((SELECT max(source_filter_id) FROM t_source_filter), -1)"
                    " FROM t_source_file"),
              "t\n")
        << c.name;
  }
}

// The job carries a channel map, a crop and a timed composite, and must still register in full on
// the older tables.
TEST_F(JobRegister, OnAnOlderSchemaLeavesOutTheColumnsItLacks) {
  RunFile("job_tables_old.sql");
  const ComPtr<ITeskDBConnector> connector = Connected();
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
  const ComPtr<ITeskDBRegisterSourceInfo> source = AddSource(*job.Get(), L"a.mxf");
  RovaAudioChannelMapping map{};
  map.mode = 1;
  map.channelCount = 1;
  // One channel with the bits 0xA5 is stored as `A5`: two upper-case digits, and nothing for the
  // channels beyond the count.
  map.sourceBits[0] = 0xA5;
  EXPECT_EQ(QueryAs<ITeskDBRegisterSourceAudioChannelMappingInfo>(source.Get())->SetAudioChannelMapping(&map), S_OK);
  const _TeskEncCrop crop{1, 8, 4, 1912, 1076, 2};
  EXPECT_EQ(QueryAs<ITeskDBRegisterSourceCropInfo>(source.Get())->SetCrop(&crop), S_OK);
  AddComposite(*source.Get(), TeskEncComposite_GrayMask, L"", 3);
  INT jobId = 0;
  INT queueId = 0;
  ASSERT_EQ(Register(connector, *job.Get(), jobId, queueId), S_OK);
  EXPECT_EQ(Query("SELECT use_audio_channel_mapping, audio_channel_mapping FROM t_source_filter"), "1|A5\n");
  EXPECT_EQ(Query("SELECT composite_name, file_path FROM t_composite"), "MASK|<GRAY>\n");
  EXPECT_EQ(Count("t_job"), "1\n");
  EXPECT_TRUE(Logged(L"GetIPAddrText()")) << "the address is gathered all the same";
}

// What a registration learnt of one database's columns is not taken for the
// database of a later connection.
TEST_F(JobRegister, AReconnectedRegistrationWritesTheColumnsTheDatabaseHasNow) {
  RunFile("job_tables_old.sql");
  const ComPtr<ITeskDBConnector> connector = Connected();
  INT jobId = 0;
  INT queueId = 0;
  ASSERT_EQ(Register(connector, *NewJob(connector).Get(), jobId, queueId), S_OK);
  Query("ALTER TABLE t_job ADD COLUMN registration_from_addr varchar(1024)");
  ComPtr<ITeskDBAccessor> accessor;
  ASSERT_EQ(connector->SetConnectInfo(Host().c_str(), L"tesk_jobs", kWriter, kWriterPassword), S_OK);
  ASSERT_EQ(connector->Connect(accessor.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(Register(connector, *NewJob(connector).Get(), jobId, queueId), S_OK);
  EXPECT_EQ(Query("SELECT registration_from_addr IS NOT NULL FROM t_job WHERE job_id = " + std::to_string(jobId)),
            "t\n");
}

// An image is named after the last part of its path and a mask is always `MASK`. An empty
// thumbnail path gives the name `Thumbnail`.
TEST_F(JobRegister, NamesCompositesAndThumbnailsByTheirKind) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
  const ComPtr<ITeskDBRegisterSourceInfo> source = AddSource(*job.Get(), L"a.mxf");
  AddComposite(*source.Get(), TeskEncComposite_ImageFile, L"C:\\logos\\Müller 山田.png", 0);
  // The path of a mask is not stored. The black mask gets the marker `<BLACK>` in its place, and
  // the other mask at layer 5 gets an empty path, so `ignored` must not appear in the result.
  AddComposite(*source.Get(), TeskEncComposite_BlackMask, L"ignored", 1);
  AddComposite(*source.Get(), TeskEncComposite_WhiteMask, L"", 2);
  AddComposite(*source.Get(), TeskEncComposite_GrayMask, L"", 3);
  AddComposite(*source.Get(), TeskEncComposite_MosaicMask, L"", 4);
  AddComposite(*source.Get(), TeskEncComposite_OtherMask, L"ignored", 5);
  AddThumbnail(*source.Get(), L"");
  AddThumbnail(*source.Get(), L"/srv/thumbs/first.jpg");
  INT jobId = 0;
  INT queueId = 0;
  ASSERT_EQ(Register(connector, *job.Get(), jobId, queueId), S_OK);
  // Sorting by layer restores the order in which the composites were added, since they were given
  // the layers 0 to 5.
  EXPECT_EQ(Query("SELECT c.composite_name, c.file_path, c.timing, c.opacity, c.pos_x, c.width FROM t_composite c"
                  " JOIN t_composite_application a USING (composite_id) ORDER BY a.layer_index"),
            "Müller 山田.png|C:\\logos\\Müller 山田.png|7|80|10|320\n"
            "MASK|<BLACK>|7|80|10|320\nMASK|<WHITE>|7|80|10|320\nMASK|<GRAY>|7|80|10|320\n"
            "MASK|<MOSAIC>|7|80|10|320\nMASK||7|80|10|320\n");
  // Sorting by id relies on the ids rising in the order in which the thumbnails were written. Here
  // the name is cut at a forward slash, while the image above is cut at a backslash.
  EXPECT_EQ(Query("SELECT still_name, file_path, filter FROM t_still ORDER BY still_id"),
            "Thumbnail||0\nfirst.jpg|/srv/thumbs/first.jpg|0\n");
}

TEST_F(JobRegister, StoresTextsVerbatimAndTheLaterPartsOfAJob) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
  const wchar_t* const hostile = L"x'); DROP TABLE t_job; -- Müller 山田";
  ASSERT_EQ(job->SetName(hostile), S_OK);
  ASSERT_EQ(job->SetComment(L"?"), S_OK);
  const ComPtr<ITeskDBRegisterJobInfo2> job2 = ::Query<ITeskDBRegisterJobInfo2>(job);
  ASSERT_EQ(job2->AddNetConnectionId(41), S_OK);
  ComPtr<ITeskDBRegisterSovRegistrationInfo> registration;
  ASSERT_EQ(job2->CreateSovRegistrationInfo(registration.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(registration->SetHdxFilePath(L"h"), S_OK);
  ASSERT_EQ(registration->SetRecId(L"r"), S_OK);
  ASSERT_EQ(registration->SetServerAddr(L"s"), S_OK);
  ASSERT_EQ(registration->SetUserCode(L"u"), S_OK);
  ASSERT_EQ(registration->SetTicket(L"t"), S_OK);
  ASSERT_EQ(registration->SetAdditionalOption(L"a"), S_OK);
  ASSERT_EQ(job2->SetSovRegistrationInfo(registration.Get()), S_OK);
  const ComPtr<ITeskDBRegisterJobInfo3> job3 = ::Query<ITeskDBRegisterJobInfo3>(job);
  ASSERT_EQ(job3->AddRelationalFile(L"a.srt", 1), S_OK);
  ASSERT_EQ(job3->AddRelationalFile(L"b.xml", 0), S_OK);
  INT jobId = 0;
  INT queueId = 0;
  ASSERT_EQ(Register(connector, *job.Get(), jobId, queueId), S_OK);
  const std::string id = std::to_string(jobId);
  EXPECT_EQ(Query("SELECT job_name, job_comment FROM t_job"), platform::WideToUtf8(hostile) + "|?\n");
  EXPECT_EQ(Query("SELECT job_id, net_connection_id FROM t_net_connection_application"), id + "|41\n");
  EXPECT_EQ(Query("SELECT * FROM t_sorvand_registration"), id + "|h|r|s|u|t|a\n");
  EXPECT_EQ(Query("SELECT * FROM t_source_relational_file ORDER BY file_index"),
            id + "|a.srt|1|0\n" + id + "|b.xml|0|1\n");
}

TEST_F(JobRegister, SharesOneRowPerNetConnectionAndStoresItsPasswordEnciphered) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  // Registers two separate jobs with the same host, user and password. The second must find the
  // row of the first instead of adding another.
  for (int i = 0; i < 2; ++i) {
    const ComPtr<ITeskDBRegisterJobInfo> job = NewJob(connector);
    AddNetConnection(*job.Get(), L"\\\\server\\share\\folder\\sub", L"pa;ss Müller");
    INT jobId = 0;
    INT queueId = 0;
    ASSERT_EQ(Register(connector, *job.Get(), jobId, queueId), S_OK);
  }
  // The connection is named after server and share only, `\\server\share`, while the host column
  // keeps the whole path with its folders.
  EXPECT_EQ(Query("SELECT connection_name, hostname, username FROM t_net_connection"),
            "\\\\server\\share|\\\\server\\share\\folder\\sub|operator\n");
  // Two link rows, one per job, lead to a single connection row.
  EXPECT_EQ(Query("SELECT count(DISTINCT net_connection_id), count(*) FROM t_net_connection_application"), "1|2\n");
  std::string stored = Query("SELECT password FROM t_net_connection");
  // Takes off the line end that psql adds; it is not part of the stored password.
  stored.pop_back();
  // The stored text must not contain the readable password, and deciphering it must give back the
  // exact text, including the semicolon and the letter outside ASCII.
  EXPECT_EQ(stored.find("pa;ss"), std::string::npos);
  std::wstring password;
  ASSERT_EQ(DecryptPassword(platform::Utf8ToWide(stored).c_str(), password), S_OK);
  EXPECT_EQ(password, L"pa;ss Müller");
}

TEST_F(JobRegister, AFailingLinkRowLeavesNoRowButItsLogRowAndTheConnectionCommitsAgain) {
  // Makes the server refuse a link row with layer 666. The jobs from ShapedJob number their layers
  // from 0, so only the composite added by hand below runs into it.
  Run("ALTER TABLE t_composite_application ADD CONSTRAINT no_layer_666 CHECK (layer_index <> 666)");
  const ComPtr<ITeskDBConnector> connector = Connected();
  const ComPtr<ITeskDBRegisterJobInfo> job = ShapedJob(connector, {2, 2, 2, 3, 2});
  ComPtr<ITeskDBRegisterSourceInfo> first;
  // Fetches the first source back from the finished job; a composite added to it now still takes
  // part in the registration.
  ASSERT_EQ(job->GetSourceInfo(0, first.ReleaseAndGetAddressOf()), S_OK);
  AddComposite(*first.Get(), TeskEncComposite_ImageFile, L"third.png", 666);
  INT jobId = 0;
  INT queueId = 0;
  // A link row needs the rows it joins, so by the time it is refused the transaction already holds
  // rows that have to be taken back.
  EXPECT_EQ(Register(connector, *job.Get(), jobId, queueId), E_FAIL);
  EXPECT_EQ(jobId, -1);
  EXPECT_EQ(queueId, -1);
  ExpectNoJobRows();
  // The log row is there although the job's rows are gone, so it must not be lost with the
  // rollback. It carries the server's own message, which names the violated constraint.
  EXPECT_EQ(Query("SELECT count(*) FROM t_log WHERE log_type = 3 AND log_msg LIKE '%no_layer_666%'"), "1\n");

  // The connection is back in its own commit mode: a log row is there at once.
  ComPtr<ITeskLogger> logger;
  ASSERT_EQ(::Query<ITeskDBAccessor>(connector)->GetLogger(logger.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(logger->InfoLog(L"after"), S_OK);
  EXPECT_EQ(Query("SELECT count(*) FROM t_log WHERE log_msg = 'after'"), "1\n");
  // Registers on the same connector after the failure. The single job row counted next belongs to
  // this job, which uses layer 0 and so passes the constraint.
  EXPECT_EQ(Register(connector, *ShapedJob(connector, {1, 1, 1, 1, 1}).Get(), jobId, queueId), S_OK);
  EXPECT_EQ(Count("t_job"), "1\n");
}

TEST_F(JobRegister, RefusesAJobTheTablesCannotTakeAndKeepsNothingOfIt) {
  const ComPtr<ITeskDBConnector> connector = Connected();
  const struct {
    const char* name;
    std::wstring sourcePath;
  } cases[] = {
      {"a path longer than its column", std::wstring(300, L'p')},
  };
  for (const auto& c : cases) {
    const ComPtr<ITeskDBRegisterJobInfo> job = ShapedJob(connector, {1, 1, 1, 1, 1});
    // 300 units fit the 1024-unit field of the source, so the setter accepts the path and the
    // refusal comes from the database. The bad source follows a valid one, whose rows must
    // disappear with it.
    AddSource(*job.Get(), c.sourcePath);
    INT jobId = 0;
    INT queueId = 0;
    EXPECT_EQ(Register(connector, *job.Get(), jobId, queueId), E_FAIL) << c.name;
    EXPECT_EQ(jobId, -1) << c.name;
    ExpectNoJobRows();
  }
  // A connector that was never connected can still create a job; only the registration needs the
  // connection. It fails with E_FAIL and sets the id to -1 as well.
  ComPtr<ITeskDBConnector> unconnected = NewConnector();
  INT jobId = 0;
  INT queueId = 0;
  EXPECT_EQ(Register(unconnected, *NewJob(unconnected).Get(), jobId, queueId), E_FAIL) << "not connected";
  EXPECT_EQ(jobId, -1);
}

TEST_F(JobRegister, AServerThatGoesAwayMidTransactionLeavesNoRowAndNoHang) {
  // The still link rows wait long enough for the connection to be cut.
  Run("CREATE OR REPLACE FUNCTION slow_link() RETURNS trigger LANGUAGE plpgsql AS"
      " $$ BEGIN PERFORM pg_sleep(20); RETURN NEW; END $$;"
      " CREATE TRIGGER slow_link BEFORE INSERT ON t_still_application FOR EACH ROW EXECUTE FUNCTION slow_link()");
  const ComPtr<ITeskDBConnector> connector = Connected();
  const ComPtr<ITeskDBRegisterJobInfo> job = ShapedJob(connector, {2, 2, 2, 1, 1});
  // Set by the cutter thread and read by the test after the join.
  std::atomic<bool> cut{false};
  std::thread cutter([&] {
    // Tries up to 200 times with pauses of 50 ms, which is about 10 seconds plus the time psql
    // takes, and then gives up so that the join cannot wait for ever.
    for (int i = 0; i < 200 && !cut; ++i) {
      // Matches only a backend of the job writer that is sleeping in pg_sleep. The cut therefore
      // falls inside the trigger, while the transaction is open.
      const ProgramResult result = server_->Psql(
          "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'job_writer'"
          " AND wait_event = 'PgSleep'");
      // psql prints `t` for a backend it has terminated and no row while nobody is sleeping yet.
      cut = result.output.find('t') != std::string::npos;
      if (!cut) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  const auto start = std::chrono::steady_clock::now();
  INT jobId = 0;
  INT queueId = 0;
  EXPECT_EQ(Register(connector, *job.Get(), jobId, queueId), E_FAIL);
  const auto took = std::chrono::steady_clock::now() - start;
  // Joined before the assertion that follows: ASSERT leaves the function on failure, and
  // destroying a thread that is still joinable ends the whole program.
  cutter.join();
  ASSERT_TRUE(cut) << "the connection was never cut";
  // One link row alone sleeps for 20 seconds, so finishing within 15 shows that the registration
  // returned because of the cut and did not wait for the trigger.
  EXPECT_LT(took, std::chrono::seconds(15)) << "the registration waited out the server";
  EXPECT_EQ(jobId, -1);
  EXPECT_EQ(queueId, -1);
  // Removed before the last registration, so that its failure comes from the lost connection and
  // has nothing to do with the trigger.
  Run("DROP TRIGGER slow_link ON t_still_application");
  ExpectNoJobRows();
  // The connector does not reconnect by itself: the same job fails again on it although the server
  // is still running.
  EXPECT_EQ(Register(connector, *job.Get(), jobId, queueId), E_FAIL) << "the connection is gone";
}

TEST_F(JobRegister, EightThreadsRegisterWholeJobsOnTheirOwnConnections) {
  constexpr int kThreads = 8;
  constexpr int kJobsEach = 10;
  std::vector<ComPtr<ITeskDBConnector>> connectors;
  for (int t = 0; t < kThreads; ++t) connectors.push_back(Connected());
  std::vector<std::vector<INT>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int j = 0; j < kJobsEach; ++j) {
        ComPtr<ITeskDBRegisterJobInfo> job;
        EXPECT_EQ(::Query<ITeskDBJobRegister>(connectors[static_cast<std::size_t>(t)])
                      ->CreateJobInfo(job.ReleaseAndGetAddressOf()),
                  S_OK);
        EXPECT_EQ(job->SetName((L"thread " + std::to_wstring(t)).c_str()), S_OK);
        ComPtr<ITeskDBRegisterSourceInfo> source;
        EXPECT_EQ(job->CreateSourceInfo(source.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(source->SetFilePath(L"s.mxf"), S_OK);
        EXPECT_EQ(job->AddSourceInfo(source.Get()), S_OK);
        for (int c = 0; c < 3; ++c) AddComposite(*source.Get(), TeskEncComposite_GrayMask, L"", c);
        AddNetConnection(*job.Get(), L"\\\\shared\\share", L"same");
        INT jobId = -1;
        INT queueId = -1;
        if (Register(connectors[static_cast<std::size_t>(t)], *job.Get(), jobId, queueId) == S_OK)
          ids[static_cast<std::size_t>(t)].push_back(jobId);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<INT> distinct;
  for (const std::vector<INT>& mine : ids) {
    EXPECT_EQ(mine.size(), static_cast<std::size_t>(kJobsEach));
    distinct.insert(mine.begin(), mine.end());
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kJobsEach));
  EXPECT_EQ(Query("SELECT count(*) FROM t_job j WHERE (SELECT count(*) FROM t_composite_application a"
                  " JOIN t_source_file f USING (file_id) WHERE f.job_id = j.job_id) = 3"
                  " AND (SELECT count(*) FROM t_queue q WHERE q.job_id = j.job_id) = 1"),
            std::to_string(kThreads * kJobsEach) + "\n");
}

}  // namespace
