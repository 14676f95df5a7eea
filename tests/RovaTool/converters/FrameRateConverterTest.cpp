/*
 * Feeds small pictures with known row values through the frame rate converter and checks what
 * reaches its callback: pixels, output index, the caller's value and the push that released the
 * output. A test makes a converter for a pair of rates and field orders, pushes pictures, then
 * reads the recorder; the callback has run by the time PushFrame or Flush returns, so no waiting
 * is needed. Converters made by the fixture get a test scaler that makes deinterlacing
 * predictable, while those from the exported creation function use the library's own parts.
 * Pictures are built from the fixture's current source format, so that format has to be set before
 * the first picture is made.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FrameRateTestPictures.h"
#include "RovaTool/converters/CRovaFrameRateConverter.h"
#include "platform/com/ComObject.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Rates are packed as numerator and denominator. At 27 MHz the frame durations used here are whole
// ticks: 30000/1001 lasts 900,900 ticks and 60000/1001 lasts 450,450, so a 60 Hz output falls
// exactly on a source picture or exactly halfway between two. 25 to 100 gives exact quarters in
// the same way.
constexpr UINT64 kRate25 = RovaMakePair(25, 1);
constexpr UINT64 kRate30 = RovaMakePair(30000, 1001);
constexpr UINT64 kRate60 = RovaMakePair(60000, 1001);
constexpr UINT64 kRate100 = RovaMakePair(100, 1);
// Field order codes, used alike for the source and for the output. For an interlaced order the
// number is also the parity of the row that starts the first field: 0 for even rows, 1 for odd
// ones.
constexpr INT kTopFirst = 0, kBottomFirst = 1, kProgressive = 2;

// I420 16 x 8: twelve rows of 16 bytes.
constexpr INT kWidth = 16, kHeight = 8, kRows = 12, kRowBytes = 16;

// Linux limits a thread name to 15 characters and a terminator, and pthread_getname_np fails on a
// buffer too small for the name. A longer name therefore comes back cut, which is why the expected
// pool name below ends in the middle of a word.
std::string CurrentThreadName() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// Stands in for the scaler: method 1 spreads the even field over every row,
// method 2 the odd field, so each deinterlaced picture is one flat value.
class FieldSpreadingStretch final : public platform::ComObject<IRovaStretch> {
 public:
  // Static because the converter makes its scalers through Create and the tests never hold an
  // instance. The records outlive a single test, so a test that reads them has to clear them
  // first. DeinterlaceFrame runs on several pool threads, so every access takes the lock.
  static std::mutex lock;
  static std::vector<INT> methods;
  static std::set<std::string> threads;

  // Has the signature the converter expects of a scaler factory, so its address can be passed in
  // the creation parameters. The logger is not used.
  static HRESULT Create(IRovaStretch** out, IRovaLogger*) {
    return platform::CreateComObject<FieldSpreadingStretch>(out, platform::NoInit{});
  }

  // The scaling and raw entry points fail on purpose: a converter that took one of them would get
  // an error code instead of a picture that looks plausible.
  HRESULT StretchFrame(IRovaVideoFrame*, IRovaVideoFrame*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT StretchRaw(UINT, BYTE*, INT, INT, INT, UINT64, INT, UINT, BYTE*, INT, INT, INT, UINT64, INT,
                     INT) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT DeinterlaceFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT method) noexcept override {
    {
      // The lock covers just the records. It is released before the pixel work, so two
      // deinterlacing calls can fill their pictures at the same time.
      std::lock_guard hold(lock);
      methods.push_back(method);
      threads.insert(CurrentThreadName());
    }
    // Rows 0 and 1 represent their whole fields, so the source must hold one value per field. With
    // even rows at 20 and odd rows at 30, method 1 yields a picture of 20 and method 2 a picture
    // of 30.
    const std::vector<int> rows = RowValues(source, kRows, kRowBytes);
    const int kept = rows[method == 1 ? 0 : 1];
    ForEachRow(destination, kRows, [&](BYTE* row, INT) {
      for (INT i = 0; i < kRowBytes; ++i) row[i] = BYTE(kept);
    });
    return S_OK;
  }
  HRESULT DeinterlaceRaw(UINT, BYTE*, INT, INT, INT, BYTE*, INT) noexcept override { return E_NOTIMPL; }
};
std::mutex FieldSpreadingStretch::lock;
std::vector<INT> FieldSpreadingStretch::methods;
std::set<std::string> FieldSpreadingStretch::threads;

// Holds the logger, the recorder and the source format that a test shares with its converter. The
// converter gets a bare pointer to the recorder as callback context; the recorder is a fixture
// member, so it outlives converters held in a test body.
class FrameRateConverterTest : public ::testing::Test {
 protected:
  // Replaces source_ as a side effect, so pictures made afterwards match the new converter and no
  // longer an earlier one. The source is progressive unless a test says otherwise, and then the
  // scaler factory is supplied but has nothing to deinterlace.
  ComPtr<IRovaFrameRateConverter> MakeConverter(UINT64 sourceRate, UINT64 targetRate, INT outputFieldOrder,
                                                INT sourceFieldOrder = kProgressive) {
    source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, sourceRate, sourceFieldOrder);
    ComPtr<IRovaFrameRateConverter> converter;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure here the test goes on with whatever converter was
    // left.
    EXPECT_EQ(CRovaFrameRateConverter::Create(converter.ReleaseAndGetAddressOf(),
                                              {source_.Get(), targetRate, outputFieldOrder, &OutputRecorder::Callback,
                                               &recorder_, &FieldSpreadingStretch::Create},
                                              logger_.Get()),
              S_OK);
    return converter;
  }

  // Fills row r with the low eight bits of rowValue(r), over luma and chroma rows alike. source_
  // must be set by then, either by MakeConverter or by the test itself.
  ComPtr<IRovaVideoFrame> Picture(const std::function<int(INT)>& rowValue) {
    return MakeBytePicture(source_.Get(), kRows, kRowBytes, [&](INT row) { return BYTE(rowValue(row)); });
  }
  ComPtr<IRovaVideoFrame> Picture(int value) {
    return Picture([value](INT) { return value; });
  }

  // Pushes count flat pictures with the values 100, 101 and so on, and returns the running total
  // of outputs after each push. The totals show which push released an output: {1, 3} means one
  // output from the first push and two from the second.
  std::vector<std::size_t> PushFlatRun(IRovaFrameRateConverter* converter, int count,
                                       const std::function<int(int)>& value) {
    std::vector<std::size_t> deliveredAfterPush;
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(converter->PushFrame(Picture(value(k)).Get(), UINT64(100 + k)), S_OK);
      deliveredAfterPush.push_back(recorder_.Count());
    }
    return deliveredAfterPush;
  }

  // The recorder's row count and row bytes fit the 8-bit 16 x 8 pictures. Tests with wider samples
  // make a recorder of their own.
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  OutputRecorder recorder_{kRows, kRowBytes};
  ComPtr<IRovaVideoInfo> source_;
};

// Output k falls exactly on source picture 2k, so odd pushes deliver nothing and no blending takes
// place. Output 1 shows picture 2, whose rows are 25.
TEST_F(FrameRateConverterTest, SixtyToThirtyCopiesEverySecondPictureWithThePreviousPicturesValue) {
  auto converter = MakeConverter(kRate60, kRate30, kProgressive);
  EXPECT_EQ(PushFlatRun(converter.Get(), 10, [](int k) { return 10 * k + 5; }),
            (std::vector<std::size_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
  const auto outputs = recorder_.Outputs();
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(outputs[k].index, k);
    EXPECT_EQ(outputs[k].rows, Flat(int(20 * k + 5), kRows));
    // An output carries the value of the last picture before its time, even when it lands exactly
    // on a later one: output 1 shows picture 2 but carries 101, the value of picture 1. Output 0
    // has no earlier picture and carries its own, 100.
    EXPECT_EQ(outputs[k].value, k == 0 ? 100u : 100 + 2 * k - 1);
  }
}

// Even outputs land on a source picture, odd ones halfway between two. Picture 1 thus releases
// both output 1, the blend of 0 and 20 at 10, and output 2, the copy at 20.
TEST_F(FrameRateConverterTest, ThirtyToSixtyAlternatesCopiesAndEvenBlends) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  // Output 1 waits for picture 1.
  EXPECT_EQ(PushFlatRun(converter.Get(), 4, [](int k) { return 20 * k; }), (std::vector<std::size_t>{1, 3, 5, 7}));
  const auto outputs = recorder_.Outputs();
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    SCOPED_TRACE(i);
    const int k = int(i / 2);
    EXPECT_EQ(outputs[i].rows, Flat(i % 2 ? 20 * k + 10 : 20 * k, kRows));
    // Outputs 1 and 2 both carry 100: the blend starts at picture 0, and the copy of picture 1
    // takes the value of the picture before it.
    EXPECT_EQ(outputs[i].value, i == 0 ? 100u : UINT64(100 + (i % 2 ? k : k - 1)));
  }
}

// A callee may write into the output picture it is handed, an output copied
// from a held picture included: later outputs blend from what was pushed.
TEST_F(FrameRateConverterTest, ACalleeWritingIntoTheOutputChangesNoLaterOutput) {
  // This test passes its own callback and so cannot use MakeConverter; it sets source_ itself for
  // Picture to build from.
  source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kProgressive);
  const FrameRateConvertCallback recordAndOverwrite = [](UINT64 index, IRovaVideoFrame* picture, UINT64 value,
                                                         void* context) {
    // Record first, then overwrite: the recorder must see the pixels as delivered, not the 255
    // written after.
    const HRESULT hr = OutputRecorder::Callback(index, picture, value, context);
    ForEachRow(picture, kRows, [](BYTE* row, INT) { std::fill_n(row, kRowBytes, BYTE(255)); });
    return hr;
  };
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CRovaFrameRateConverter::Create(
                converter.ReleaseAndGetAddressOf(),
                {source_.Get(), kRate60, kProgressive, recordAndOverwrite, &recorder_, &FieldSpreadingStretch::Create},
                logger_.Get()),
            S_OK);
  PushFlatRun(converter.Get(), 4, [](int k) { return 20 * k; });
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 7u);
  // Output 3 is the telling one. It blends picture 1, already delivered as output 2 and painted
  // over with 255, with picture 2 at 40, and must still come out as 30.
  for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].rows, Flat(int(10 * i), kRows)) << i;
}

// Outputs a quarter, half and three quarters of the way between pictures;
// a blend is cut toward zero, never rounded up.
TEST_F(FrameRateConverterTest, BlendsWeighByDistanceAndRoundTowardZero) {
  auto converter = MakeConverter(kRate25, kRate100, kProgressive);
  ASSERT_EQ(converter->PushFrame(Picture([](INT row) { return row; }).Get(), 0), S_OK);
  // Rows 1 to 11 rise by exactly 200, so a quarter step adds 50 with nothing to round. Row 0 rises
  // from 0 to 3 and gives 0.75, 1.5 and 2.25, which must become 0, 1 and 2; rounding to nearest
  // would give 1, 2 and 2.
  ASSERT_EQ(converter->PushFrame(Picture([](INT row) { return row == 0 ? 3 : 200 + row; }).Get(), 1), S_OK);
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 5u);
  for (int quarter = 1; quarter <= 3; ++quarter) {
    SCOPED_TRACE(quarter);
    const auto& rows = outputs[std::size_t(quarter)].rows;
    EXPECT_EQ(rows[0], 3 * quarter / 4);
    for (INT row = 1; row < kRows; ++row) EXPECT_EQ(rows[std::size_t(row)], row + 50 * quarter);
  }
  // The fourth step lands on the second picture, which is copied at its full value.
  EXPECT_EQ(outputs[4].rows[0], 3);
}

// Catches blending of the two bytes of a sample on their own. 0x00FF and 0x0101 average to 0x0100
// as words, but byte by byte the low halves would give 0x80 and the high halves 0, making 0x0080.
TEST_F(FrameRateConverterTest, SixteenBitSamplesBlendAsWholeWords) {
  source_ = MakeConverterFormat(VideoFourCC_P010, kWidth, kHeight, kRate30, kProgressive);
  // P010 samples take two bytes, so a row is 32 bytes wide; the recorder is set to read words, as
  // the expected values are whole 16-bit samples.
  OutputRecorder words(kRows, 2 * kWidth, true);
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), source_.Get(), kRate60, kProgressive,
                                         &OutputRecorder::Callback, &words, nullptr),
            S_OK);
  const auto wordPicture = [&](WORD value) {
    ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), source_.Get(), nullptr), S_OK);
    ForEachRow(frame.Get(), kRows, [&](BYTE* row, INT) {
      for (INT i = 0; i < kWidth; ++i) reinterpret_cast<WORD*>(row)[i] = value;
    });
    return frame;
  };
  ASSERT_EQ(converter->PushFrame(wordPicture(0x00FF).Get(), 0), S_OK);
  ASSERT_EQ(converter->PushFrame(wordPicture(0x0101).Get(), 1), S_OK);
  // 0xFFFF checks the top of the range. The sum with 0x0101 is 0x10100, which no longer fits in 16
  // bits, and its half is 0x8080. The exact hit on the last picture must keep 0xFFFF unchanged.
  ASSERT_EQ(converter->PushFrame(wordPicture(0xFFFF).Get(), 2), S_OK);
  const auto outputs = words.Outputs();
  ASSERT_EQ(outputs.size(), 5u);
  EXPECT_EQ(outputs[1].rows, Flat(0x0100, kRows));
  EXPECT_EQ(outputs[3].rows, Flat((0x0101 + 0xFFFF) / 2, kRows));
  EXPECT_EQ(outputs[4].rows, Flat(0xFFFF, kRows));
}

// firstFieldRow is the parity of the rows that show the earlier of the two source pictures.
struct FieldOrderCase {
  INT outputFieldOrder;
  INT firstFieldRow;
};

class FieldOutputTest : public FrameRateConverterTest, public ::testing::WithParamInterface<FieldOrderCase> {};

// Output k weaves its first field from picture 2k and its second from
// picture 2k + 1, and waits for that second picture.
TEST_P(FieldOutputTest, WeavesTwoProgressivePicturesIntoOneInterlacedFrame) {
  auto converter = MakeConverter(kRate60, kRate30, GetParam().outputFieldOrder);
  // The first push delivers nothing, because the second field's picture is not there yet; from
  // then on every second push completes a frame.
  EXPECT_EQ(PushFlatRun(converter.Get(), 6, [](int k) { return 10 * k; }),
            (std::vector<std::size_t>{0, 1, 1, 2, 2, 3}));
  const auto outputs = recorder_.Outputs();
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    SCOPED_TRACE(k);
    for (INT row = 0; row < kRows; ++row) {
      const bool firstField = row % 2 == GetParam().firstFieldRow;
      EXPECT_EQ(outputs[k].rows[std::size_t(row)], int(firstField ? 20 * k : 20 * k + 10)) << "row " << row;
    }
    // The value comes from picture 2k, the one that supplies the first field: output 1 carries
    // 102.
    EXPECT_EQ(outputs[k].value, 100 + 2 * k);
  }
}

INSTANTIATE_TEST_SUITE_P(FieldOrders, FieldOutputTest,
                         ::testing::Values(FieldOrderCase{kTopFirst, 0}, FieldOrderCase{kBottomFirst, 1}));

// Each interlaced frame becomes two pictures of one time, made on the pool's
// threads: the first is copied on exact hits, the second only leads blends.
TEST_F(FrameRateConverterTest, InterlacedSourceYieldsTwoDeinterlacedPicturesPerFrame) {
  {
    // The records may hold entries from an earlier test or an earlier repetition of this one, and
    // the exact counts checked below would then be wrong.
    std::lock_guard hold(FieldSpreadingStretch::lock);
    FieldSpreadingStretch::methods.clear();
    FieldSpreadingStretch::threads.clear();
  }
  auto converter = MakeConverter(kRate30, kRate60, kProgressive, kTopFirst);
  for (int k = 0; k < 4; ++k) {
    // Even rows hold 20k and odd rows 20k + 10, so the field a deinterlaced picture came from can
    // be read off its value.
    ASSERT_EQ(converter->PushFrame(Picture([k](INT row) { return 20 * k + (row % 2 ? 10 : 0); }).Get(), 100 + k), S_OK);
  }
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 7u);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    SCOPED_TRACE(i);
    const int k = int(i / 2);
    // Odd outputs blend the second picture of frame k with the first one of frame k + 1: for k = 0
    // that is 10 and 20, giving 15. Blending two first pictures would give 10 instead.
    EXPECT_EQ(outputs[i].rows, Flat(i % 2 ? 20 * k + 15 : 20 * k, kRows));
    EXPECT_EQ(outputs[i].value, UINT64(100 + (i % 2 || i == 0 ? k : k - 1)));
  }
  std::lock_guard hold(FieldSpreadingStretch::lock);
  // A multiset, since the pool threads may finish in any order: four frames need each method four
  // times, whatever the sequence. The single thread name shows that no call ran on the pushing
  // thread.
  EXPECT_EQ(std::multiset<INT>(FieldSpreadingStretch::methods.begin(), FieldSpreadingStretch::methods.end()),
            (std::multiset<INT>{1, 1, 1, 1, 2, 2, 2, 2}));
  EXPECT_EQ(FieldSpreadingStretch::threads, (std::set<std::string>{"Thread pool Wor"}));
}

struct ReuseCase {
  const char* name;
  UINT64 sourceRate;
  UINT64 targetRate;
  INT outputFieldOrder;
};

// The caller may paint its next picture into the frame it just pushed: every
// output comes out as from a fresh frame each push, whether the push blends
// the new picture, lands on it, weaves it or delivers nothing.
TEST_F(FrameRateConverterTest, AFrameRepaintedAfterItsPushChangesNoOutput) {
  // The rates steer a push into different paths. 60 to 30 leaves every second push without an
  // output, 30 to 25 blends at changing distances, and the interlaced target weaves two pictures
  // into one frame.
  const ReuseCase cases[] = {
      {"30 to 60", kRate30, kRate60, kProgressive},
      {"30 to 25", kRate30, kRate25, kProgressive},
      {"25 to 100", kRate25, kRate100, kProgressive},
      {"60 to 30", kRate60, kRate30, kProgressive},
      {"30 to 60 top field first", kRate30, kRate60, kTopFirst},
  };
  // Neighbouring rows and successive pictures differ, so a held picture that was overwritten by
  // the next one shows up as a mismatch.
  const auto rowValue = [](int k, INT row) { return (37 * k + 11 * row) % 256; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, c.sourceRate, kProgressive);
    OutputRecorder fresh{kRows, kRowBytes};
    OutputRecorder reused{kRows, kRowBytes};
    ComPtr<IRovaFrameRateConverter> freshConverter, reusedConverter;
    ASSERT_EQ(CreateRovaFrameRateConverter(freshConverter.ReleaseAndGetAddressOf(), source_.Get(), c.targetRate,
                                           c.outputFieldOrder, &OutputRecorder::Callback, &fresh, nullptr),
              S_OK);
    ASSERT_EQ(CreateRovaFrameRateConverter(reusedConverter.ReleaseAndGetAddressOf(), source_.Get(), c.targetRate,
                                           c.outputFieldOrder, &OutputRecorder::Callback, &reused, nullptr),
              S_OK);
    // One frame serves all nine pushes of the second converter, while the first gets a new frame
    // each time and supplies the expected rows.
    const auto frame = Picture(0);
    for (int k = 0; k < 9; ++k) {
      ASSERT_EQ(freshConverter->PushFrame(Picture([&](INT row) { return rowValue(k, row); }).Get(), UINT64(k)), S_OK);
      ForEachRow(frame.Get(), kRows, [&](BYTE* row, INT index) {
        for (INT i = 0; i < kRowBytes; ++i) row[i] = BYTE(rowValue(k, index));
      });
      ASSERT_EQ(reusedConverter->PushFrame(frame.Get(), UINT64(k)), S_OK);
    }
    ASSERT_EQ(freshConverter->Flush(), S_OK);
    ASSERT_EQ(reusedConverter->Flush(), S_OK);
    const auto expected = fresh.Outputs();
    const auto outputs = reused.Outputs();
    ASSERT_EQ(outputs.size(), expected.size());
    // Keeps the comparison from passing on next to nothing. 60 to 30 is the shortest run: nine
    // pushes deliver pictures 0, 2, 4, 6 and 8, five outputs.
    ASSERT_GT(outputs.size(), 4u);
    for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(outputs[i].rows, expected[i].rows) << "output " << i;
  }
}

// Every delivered picture, copied, blended or handed on as held, is the
// converter's one output picture and carries the output format, never the
// caller's frame itself.
TEST_F(FrameRateConverterTest, EveryOutputPictureIsOfTheOutputFormat) {
  std::vector<std::pair<UINT64, INT>> formats;
  std::vector<IRovaVideoFrame*> pictures;
  // The callback is a plain function pointer, so its lambda captures nothing and reaches the two
  // vectors through the context pointer.
  struct Context {
    std::vector<std::pair<UINT64, INT>>* formats;
    std::vector<IRovaVideoFrame*>* pictures;
  } context{&formats, &pictures};
  source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kProgressive);
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(
                converter.ReleaseAndGetAddressOf(), source_.Get(), kRate60, kProgressive,
                [](UINT64, IRovaVideoFrame* picture, UINT64, void* self) {
                  auto& c = *static_cast<Context*>(self);
                  ComPtr<IRovaVideoInfo> format;
                  EXPECT_EQ(picture->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
                  c.formats->emplace_back(format->GetFrameRate(), format->GetFieldOrder());
                  // Kept as an address to compare, not as a reference: the pointers are not
                  // followed after the callback.
                  c.pictures->push_back(picture);
                  return S_OK;
                },
                &context, nullptr),
            S_OK);
  // Holding the pushed frames keeps their addresses from being reused, without which the pointer
  // comparison below would prove nothing.
  std::vector<ComPtr<IRovaVideoFrame>> pushed;
  for (int k = 0; k < 3; ++k) {
    pushed.push_back(Picture(10 * k));
    ASSERT_EQ(converter->PushFrame(pushed.back().Get(), UINT64(k)), S_OK);
  }
  ASSERT_EQ(converter->Flush(), S_OK);
  // One output from the first push, two from each of the next two and one from the flush, so
  // copies, blends and the held last picture are all covered.
  ASSERT_EQ(formats.size(), 6u);
  for (const auto& [rate, fieldOrder] : formats) {
    // The source runs at 30000/1001, so a picture still carrying the source format would fail
    // here.
    EXPECT_EQ(rate, kRate60);
    EXPECT_EQ(fieldOrder, kProgressive);
  }
  for (const auto& frame : pushed) EXPECT_EQ(std::ranges::count(pictures, frame.Get()), 0);
  // One picture is reused for all outputs. A callee that needs the pixels later has to copy them
  // before it returns, as the next output overwrites them.
  EXPECT_EQ(std::set<IRovaVideoFrame*>(pictures.begin(), pictures.end()).size(), 1u);
}

// The last creation parameter is the scaler factory, here null. An interlaced source cannot be
// split into pictures without one, so creation fails and leaves the caller's pointer null.
TEST(FrameRateConverterCreation, RefusesAnInterlacedSourceWithoutAScaler) {
  auto source = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kTopFirst);
  auto logger = RecordingLogger::Create();
  IRovaFrameRateConverter* converter = nullptr;
  EXPECT_EQ(CRovaFrameRateConverter::Create(
                &converter, {source.Get(), kRate60, kProgressive, nullptr, nullptr, nullptr}, logger.Get()),
            E_NOTIMPL);
  EXPECT_EQ(converter, nullptr);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"no deinterlacer"));
}

// The library's own converters deinterlace with the library's scaler: the
// first picture of a frame keeps its top field, the second its bottom one.
TEST(FrameRateConverterCreation, ExportedConvertersDeinterlaceWithTheLibrarysScaler) {
  auto source = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kTopFirst);
  OutputRecorder recorder{kRows, kRowBytes};
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), source.Get(), kRate60, kProgressive,
                                         &OutputRecorder::Callback, &recorder, nullptr),
            S_OK);
  static constexpr int kTop = 40, kBottom = 200, kChroma = 128;
  // The rows from kHeight on are chroma and hold one constant, so neither deinterlacing nor
  // blending changes them and the checks can look at luma alone.
  const auto picture = MakeBytePicture(source.Get(), kRows, kRowBytes, [](INT row) {
    return BYTE(row >= kHeight ? kChroma : row % 2 ? kBottom : kTop);
  });
  for (UINT64 value : {100, 101}) ASSERT_EQ(converter->PushFrame(picture.Get(), value), S_OK);

  const auto outputs = recorder.Outputs();
  ASSERT_GE(outputs.size(), 3u);
  const auto luma = [](int value) {
    std::vector<int> rows(kRows, kChroma);
    std::fill(rows.begin(), rows.begin() + kHeight, value);
    return rows;
  };
  // Outputs 0 and 2 at 40 settle the order of the fields: with the fields swapped both would be
  // 200. The blend between them is 120 either way and shows that the other field was used.
  EXPECT_EQ(outputs[0].rows, luma(kTop));
  EXPECT_EQ(outputs[1].rows, luma((kTop + kBottom) / 2)) << "the bottom-field picture blends with the next top one";
  EXPECT_EQ(outputs[2].rows, luma(kTop));
}

struct RateCase {
  const char* name;
  UINT64 sourceRate;
  UINT64 targetRate;
};

// A term of 0 or a rate above one frame per tick would give no frame
// duration: every output would then fall at the same time, forever.
TEST(FrameRateConverterCreation, RefusesRatesWithoutAFrameDuration) {
  // INT_MAX frames per second is far above 27,000,000, so a frame would last less than one tick
  // and round down to a duration of 0.
  const RateCase cases[] = {
      {"source numerator 0", RovaMakePair(0, 1001), kRate30},
      {"source denominator 0", RovaMakePair(30000, 0), kRate30},
      {"target numerator 0", kRate30, RovaMakePair(0, 1)},
      {"target denominator 0", kRate30, RovaMakePair(30, 0)},
      {"negative target", kRate30, RovaMakePair(UINT(-30), 1)},
      {"target above 27 MHz", kRate30, RovaMakePair(INT_MAX, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, c.sourceRate, kProgressive);
    IRovaFrameRateConverter* converter = nullptr;
    EXPECT_EQ(
        CreateRovaFrameRateConverter(&converter, source.Get(), c.targetRate, kProgressive, nullptr, nullptr, nullptr),
        E_INVALIDARG);
    EXPECT_EQ(converter, nullptr);
  }
}

// Refused with E_NOTIMPL when the converter is made, so a caller learns of it before pushing
// pictures. An invalid rate gives E_INVALIDARG instead, and the two cases can be told apart.
TEST(FrameRateConverterCreation, RefusesPixelFormatsItCannotBlend) {
  for (UINT fourCC : {UINT(VideoFourCC_v210), UINT(VideoFourCC_I444), UINT(VideoFourCC_X010)}) {
    auto source = MakeConverterFormat(fourCC, kWidth, kHeight, kRate30, kProgressive);
    IRovaFrameRateConverter* converter = nullptr;
    EXPECT_EQ(CreateRovaFrameRateConverter(&converter, source.Get(), kRate60, kProgressive, nullptr, nullptr, nullptr),
              E_NOTIMPL);
  }
}

// The converter keeps its own copy of the source format: a caller that
// changes its record afterwards changes nothing in the conversion.
TEST_F(FrameRateConverterTest, LaterChangesToTheCallersFormatRecordDoNotReachTheConverter) {
  auto original = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kProgressive);
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), original.Get(), kRate60, kProgressive,
                                         &OutputRecorder::Callback, &recorder_, nullptr),
            S_OK);
  // Picture builds from source_, so it gets a separate record equal to the original before that
  // one is changed; the pushed frames keep the format the converter was made for.
  source_ = MakeConverterFormat(VideoFourCC_I420, kWidth, kHeight, kRate30, kProgressive);
  original->SetFieldOrder(kTopFirst);
  original->SetSize(RovaMakePair(kWidth / 2, kHeight / 2));
  original->SetFrameRate(RovaMakePair(1, 1));
  ASSERT_EQ(converter->PushFrame(Picture(10).Get(), 0), S_OK);
  ASSERT_EQ(converter->PushFrame(Picture(30).Get(), 1), S_OK);
  const auto outputs = recorder_.Outputs();
  // At the altered rate of 1 per second the second push would release 60 outputs instead of two,
  // and at the altered size the pictures would be refused.
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[1].rows, Flat(20, kRows));
}

// A refused push must leave both the held picture and the count of source frames alone. The blend
// of 10 and 30 after two refusals shows the first, the output index 2 the second.
TEST_F(FrameRateConverterTest, RefusesPicturesOfAnotherFormatAndGoesOnUnchanged) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  ASSERT_EQ(converter->PushFrame(Picture(10).Get(), 100), S_OK);

  auto larger = MakeConverterFormat(VideoFourCC_I420, kWidth * 2, kHeight, kRate30, kProgressive);
  EXPECT_EQ(converter->PushFrame(MakeBytePicture(larger.Get(), kRows, kRowBytes, [](INT) { return 99; }).Get(), 1),
            E_INVALIDARG);
  EXPECT_TRUE(
      logger_->Contains(RecordingLogger::Level::Error, L"frame size is not match. src : (16, 8), cur : (32, 8)"));
  // NV12 at the same size has the same number of bytes as I420, so the pixel format has to be
  // compared on its own. The log shows the codes in hex: 30323449 is I420 with its first letter in
  // the lowest byte, 3231564e is NV12.
  auto nv12 = MakeConverterFormat(VideoFourCC_NV12, kWidth, kHeight, kRate30, kProgressive);
  EXPECT_EQ(converter->PushFrame(MakeBytePicture(nv12.Get(), kRows, kRowBytes, [](INT) { return 99; }).Get(), 2),
            E_INVALIDARG);
  EXPECT_TRUE(
      logger_->Contains(RecordingLogger::Level::Error, L"compression is not match. src : 30323449, cur : 3231564e"));

  ASSERT_EQ(converter->PushFrame(Picture(30).Get(), 101), S_OK);
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[1].rows, Flat(20, kRows));
  EXPECT_EQ(outputs[2].rows, Flat(30, kRows));
  EXPECT_EQ(outputs[2].index, 2u);
}

// A frame's record can claim the source size while its buffer was swapped
// for a smaller one; its pixels are refused, not read past.
TEST_F(FrameRateConverterTest, RefusesAFrameWhoseBufferCannotHoldItsRows) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  auto frame = Picture(10);
  ComPtr<IRovaBuffer> small;
  // One row short: 16 x 11 = 176 bytes where the picture needs 192.
  ASSERT_EQ(CreateRovaBuffer(small.ReleaseAndGetAddressOf(), kRowBytes * (kRows - 1), nullptr), S_OK);
  ASSERT_EQ(platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get())->ExchangeBuffer(small.Get(), nullptr), S_OK);
  EXPECT_EQ(converter->PushFrame(frame.Get(), 0), E_INVALIDARG);
  // A first push normally delivers output 0 at once, so a count of 0 shows that the refusal came
  // before any delivery.
  EXPECT_EQ(recorder_.Count(), 0u);
}

// A texture's rows lie a wider pitch apart than the picture's stride.
TEST_F(FrameRateConverterTest, ReadsTexturePicturesAtTheirOwnPitch) {
  // Equal source and target rates make output 0 a plain copy, so the recorded rows are exactly the
  // rows read from the texture.
  source_ = MakeConverterFormat(VideoFourCC_NV12, kWidth, kHeight, kRate30, kProgressive);
  ComPtr<IRovaFrameRateConverter> converter;
  ASSERT_EQ(CreateRovaFrameRateConverter(converter.ReleaseAndGetAddressOf(), source_.Get(), kRate30, kProgressive,
                                         &OutputRecorder::Callback, &recorder_, nullptr),
            S_OK);
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf(), {}), S_OK);
  ComPtr<IRovaVideoFrame> texture;
  ASSERT_EQ(CreateRovaD3D11TextureVideoFrame(texture.ReleaseAndGetAddressOf(), source_.Get(), device.Get(), nullptr),
            S_OK);
  ForEachRow(texture.Get(), kRows, [](BYTE* row, INT index) {
    // Rows hold 0, 3, 6 up to 33. Stepping by the wrong pitch would bring in values of other rows
    // or padding.
    for (INT i = 0; i < kRowBytes; ++i) row[i] = BYTE(index * 3);
  });
  ASSERT_EQ(converter->PushFrame(texture.Get(), 0), S_OK);
  ASSERT_EQ(recorder_.Count(), 1u);
  std::vector<int> expected;
  for (INT row = 0; row < kRows; ++row) expected.push_back(row * 3);
  EXPECT_EQ(recorder_.Outputs()[0].rows, expected);
}

// The last source frame lasts until the time of output 6, so output 5 still falls inside it. With
// no later picture to blend with, it repeats 40 and carries that picture's value, 102.
TEST_F(FrameRateConverterTest, FlushDeliversTheLastSourceFrameHoldingItsPicture) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  PushFlatRun(converter.Get(), 3, [](int k) { return 20 * k; });
  ASSERT_EQ(recorder_.Count(), 5u);
  EXPECT_EQ(converter->Flush(), S_OK);
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 6u);
  EXPECT_EQ(outputs[5].index, 5u);
  EXPECT_EQ(outputs[5].rows, Flat(40, kRows));
  EXPECT_EQ(outputs[5].value, 102u);

  // The first flush has delivered all that was due, so a second one must not repeat it.
  EXPECT_EQ(converter->Flush(), S_OK);
  EXPECT_EQ(recorder_.Count(), 6u);
}

// The last interlaced output lacks the picture of its second field: flush
// weaves the held last picture into it.
TEST_F(FrameRateConverterTest, FlushCompletesTheLastInterlacedOutput) {
  auto converter = MakeConverter(kRate30, kRate30, kTopFirst);
  PushFlatRun(converter.Get(), 3, [](int k) { return 20 * k; });
  // Output k needs the picture after its second field, k + 1, so three pushes complete two
  // outputs.
  ASSERT_EQ(recorder_.Count(), 2u);
  ASSERT_EQ(converter->Flush(), S_OK);
  const auto outputs = recorder_.Outputs();
  ASSERT_EQ(outputs.size(), 3u);
  EXPECT_EQ(outputs[1].rows[0], 20);
  // The second field lies halfway between pictures 1 and 2, so it is the blend of 20 and 40.
  EXPECT_EQ(outputs[1].rows[1], 30);
  EXPECT_EQ(outputs[2].rows, Flat(40, kRows));
}

// A fresh format record's field order is unknown: such a source converts
// nothing, and says so when the converter is made.
TEST_F(FrameRateConverterTest, ASourceOfUnknownFieldOrderConvertsNothing) {
  // An unknown order is no error to the caller: creation, pushes and flush return S_OK, and the
  // warning is the one sign that no output will come.
  auto converter = MakeConverter(kRate30, kRate60, kProgressive, -1);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Warn, L"source field order -1 is unknown"));
  EXPECT_EQ(converter->PushFrame(Picture(10).Get(), 0), S_OK);
  EXPECT_EQ(converter->Flush(), S_OK);
  EXPECT_EQ(recorder_.Count(), 0u);
}

// With no picture pushed there is none to hold, and the flush succeeds without calling back.
TEST_F(FrameRateConverterTest, FlushOfAnEmptyConverterDeliversNothing) {
  auto converter = MakeConverter(kRate60, kRate30, kProgressive);
  EXPECT_EQ(converter->Flush(), S_OK);
  EXPECT_EQ(recorder_.Count(), 0u);
}

// The second push owes two outputs. Both arrive, taking the count from 1 to 3, although the
// callback already failed on the first, and the failure is then the result of the push. Flush
// treats its one remaining output the same way.
TEST_F(FrameRateConverterTest, ACallbackFailureIsReturnedButDoesNotStopTheOutputs) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  ASSERT_EQ(converter->PushFrame(Picture(0).Get(), 0), S_OK);
  recorder_.ReturnFromCallback(E_ABORT);
  EXPECT_EQ(converter->PushFrame(Picture(20).Get(), 1), E_ABORT);
  EXPECT_EQ(recorder_.Count(), 3u);
  EXPECT_EQ(converter->Flush(), E_ABORT);
  EXPECT_EQ(recorder_.Count(), 4u);
}

// The synchronous converter also answers to the queue interface, so getting that interface does
// not mean queueing works; the push itself says E_NOTIMPL and delivers nothing. Waiting succeeds,
// as nothing is ever pending.
TEST_F(FrameRateConverterTest, SynchronousConverterHasNoQueue) {
  auto converter = MakeConverter(kRate30, kRate60, kProgressive);
  ComPtr<IRovaAsyncFrameRateConverter> queue;
  ASSERT_EQ(converter.As(queue), S_OK);
  EXPECT_EQ(queue->QueuePushFrame(Picture(0).Get(), 0, 0), E_NOTIMPL);
  EXPECT_EQ(queue->WaitDrained(), S_OK);
  EXPECT_EQ(recorder_.Count(), 0u);
  // An interface unrelated to frame rate conversion is refused, so the query above succeeded on
  // its own merit.
  ComPtr<IRovaSampleCalc> other;
  EXPECT_EQ(converter.As(other), E_NOINTERFACE);
}

}  // namespace
