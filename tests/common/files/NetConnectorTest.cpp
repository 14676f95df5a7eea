/*
 * Checks how a connector logs in to an SMB server, reuses sessions, refuses wrong passwords and
 * reports all this in its log. One Samba server serves the whole suite, while the sessions, which
 * belong to the process, are closed before each test so that none inherits a login. Many checks
 * count or search log lines, so they depend on the exact wording of the connector's messages. The
 * last test needs no server and stands outside the fixture.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "common/files/CNetConnector.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"

namespace {

class NetConnector : public testing::Test {
 protected:
  // Without test settings server_ stays null, and after a failed start neither the clip nor the
  // port is set. SetUp turns both cases into a skip.
  static void SetUpTestSuite() {
    if (!BuildHasTestSettings()) return;
    server_ = new SambaServer();
    if (!server_->Failure().empty()) return;
    std::ofstream(server_->ShareFolder() + "/clip.mp4") << "recording";
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
  }
  static void TearDownTestSuite() {
    smb_sessions::CloseAll();
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // Has to come before the next line, which reads server_ and would meet a null pointer in a
    // build without test settings.
    SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_SMB_PORT");
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    smb_sessions::CloseAll();
  }

  // Every call uses a new connector, so a session found again by a later call is kept by the
  // process and not by the connector. All calls of a test share one log, and the counts add up
  // over them.
  HRESULT CheckAccess(const wchar_t* user, const std::string& password, const std::wstring& path) {
    CNetConnector connector(log_.Get(), user, platform::Utf8ToWide(password));
    return connector.CheckAccess(path);
  }

  int Connections() const { return log_->Count(RecordingLogWriter::Level::Info, L"WNetAddConnection2 succeeded"); }

  static SambaServer* server_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

SambaServer* NetConnector::server_ = nullptr;

}  // namespace

TEST_F(NetConnector, ConnectsWithTheRightPasswordAndReusesTheSession) {
  EXPECT_EQ(CheckAccess(L"nobody", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4"), S_OK);
  EXPECT_EQ(Connections(), 1);
  EXPECT_TRUE(log_->Mentions(L"full username : 127.0.0.1\\nobody"));

  // Another path of the same server goes through the session already made.
  EXPECT_EQ(CheckAccess(L"nobody", SambaServer::Password(), L"\\\\127.0.0.1\\share"), S_OK);
  EXPECT_EQ(Connections(), 1);
  // Still one attempt after two checks: the second did not even try to log in.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"try connection"), 1);

  EXPECT_EQ(CheckAccess(L"nobody", SambaServer::Password(), L"//127.0.0.1/share/missing.mp4"), E_FAIL)
      << "a path that is not there is not reached by being connected";
}

TEST_F(NetConnector, AWrongPasswordReachesNothing) {
  EXPECT_EQ(CheckAccess(L"nobody", "wrong", L"//127.0.0.1/share/clip.mp4"), E_FAIL);
  EXPECT_EQ(Connections(), 0);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"WNetAddConnection2 failed."), 1);
  EXPECT_EQ(CheckAccess(L"127.0.0.1\\nobody", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4"), S_OK)
      << "the failed attempt left no session behind";
}

// A session this process holds to the server was made with somebody's
// password; it vouches for nobody else's.
TEST_F(NetConnector, AWrongPasswordIsRefusedWhileTheRightOnesSessionIsHeld) {
  ASSERT_EQ(CheckAccess(L"nobody", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4"), S_OK);
  // A file and the share itself are tried, in both slash styles, so that neither form gets round
  // the password check.
  for (const std::wstring& path :
       {std::wstring(L"//127.0.0.1/share/clip.mp4"), std::wstring(L"\\\\127.0.0.1\\share")}) {
    EXPECT_EQ(CheckAccess(L"nobody", "wrong", path), E_FAIL) << platform::WideToUtf8(path);
    EXPECT_EQ(CheckAccess(L"127.0.0.1\\nobody", "Tr0ub4dor&", path), E_FAIL) << platform::WideToUtf8(path);
  }
  EXPECT_EQ(CheckAccess(L"NOBODY", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4"), S_OK)
      << "account names are not case-sensitive";
}

// A server at another loopback address that takes no connection: its
// queue is full, so every further attempt waits for an answer that never
// comes, as for a host that is off. Closing it refuses the attempts.
class UnansweringServer {
 public:
  // Any step that fails leaves ready_ false, which the test asserts before it relies on the
  // silence.
  explicit UnansweringServer(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is the Samba server's own, because the test setting gives one port for every host;
    // only the address differs.
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(0x7F000002);
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With a backlog of 0 Linux still queues one connection. The filler takes that place, and as
    // nothing calls accept, it is never freed.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 0) != 0)
      return;
    filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ready_ = ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~UnansweringServer() {
    Close();
    if (filler_ >= 0) ::close(filler_);
  }
  UnansweringServer(const UnansweringServer&) = delete;
  UnansweringServer& operator=(const UnansweringServer&) = delete;
  bool Ready() const { return ready_; }
  // Setting the descriptor to -1 makes a second call harmless: the destructor calls this again
  // after the test has, and by then the number may belong to another open file.
  void Close() {
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }

 private:
  int listener_ = -1;
  int filler_ = -1;
  bool ready_ = false;
};

TEST_F(NetConnector, ACallerWaitingForAServerThatDoesNotAnswerHoldsNobodyElseUp) {
  UnansweringServer silent(server_->Port());
  // Asserted before the thread starts. Later checks use EXPECT, because an early return with the
  // thread not yet joined would end the process.
  ASSERT_TRUE(silent.Ready());
  std::atomic<bool> waitingDone{false};
  std::thread waiting([&] {
    // The thread has a log of its own, as the fixture's is in use by the main thread at the same
    // time.
    auto log = RecordingLogWriter::Create();
    CNetConnector connector(log.Get(), L"nobody", L"secret");
    EXPECT_EQ(connector.CheckAccess(L"//127.0.0.2/share/clip.mp4"), E_FAIL);
    waitingDone = true;
  });
  // The waiting caller is inside its connection attempt before the others start.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(CheckAccess(L"nobody", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4"), S_OK);
  EXPECT_EQ(CheckAccess(L"nobody", "wrong", L"//127.0.0.1/share/clip.mp4"), E_FAIL);
  EXPECT_FALSE(waitingDone) << "the others were served while the first caller still waited";
  // Closing comes before the join: it makes the pending attempt fail, where the join would
  // otherwise last until the connection timed out.
  silent.Close();
  waiting.join();
}

TEST_F(NetConnector, AStarUserConnectsAsTheGuest) {
  EXPECT_EQ(CheckAccess(L"*", "ignored", L"//127.0.0.1/share/clip.mp4"), S_OK);
  EXPECT_TRUE(log_->Mentions(L"Username is '*', treated the same as empty username"));
  EXPECT_FALSE(log_->Mentions(L"try connection")) << "the guest session names no user";
}

TEST_F(NetConnector, NoLogLineHoldsThePassword) {
  CheckAccess(L"nobody", SambaServer::Password(), L"//127.0.0.1/share/clip.mp4");
  CheckAccess(L"nobody", "wrong-secret", L"//127.0.0.1/share/clip.mp4");
  // With an empty log the checks for absent passwords would pass without proving anything.
  ASSERT_FALSE(log_->Lines().empty());
  EXPECT_FALSE(log_->Mentions(platform::Utf8ToWide(SambaServer::Password())));
  EXPECT_FALSE(log_->Mentions(L"wrong-secret"));
  EXPECT_TRUE(log_->Mentions(L"password : ********"));
}

// Not part of the fixture, so it runs in every build. A local path that can be read passes without
// any connection, and one that cannot fails as not being a network path.
TEST(NetConnectorLocal, ReadablePathsPassAndOtherLocalPathsFail) {
  auto log = RecordingLogWriter::Create();
  CNetConnector connector(log.Get(), L"user", L"secret");
  EXPECT_EQ(connector.CheckAccess(L"/"), S_OK);
  EXPECT_TRUE(log->Mentions(L"get file attributes succeeded"));
  EXPECT_EQ(connector.CheckAccess(L"/no/such/folder"), E_FAIL);
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Error, L"path is not network path : /no/such/folder"), 1);
}
