/*
 * Runs the receiving side of a length-prefixed message protocol over a local socket pair. A test
 * writes raw bytes into ends_[0], so it controls exactly how a frame is split or damaged, and
 * ReceiveMessage reads them from ends_[1]. The first test wants the same bytes back however they
 * arrive, the second an errno value for input that breaks the framing.
 */
#include "platform/smb/ShareHostProtocol.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <utility>

#include "support/WaitFor.h"

namespace {

using platform::smb::host::Message;

// The size goes out in the machine's own byte order and is independent of the bytes, so a test can
// announce a length it doesn't send.
std::string Frame(uint32_t size, const std::string& bytes) {
  std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
  return frame + bytes;
}

class ShareHostChannel : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0); }
  void TearDown() override {
    for (const int end : ends_)
      if (end >= 0) ::close(end);
  }

  // For an unsplit case nothing is receiving yet, so the socket buffer must hold the whole frame,
  // or this blocking send would not return.
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::send(ends_[0], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  // Whether the receiving end holds no byte that was not taken yet.
  bool Taken() const {
    int unread = -1;
    return ::ioctl(ends_[1], FIONREAD, &unread) == 0 && unread == 0;
  }

  int ends_[2] = {-1, -1};
};

}  // namespace

TEST_F(ShareHostChannel, ReceivesEachFrameWholeHoweverItArrives) {
  const std::string big(64 * 1024, 'b');
  const struct {
    const char* what;
    std::string frame;
    size_t firstPart;
  } cases[] = {
      {"a small frame at once", Frame(5, "hello"), std::string::npos},
      {"an empty frame", Frame(0, ""), std::string::npos},
      {"a frame larger than one receive takes", Frame(static_cast<uint32_t>(big.size()), big), std::string::npos},
      {"the length in two parts", Frame(5, "hello"), 2},
      {"the length alone first", Frame(5, "hello"), 4},
      {"a frame cut in its bytes", Frame(static_cast<uint32_t>(big.size()), big), 4 + 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Message message;
    if (c.firstPart == std::string::npos) {
      Send(c.frame);
      ASSERT_EQ(platform::smb::host::ReceiveMessage(ends_[1], message), 0);
    } else {
      Send(c.frame.substr(0, c.firstPart));
      // The receive blocks until the frame is complete, so it needs its own thread while this one
      // sends the rest. Sending both parts without the wait could let the stream join them.
      auto receiving =
          std::async(std::launch::async, [&] { return platform::smb::host::ReceiveMessage(ends_[1], message); });
      // The rest goes once the receive took the first part.
      ASSERT_TRUE(WaitFor([&] { return Taken(); }));
      Send(c.frame.substr(c.firstPart));
      ASSERT_EQ(receiving.get(), 0);
    }
    // The first four bytes are the length and are not part of the message.
    EXPECT_TRUE(message.Bytes() == c.frame.substr(4));
  }
}

TEST_F(ShareHostChannel, RefusesWhatNoFrameOfTheOtherSideHolds) {
  Message message;
  // A frame and the start of another: the other side did not wait.
  Send(Frame(2, "ab") + Frame(2, "cd"));
  EXPECT_EQ(platform::smb::host::ReceiveMessage(ends_[1], message), EPROTO);

  // Only the length is sent here, so the refusal must come from the announced size, before any
  // payload exists.
  Send(Frame(platform::smb::host::kFrameLimit + 1, ""));
  EXPECT_EQ(platform::smb::host::ReceiveMessage(ends_[1], message), EPROTO);

  // Ten bytes are announced and five follow. The exchange leaves -1 behind, so TearDown doesn't
  // close the descriptor a second time.
  Send(Frame(10, "short"));
  ::close(std::exchange(ends_[0], -1));
  EXPECT_EQ(platform::smb::host::ReceiveMessage(ends_[1], message), EPIPE);
}
