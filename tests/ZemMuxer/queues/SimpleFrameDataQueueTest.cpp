/*
 * Checks when a video frame queue releases its frames and how it builds them from pieces. A timed
 * piece opens a new frame and thereby fills the one before it, while Put(nullptr) fills the last
 * one and marks the end. Filled frames are held back until a later reference frame, enough frames
 * or the end of the stream lets them go. PutPiece feeds the queue, and Drain writes what it offers
 * as a string of type letters in the order offered.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ZemMuxer.h"
#include "ZemMuxer/queues/CSimpleFrameDataQueue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double kFrame = 0.04;

// A start of -1 means the piece has no time. The bytes live no longer than this call, so a test
// that reads a frame later relies on the queue holding its own copy.
HRESULT PutPiece(CMediaDataQueue& queue, std::int32_t type, double start, Bytes bytes = {0, 0, 1}) {
  UMC::MediaData piece;
  piece.AttachBuffer(bytes.data(), bytes.size());
  piece.SetDataSize(bytes.size());
  piece.SetTimes(start, -1);
  piece.SetFrameType(type);
  return queue.Put(&piece);
}

// The frames the queue offers now, each given back at once, as their type
// letters.
std::string Drain(CMediaDataQueue& queue, std::vector<double>* times = nullptr) {
  // The frame type indexes the letters, 1 for I, 2 for P and 3 for B; a frame without a type would
  // show as a question mark.
  std::string letters;
  while (queue.HasBuffered()) {
    UMC::MediaData* frame = nullptr;
    // Frames can be buffered and still not be ready; the lock then fails after its short wait and
    // ends the loop.
    if (queue.LockData(&frame, 10) != S_OK) break;
    letters += "?IPB"[frame->GetFrameType() & 3];
    if (times != nullptr) times->push_back(frame->GetStartTime());
    EXPECT_EQ(queue.UnlockData(frame), S_OK);
  }
  return letters;
}

TEST(SimpleFrameDataQueue, PiecesBeforeTheFirstIFrameAreDropped) {
  CSimpleFrameDataQueue queue(kFrame);
  EXPECT_EQ(PutPiece(queue, UMC::P_PICTURE, 0.0), S_OK);
  EXPECT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.04), S_OK);
  EXPECT_EQ(PutPiece(queue, UMC::I_PICTURE, 0.08), S_OK);
  EXPECT_EQ(PutPiece(queue, UMC::P_PICTURE, 0.20), S_OK);
  EXPECT_EQ(PutPiece(queue, UMC::P_PICTURE, 0.32), S_OK);
  EXPECT_EQ(queue.StatusText(), L"IP") << "the frame being assembled is not filled yet";
  // The filled P has no filled reference behind it, because the last P is still being assembled,
  // so it stays.
  EXPECT_EQ(Drain(queue), "I");
}

TEST(SimpleFrameDataQueue, UntimedPiecesJoinTheFrameBeforeThem) {
  CSimpleFrameDataQueue queue(kFrame);
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, 1.0, {1, 2}), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::NONE_PICTURE, -1, {3}), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::NONE_PICTURE, -1, {4, 5}), S_OK);
  // Without this the frame would remain open for further pieces and the lock would not get it.
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  UMC::MediaData* frame = nullptr;
  ASSERT_EQ(queue.LockData(&frame, 10), S_OK);
  EXPECT_EQ(Bytes(frame->DataStart(), frame->DataStart() + frame->DataSize()), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_EQ(frame->GetStartTime(), 1.0);
}

TEST(SimpleFrameDataQueue, FramesWaitUntilAReferenceFollowsTheOldest) {
  CSimpleFrameDataQueue queue(kFrame);
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, 0.12), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.04), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.08), S_OK);
  EXPECT_EQ(Drain(queue), "") << "I B (B assembling): no look-ahead yet";
  UMC::MediaData* frame = nullptr;
  EXPECT_EQ(queue.LockData(&frame, 20), ZEM_E_NO_SAMPLE);
  ASSERT_EQ(PutPiece(queue, UMC::P_PICTURE, 0.24), S_OK);
  // This B fills the P before it. Until then the P is still being assembled and doesn't count as
  // look-ahead.
  ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.16), S_OK);
  EXPECT_EQ(Drain(queue), "IBB") << "the P frame behind them makes I B B ready";
}

TEST(SimpleFrameDataQueue, AtTheEndEveryFilledFrameIsOfferedTrailingBFramesIncluded) {
  CSimpleFrameDataQueue queue(kFrame);
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, 0.12), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.04), S_OK);
  ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, 0.08), S_OK);
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  EXPECT_FALSE(queue.IsEnded()) << "frames are still waiting";
  EXPECT_EQ(Drain(queue), "IBB");
  EXPECT_TRUE(queue.IsEnded());
  UMC::MediaData* frame = nullptr;
  // Once the stream has ended the answer is 1, where a queue merely waiting for look-ahead gives
  // ZEM_E_NO_SAMPLE.
  EXPECT_EQ(queue.LockData(&frame, 10), 1);
}

TEST(SimpleFrameDataQueue, AFrameWithoutATimeTakesOneFrameAfterTheLast) {
  CSimpleFrameDataQueue queue(kFrame);
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, 2.0), S_OK);
  // An untimed piece of a frame type of its own still joins the frame
  // before it; a new untimed frame can only start the stream, so it is
  // made here through a reset, which keeps the substitute time.
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  std::vector<double> times;
  EXPECT_EQ(Drain(queue, &times), "I");
  queue.Reset();
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, -1), S_OK);
  ASSERT_EQ(queue.Put(nullptr), S_OK);
  EXPECT_EQ(Drain(queue, &times), "I");
  ASSERT_EQ(times.size(), 2u);
  // The second time is made up from the last one seen: 2.0 + 0.04 = 2.04.
  EXPECT_DOUBLE_EQ(times[1], 2.0 + kFrame);
}

TEST(SimpleFrameDataQueue, TenFilledFramesAreEnoughLookAhead) {
  CSimpleFrameDataQueue queue(kFrame);
  ASSERT_EQ(PutPiece(queue, UMC::I_PICTURE, 0.0), S_OK);
  for (int frame = 1; frame <= 10; ++frame) ASSERT_EQ(PutPiece(queue, UMC::B_PICTURE, frame * kFrame), S_OK);
  // Ten letters for eleven pieces, as the last B is still being assembled. No reference follows
  // the I, so the count alone releases it.
  EXPECT_EQ(queue.StatusText(), L"IBBBBBBBBB");
  EXPECT_EQ(Drain(queue).substr(0, 1), "I");
}

}  // namespace
