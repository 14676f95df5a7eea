/*
 * Checks reading over HTTP and HTTPS against a server on the local machine that can be told to
 * misbehave. Opening sends a HEAD request; reads then fetch ranges of one MiB and serve later
 * reads from the one block kept. The tests look at the bytes delivered and also at the server's
 * list of requests, which shows caching, retries and refusals. A server's behaviour is set before
 * it starts, and settings taken from the environment must be in place before the reader opens.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/LoopbackHttpServer.h"
#include "support/RecordingLogger.h"
#include "support/SelfSignedCertificate.h"
#include "support/TestSettings.h"

namespace {

using platform::ComPtr;
using Behaviour = LoopbackHttpServer::Behaviour;

constexpr INT64 kMiB = 0x100000;
// 2621440 bytes are two full blocks and a half one, so there are block borders to cross and a last
// block that is not full.
constexpr INT64 kBodySize = 2 * kMiB + kMiB / 2;

std::string MakeBody() {
  std::string body(kBodySize, '\0');
  // i * 7 alone would repeat every 256 bytes. The second term adds 1 for every 4096 bytes: the
  // bytes at 0 and 256 are both 0, the one at 4096 is 1.
  for (INT64 i = 0; i < kBodySize; ++i) body[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  return body;
}

// Built on first use and then shared by the tests, which saves filling 2.5 MiB for each of them.
const std::string& Body() {
  static const std::string body = MakeBody();
  return body;
}

ComPtr<IRovaGenericFileReader> MakeReader(IRovaLogger* logger = nullptr) {
  IRovaGenericFileReader* reader = nullptr;
  EXPECT_EQ(CreateRovaGenericFileReader(&reader, logger), S_OK);
  return ComPtr<IRovaGenericFileReader>::Adopt(reader);
}

HRESULT Open(IRovaGenericFileReader* reader, const std::string& url) {
  return reader->Open(platform::Utf8ToWide(url).c_str());
}

// Reads count bytes at position and checks them against the body.
void ExpectReadAt(IRovaGenericFileReader* reader, INT64 position, INT count, UINT expected) {
  // An ASSERT in here ends only this helper. The calling test is marked as failed but carries on.
  ASSERT_EQ(reader->SetFilePosition(position, nullptr, FILE_BEGIN), S_OK);
  std::vector<BYTE> bytes(count);
  UINT read = 0;
  ASSERT_EQ(reader->Read(bytes.data(), count, &read), S_OK) << "at " << position;
  ASSERT_EQ(read, expected) << "at " << position;
  // Reads past the end are tested too, and substr throws when its start lies beyond the string, so
  // an empty read must not reach the comparison.
  if (read > 0) {
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + read), Body().substr(position, read)) << "at " << position;
  }
  // The position moves by what was delivered, not by what was asked for: 100 bytes asked for 40
  // bytes before the end move it by 40.
  EXPECT_EQ(reader->GetFilePosition(), position + read);
}

using Ranges = std::vector<std::string>;

// Sets one of the reader's test settings for the length of a scope; the
// reader reads them when it opens.
class TestSetting {
 public:
  // The name is kept as a pointer, so it has to outlive the object; a string literal does. The
  // destructor removes the variable and does not bring back an earlier value. Copying is forbidden
  // because the first copy to go would end the setting for the others.
  TestSetting(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  TestSetting(const TestSetting&) = delete;
  TestSetting& operator=(const TestSetting&) = delete;
  ~TestSetting() { unsetenv(name_); }

 private:
  const char* name_;
};

std::size_t CountOf(const Ranges& ranges, const std::string& range) {
  return static_cast<std::size_t>(std::count(ranges.begin(), ranges.end(), range));
}

TEST(HttpFileReader, ReadsThroughAlignedMebibyteRangesAndCachesOneBlock) {
  LoopbackHttpServer server(Body(), {});
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  // Opening costs one HEAD request and fetches no content.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].method, "HEAD");
  EXPECT_EQ(reader->GetFileSize(), kBodySize);

  // 100 bytes are wanted, but the whole first block is fetched. The end of an HTTP range is
  // inclusive, hence 1048575.
  ExpectReadAt(reader.Get(), 0, 100, 100);
  EXPECT_EQ(server.Ranges(), Ranges{"bytes=0-1048575"});

  // 0x180000 lies in the middle of the second MiB, yet the request starts at the block's
  // beginning. That is what lets the next read, which goes backwards to 0x100010, be served from
  // the same block.
  ExpectReadAt(reader.Get(), 0x180000, 16, 16);
  ExpectReadAt(reader.Get(), 0x100010, 64, 64);  // same MiB: no request
  EXPECT_EQ(server.Ranges(), (Ranges{"bytes=0-1048575", "bytes=1048576-2097151"}));

  // Across a block end; the last block is asked for whole, the server
  // answers what there is.
  ExpectReadAt(reader.Get(), 2 * kMiB - 16, 32, 32);
  // The read takes 16 bytes from the block at hand and 16 from the next, so just one request is
  // added. Its range runs to 3145727 although the body ends at 2621439.
  EXPECT_EQ(server.Ranges(), (Ranges{"bytes=0-1048575", "bytes=1048576-2097151", "bytes=2097152-3145727"}));
}

TEST(HttpFileReader, ReadsUpToTheEndWithoutFutileRequests) {
  for (bool contentLength : {true, false}) {
    SCOPED_TRACE(contentLength ? "with a length" : "without a length");
    Behaviour behaviour;
    behaviour.contentLength = contentLength;
    LoopbackHttpServer server(Body(), behaviour);
    auto reader = MakeReader();
    ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
    // Without a Content-Length the size is unknown and reported as -1, and the reader still has to
    // find the end by reading.
    EXPECT_EQ(reader->GetFileSize(), contentLength ? kBodySize : -1);

    ExpectReadAt(reader.Get(), kBodySize - 40, 100, 40);
    const std::size_t requests = server.Requests().size();
    // At the end and beyond it a read succeeds with 0 bytes.
    ExpectReadAt(reader.Get(), kBodySize, 100, 0);
    ExpectReadAt(reader.Get(), kBodySize + 5000, 100, 0);
    // The number of requests is checked only for a known size. Without one, the reader may have to
    // ask the server to learn that nothing follows.
    if (contentLength) {
      EXPECT_EQ(server.Ranges(), Ranges{"bytes=2097152-3145727"});
      EXPECT_EQ(server.Requests().size(), requests) << "nothing is asked at or past the known size";
    }
  }
}

TEST(HttpFileReader, ServesShortRepliesWithoutReadingOutsideThem) {
  Behaviour behaviour;
  behaviour.replyLimit = 1000;
  LoopbackHttpServer server(Body(), behaviour);
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);

  // Each reply carries 1000 bytes, so the reader goes on where the last one stopped and again asks
  // for a full MiB: 1000 + 1048575 = 1049575. Counting a short reply as a full block would deliver
  // bytes that never arrived.
  ExpectReadAt(reader.Get(), 0, 2500, 2500);
  EXPECT_EQ(server.Ranges(), (Ranges{"bytes=0-1048575", "bytes=1000-1049575", "bytes=2000-1050575"}));
  // Same MiB as the cached bytes but outside them.
  ExpectReadAt(reader.Get(), 500000, 10, 10);
  // The request starts at the position itself. From the start of the block, another reply of 1000
  // bytes would not get as far as 500000.
  EXPECT_EQ(server.Ranges().back(), "bytes=500000-1548575");
}

TEST(HttpFileReader, RefusesAReplyThatIgnoresTheRange) {
  Behaviour behaviour;
  // Such a server answers with status 200 and the body from its beginning. Taking that for the
  // range would give wrong bytes at other positions, so the reader insists on a range reply even
  // for a read at 0.
  behaviour.honourRange = false;
  LoopbackHttpServer server(Body(), behaviour);
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);

  std::vector<BYTE> bytes(100);
  // The odd start value shows that a failed read sets the count to 0 and does not leave it as it
  // was.
  UINT read = 77;
  EXPECT_EQ(reader->Read(bytes.data(), 100, &read), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(server.Ranges(), Ranges{"bytes=0-1048575"}) << "a server that ignores ranges is not asked again";
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"answered with status 200"));
}

TEST(HttpFileReader, OpensWithoutALastModifiedTime) {
  for (bool lastModified : {true, false}) {
    Behaviour behaviour;
    behaviour.lastModified = lastModified;
    LoopbackHttpServer server(Body(), behaviour);
    auto reader = MakeReader();
    ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
    SYSTEMTIME time{};
    if (!lastModified) {
      // A missing date does not keep the file from opening; only the question for the time fails.
      EXPECT_EQ(reader->GetLastModifiedTime(&time), E_FAIL);
      continue;
    }
    ASSERT_EQ(reader->GetLastModifiedTime(&time), S_OK);
    // 1700000000 is Tuesday 2023-11-14 22:13:20 UTC.
    const SYSTEMTIME utc{2023, 11, 2, 14, 22, 13, 20, 0};
    // Comparing the memory covers all eight fields at once, among them the day of the week (2 for
    // Tuesday) and the milliseconds. The time stays in UTC, unlike that of a local file.
    EXPECT_EQ(std::memcmp(&time, &utc, sizeof time), 0);
  }
}

TEST(HttpFileReader, RefusesPositionsOutOfReach) {
  LoopbackHttpServer server(Body(), {});
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  // From position 10, -11 leads to -1, and so does one byte more than the size back from the end.
  // INT64_MAX overflows when 10 or the size is added. Counted from the beginning it does not
  // overflow, but the end of a range starting there would.
  struct Case {
    INT64 distance;
    INT moveMethod;
  } cases[] = {
      // Before the start, past 64 bits, where no range request can start.
      {-11, FILE_CURRENT},   {-kBodySize - 1, FILE_END}, {INT64_MAX, FILE_CURRENT},
      {INT64_MAX, FILE_END}, {INT64_MAX, FILE_BEGIN},
  };
  for (const Case& c : cases) {
    // Each case starts from position 10 again, so the checks below show that a refused move
    // changes neither the reader's position nor the caller's variable.
    ASSERT_EQ(reader->SetFilePosition(10, nullptr, FILE_BEGIN), S_OK);
    INT64 position = 99;
    EXPECT_EQ(reader->SetFilePosition(c.distance, &position, c.moveMethod), E_INVALIDARG) << c.distance;
    EXPECT_EQ(position, 99);
    EXPECT_EQ(reader->GetFilePosition(), 10);
  }
}

TEST(HttpFileReader, AFailedReadDeliversNothingAndKeepsThePosition) {
  LoopbackHttpServer server(Body(), {});
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  // The second block is refused three times, so every attempt of the first
  // fetch fails; then the server recovers.
  server.MakeUnavailable(kMiB, 3);

  // The read starts 576 bytes before the border, so it needs 576 bytes of the first block and 3520
  // of the second. The first block arrives and only the second fails.
  const INT64 start = kMiB - 576;
  ASSERT_EQ(reader->SetFilePosition(start, nullptr, FILE_BEGIN), S_OK);
  std::vector<BYTE> bytes(4096);
  UINT read = 77;
  EXPECT_EQ(reader->Read(bytes.data(), 4096, &read), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(read, 0u) << "the cached bytes before the failed block are not delivered";
  // If the position had moved by the 576 bytes, a caller that tries again would skip them without
  // noticing.
  EXPECT_EQ(reader->GetFilePosition(), start);
  // An unavailable server is worth trying again: three attempts for this block within one read.
  EXPECT_EQ(CountOf(server.Ranges(), "bytes=1048576-2097151"), 3u);

  // The caller reads again from where it was and gets the bytes that follow.
  ExpectReadAt(reader.Get(), reader->GetFilePosition(), 4096, 4096);
}

TEST(HttpFileReader, TakesOnlyTheIdentityBytesOfTheRangeAskedFor) {
  // The fields between the name and the refusal shape the server's reply; an empty string leaves
  // that part as the server would send it. The refusal is the log text expected, so each bad reply
  // must be turned down for its own reason and not just fail somehow.
  struct Case {
    const char* what;
    std::size_t rangeShift;
    bool contentRange;
    std::string completeLength;
    std::string contentEncoding;
    const wchar_t* refusal;  // null: the reply is taken
  } cases[] = {
      {"the range asked for", 0, true, "", "", nullptr},
      {"an unknown complete length", 0, true, "*", "", nullptr},
      {"an identity encoding", 0, true, "", "identity", nullptr},
      {"another range", 1000, true, "", "", L"the reply begins elsewhere"},
      {"another size", 0, true, std::to_string(kBodySize + 1), "", L"the reply gives the resource another size"},
      {"no range", 0, false, "", "", L"the reply names no range"},
      {"a range that cannot be read", 0, true, "lots", "", L"the reply names no readable range"},
      {"compressed bytes", 0, true, "", "gzip", L"the reply is encoded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Behaviour behaviour;
    behaviour.rangeShift = c.rangeShift;
    behaviour.contentRange = c.contentRange;
    behaviour.completeLength = c.completeLength;
    behaviour.contentEncoding = c.contentEncoding;
    LoopbackHttpServer server(Body(), behaviour);
    auto logger = RecordingLogger::Create();
    auto reader = MakeReader(logger.Get());
    // Opening succeeds in each case, bad ones included: the faults show up only once a range is
    // asked for.
    ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);

    std::vector<BYTE> bytes(100);
    UINT read = 77;
    const HRESULT hr = reader->Read(bytes.data(), 100, &read);
    if (!c.refusal) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), Body().substr(0, 100));
      continue;
    }
    EXPECT_EQ(hr, ROVA_E_HTTP_TRANSFER_FAILED);
    EXPECT_EQ(read, 0u);
    // Unlike an unavailable server, one that gives a wrong reply is asked just once.
    EXPECT_EQ(server.Ranges(), Ranges{"bytes=0-1048575"}) << "a refused reply is not asked for again";
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, c.refusal));
  }
}

// A slow but steady transfer never looks stalled, so it needs a lower limit on speed. The setting
// shortens the time the reader puts up with too low a speed to one second.
TEST(HttpFileReader, GivesUpOnAReplyThatDripsBelowTheFloor) {
  // 200 bytes a second: far below what any working server sends. Left
  // alone the 4000 bytes would arrive, whole, after 20 seconds.
  const TestSetting lowSpeedTime("VYRA_TEST_HTTP_LOW_SPEED_SECONDS", "1");
  Behaviour behaviour;
  behaviour.dripBytes = 20;
  behaviour.replyLimit = 4000;
  LoopbackHttpServer server(Body(), behaviour);
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  std::vector<BYTE> bytes(100);
  UINT read = 0;
  // The wanted 100 bytes arrive within about half a second at this speed, but the reader waits for
  // the whole reply and so the read fails with the transfer.
  EXPECT_EQ(reader->Read(bytes.data(), 100, &read), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(server.Ranges().size(), 1u) << "a transfer that timed out is not tried again";
  // The log shows curl's error as a number, so the expected text is built from the constant.
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error,
                               L"curl_easy_perform failed(" + std::to_wstring(CURLE_OPERATION_TIMEDOUT)));
}

TEST(HttpFileReader, GivesUpOnABlockThatTakesTooLongAltogether) {
  SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_HTTP_REQUEST_SECONDS");
  // 40 KiB a second clears the floor, but the 400 KiB would take ten
  // seconds, more than the two that one block may take here.
  const TestSetting requestTime("VYRA_TEST_HTTP_REQUEST_SECONDS", "2");
  // 4096 bytes at a time at 40 KiB a second means ten portions a second. The speed limit alone
  // would let this run to its end, which is why one block also has a limit on its total time.
  Behaviour behaviour;
  behaviour.dripBytes = 4096;
  behaviour.replyLimit = 400 * 1024;
  LoopbackHttpServer server(Body(), behaviour);
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  std::vector<BYTE> bytes(100);
  UINT read = 0;
  EXPECT_EQ(reader->Read(bytes.data(), 100, &read), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(server.Ranges().size(), 1u) << "a transfer that timed out is not tried again";
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error,
                               L"curl_easy_perform failed(" + std::to_wstring(CURLE_OPERATION_TIMEDOUT)));
}

// The counterpart to the dripping server: here the body stalls, and the same speed limit has to
// end the wait.
TEST(HttpFileReader, GivesUpOnAStalledServer) {
  const TestSetting lowSpeedTime("VYRA_TEST_HTTP_LOW_SPEED_SECONDS", "1");
  Behaviour behaviour;
  behaviour.stallBody = true;
  LoopbackHttpServer server(Body(), behaviour);
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url()), S_OK);
  std::vector<BYTE> bytes(100);
  UINT read = 0;
  EXPECT_EQ(reader->Read(bytes.data(), 100, &read), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_EQ(server.Ranges().size(), 1u) << "a stalled transfer is not tried again";
}

TEST(HttpFileReader, RefusesASelfSignedCertificate) {
  // The server gets a bare pointer to the context, so the context is declared first and thereby
  // destroyed after the server.
  const SslContext tls = MakeSelfSignedServerContext();
  LoopbackHttpServer server(Body(), {}, tls.get());
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  // The failure comes from Open itself, because the handshake precedes even the HEAD request. That
  // also explains the empty request list.
  EXPECT_EQ(Open(reader.Get(), server.Url()), ROVA_E_HTTP_TRANSFER_FAILED);
  EXPECT_TRUE(server.Requests().empty()) << "nothing is sent to an unverified peer";
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"curl_easy_perform failed"));
}

TEST(HttpFileReader, ChecksTheCertificateAgainstATrustedAuthorityAndTheHostName) {
  SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_CA_FILE");
  // Declared before the setting that names its certificate file, so the setting is withdrawn
  // before the authority goes away.
  const TestCertificateAuthority authority;
  const TestSetting trust("VYRA_TEST_CA_FILE", authority.CertificateFile());
  struct Case {
    const char* names;
    HRESULT expected;
  } cases[] = {
      {"IP:127.0.0.1,DNS:localhost", S_OK},
      {"DNS:media.example,IP:127.0.0.2", ROVA_E_HTTP_TRANSFER_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    const SslContext tls = authority.MakeServerContext(c.names);
    LoopbackHttpServer server(Body(), {}, tls.get());
    auto reader = MakeReader();
    ASSERT_EQ(Open(reader.Get(), server.Url()), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_TRUE(server.Requests().empty()) << "nothing is sent to a server of another name";
      continue;
    }
    EXPECT_EQ(reader->GetFileSize(), kBodySize);
    ExpectReadAt(reader.Get(), kMiB + 5, 1000, 1000);
  }
}

// Going from HTTP up to HTTPS is allowed, going back down is not, even when the chain began with
// HTTP. Looking only at the scheme of the first address would miss "/up-and-down".
TEST(HttpFileReader, NeverLeavesHttpsForHttpOnceARedirectChainHasReachedIt) {
  SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_CA_FILE");
  const TestCertificateAuthority authority;
  const TestSetting trust("VYRA_TEST_CA_FILE", authority.CertificateFile());
  const SslContext tls = authority.MakeServerContext("IP:127.0.0.1");
  LoopbackHttpServer plain(Body(), {});
  LoopbackHttpServer secure(Body(), {}, tls.get());
  // The redirects are added after both servers exist, because each target contains the address of
  // the other server.
  plain.Redirect("/up-and-down", secure.Url("/down"));
  plain.Redirect("/up", secure.Url("/media.mp4"));
  secure.Redirect("/down", plain.Url("/media.mp4"));
  secure.Redirect("/across", secure.Url("/media.mp4"));
  // The first case climbs to HTTPS and is sent back down, the second starts on HTTPS and is sent
  // down. The third only climbs, the fourth stays on HTTPS throughout.
  struct Case {
    std::string url;
    HRESULT expected;
  } cases[] = {
      {plain.Url("/up-and-down"), ROVA_E_HTTP_TRANSFER_FAILED},
      {secure.Url("/down"), ROVA_E_HTTP_TRANSFER_FAILED},
      {plain.Url("/up"), S_OK},
      {secure.Url("/across"), S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto logger = RecordingLogger::Create();
    auto reader = MakeReader(logger.Get());
    ASSERT_EQ(Open(reader.Get(), c.url), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"redirect from HTTPS to HTTP refused"));
      continue;
    }
    // Opening is not enough: the redirected address must serve ranges as well.
    ExpectReadAt(reader.Get(), 10, 10, 10);
  }
  // Looking only at the result would not show whether the plain request had already gone out. The
  // server's own list does, over all four cases.
  for (const auto& request : plain.Requests()) EXPECT_NE(request.path, "/media.mp4") << "sent in the clear";
}

TEST(HttpFileReader, FollowsOnlyFewHttpRedirects) {
  Behaviour behaviour;
  // Each hop leads to the next, up to /hop12, which leads to the file. Starting at /hop10 makes
  // three redirects (11, 12, file), starting at /hop0 makes thirteen. The limit lies somewhere
  // between, and the test does not pin it down.
  for (int i = 0; i < 12; ++i) behaviour.redirects["/hop" + std::to_string(i)] = "/hop" + std::to_string(i + 1);
  behaviour.redirects["/hop12"] = "/media.mp4";
  // A web server must not be able to point the reader at a local file or at another protocol, so
  // these two fail after a single redirect.
  behaviour.redirects["/file"] = "file:///etc/passwd";
  behaviour.redirects["/ftp"] = "ftp://127.0.0.1/media.mp4";
  LoopbackHttpServer server(Body(), behaviour);
  struct Case {
    const char* path;
    HRESULT expected;
  } cases[] = {
      {"/hop10", S_OK},                        // three redirects
      {"/hop0", ROVA_E_HTTP_TRANSFER_FAILED},  // thirteen
      {"/file", ROVA_E_HTTP_TRANSFER_FAILED},
      {"/ftp", ROVA_E_HTTP_TRANSFER_FAILED},
  };
  for (const Case& c : cases) {
    auto reader = MakeReader();
    EXPECT_EQ(Open(reader.Get(), server.Url(c.path)), c.expected) << c.path;
  }
  // Two redirects from /hop11. The read shows that range requests reach the file as well, not just
  // the request made on opening.
  auto reader = MakeReader();
  ASSERT_EQ(Open(reader.Get(), server.Url("/hop11")), S_OK);
  ExpectReadAt(reader.Get(), 10, 10, 10);
}

TEST(HttpFileReader, LogsAddressesWithoutCredentialsOrQuery) {
  LoopbackHttpServer server(Body(), {});
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  std::string url = server.Url("/media.mp4?token=hidden#part");
  // Puts a user name and password in front of the host. Together with the query and the fragment
  // the address now holds three words that must not reach the log: user, secret and hidden.
  url.insert(url.find("127.0.0.1"), "user:secret@");
  ASSERT_EQ(Open(reader.Get(), url), S_OK);
  // The address is still logged, shortened to its harmless part, so the log stays useful for
  // finding out what was opened.
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"open url : " + platform::Utf8ToWide(server.Url())));
  // Every recorded line is searched, whatever its level, so a message added later to the opening
  // path is covered too.
  for (const auto& line : logger->Lines()) {
    EXPECT_EQ(line.text.find(L"secret"), std::wstring::npos) << platform::WideToUtf8(line.text);
    EXPECT_EQ(line.text.find(L"hidden"), std::wstring::npos) << platform::WideToUtf8(line.text);
    EXPECT_EQ(line.text.find(L"user"), std::wstring::npos) << platform::WideToUtf8(line.text);
  }
}

}  // namespace
