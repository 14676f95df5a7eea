// A recording on a share that is not mounted, read frame-exactly through the
// SMB session the browser holds for the share.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DecodedPictures.h"
#include "RovaReader/bridge/CMCLowLevelReader.h"
#include "RovaTool.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"

namespace {

using platform::ComPtr;

// Compares pictures read over SMB with ffmpeg's decode of the same file on disk. The fixture
// starts a Samba server, encodes a clip straight into its writable folder, and keeps one hash per
// picture; the tests then open that clip by its share path and compare MD5s by picture index. The
// count follows from the clip: 3 s at 30000/1001 is 89.9, which gives 90 pictures, and SetUp
// asserts it.
constexpr int kFrames = 90;

class Mp4ShareReadTest : public testing::Test {
 protected:
  // A skip returns from SetUp at once and the test body doesn't run, but TearDown still does, so
  // it has to cope with a null server_.
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    // The port must be set and old sessions dropped before connecting, or a session left by an
    // earlier test could stand in for one to this server.
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
    local_ = (std::filesystem::path(server_->WritableFolder()) / "Endoskopie 内視鏡.mp4").string();
    // Noise keeps the pictures large, so the file spans many of the
    // reader's blocks and a late picture needs the network.
    ASSERT_TRUE(
        MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=3,noise=alls=60:allf=t",
                        "-c:v", "libx264", "-qp", "8", "-g", "15", "-bf", "3", "-pix_fmt", "yuv420p", local_}));
    ASSERT_GT(std::filesystem::file_size(local_), 4u * 1024 * 1024);
    hashes_ = FrameHashes(local_, "yuv420p");
    ASSERT_EQ(hashes_.size(), static_cast<size_t>(kFrames));
  }
  void TearDown() override {
    // Sessions are closed while the server object still exists, so none outlives it into the next
    // test.
    smb_sessions::CloseAll();
    server_.reset();
  }

  // Returns null when the share path does not open, so callers assert the result before using it.
  ComPtr<IRovaFileReader> Open() {
    ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(CMCLowLevelReader::CreateInstance(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
    if (reader->Open(kSharePath, 0, nullptr, nullptr) != S_OK) return nullptr;
    return reader;
  }

  static ComPtr<IRovaVideoFrame> FrameFor(IRovaFileReader* reader) {
    ComPtr<IRovaVideoInfo> info;
    EXPECT_EQ(reader->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    return frame;
  }

  // The file name must match the one SetUp writes into the writable folder.
  static constexpr const wchar_t* kSharePath = L"\\\\127.0.0.1\\writable\\Endoskopie 内視鏡.mp4";
  std::unique_ptr<SambaServer> server_;
  std::string local_;
  std::vector<std::string> hashes_;
};

}  // namespace

TEST_F(Mp4ShareReadTest, EveryPictureEqualsFfmpegsDecodeOfTheLocalFile) {
  const ComPtr<IRovaFileReader> reader = Open();
  ASSERT_TRUE(reader);
  const ComPtr<IRovaVideoFrame> frame = FrameFor(reader.Get());
  for (int index = 0; index < kFrames; ++index) {
    ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
    EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes_[static_cast<size_t>(index)]) << index;
  }
  // Jumps back and forth, ending with the last and first pictures. With a key picture at least
  // every 15, a target such as 77 generally depends on earlier pictures, so the reader cannot just
  // decode the next sample.
  for (const int index : {77, 3, 45, 89, 0}) {
    ASSERT_EQ(reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0), S_OK) << index;
    EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes_[static_cast<size_t>(index)]) << index;
  }
}

TEST_F(Mp4ShareReadTest, AServerThatGoesAwayNeverGivesAWrongPictureAsGood) {
  const ComPtr<IRovaFileReader> reader = Open();
  ASSERT_TRUE(reader);
  const ComPtr<IRovaVideoFrame> frame = FrameFor(reader.Get());
  // Reading one picture first proves that the session and decoder work, so later failures come
  // from the stopped server.
  ASSERT_EQ(reader->GetVideoBuffer(0, VideoFourCC_I420, frame.Get(), 0), S_OK);
  server_->Stop();
  int failed = 0;
  for (const int index : {60, 89, 30}) {
    const HRESULT hr = reader->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0);
    // Data fetched before the stop may still yield a picture, so success is allowed, but only with
    // the right pixels.
    if (hr == S_OK)
      EXPECT_EQ(Md5(PackedPlanes(frame.Get())), hashes_[static_cast<size_t>(index)]) << index;
    else
      ++failed;
  }
  EXPECT_GT(failed, 0) << "pictures the reader never fetched cannot be had";
}
