// The queue thread's pipeline over NV12 frames with an operator that keeps
// what it is handed: the crop with its fit (the rest black), the three
// overlay points against crop and scaling, frames passed through untouched
// when nothing is to be done, and a failing step that keeps its frame from
// the operator.
#include <gtest/gtest.h>

#include <QRect>
#include <functional>
#include <vector>

#include "JovExEncode/videopipeline/CFramePipeline.h"
#include "platform/com/ComObject.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

struct Luma {
  INT width = 0, height = 0;
  std::vector<BYTE> samples;
  BYTE At(int x, int y) const { return samples[static_cast<size_t>(y * width + x)]; }
};

Luma LumaOf(IRovaVideoFrame* frame) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, frame->GetVideoInfo(format.ReleaseAndGetAddressOf()));
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame);
  BYTE* y = nullptr;
  INT stride = 0;
  EXPECT_EQ(S_OK, memory->GetPlanePointer(0, &y));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(0, nullptr, &stride, nullptr));
  Luma luma{format->GetWidth(), format->GetHeight(), {}};
  for (int row = 0; row < luma.height; ++row)
    luma.samples.insert(luma.samples.end(), y + row * stride, y + row * stride + luma.width);
  return luma;
}

// Keeps the luma of every frame it is handed; refuses with refusal when set.
class KeepingOperator final : public platform::ComObject<ITeskEncOpeartor> {
 public:
  std::vector<Luma> frames;
  std::vector<IRovaVideoFrame*> handed;
  HRESULT refusal = S_OK;

  HRESULT StartEncode() noexcept override { return S_OK; }
  HRESULT SetVideoFrame(IRovaVideoFrame* frame, INT) noexcept override {
    if (FAILED(refusal)) return refusal;
    handed.push_back(frame);
    frames.push_back(LumaOf(frame));
    return S_OK;
  }
  HRESULT SetAudioBuffer(const BYTE*, UINT, INT) noexcept override { return S_OK; }
  HRESULT StopEncode() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override { return S_OK; }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetCurrentOutputFileSize() noexcept override { return 0; }
  INT64 GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
};

ComPtr<IRovaVideoInfo> Format(INT width, INT height, INT fieldOrder = 2) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(UINT(width), UINT(height)));
  EXPECT_EQ(S_OK, format->SetDisplayAspectRatio(RovaMakePair(UINT(width), UINT(height))));
  format->SetFrameRate(RovaMakePair(25, 1));
  format->SetFieldOrder(fieldOrder);
  return format;
}

// A frame whose luma is luma(x, y), chroma neutral, carrying index.
ComPtr<IRovaVideoFrame> Frame(IRovaVideoInfo* format, const std::function<BYTE(int, int)>& luma, INT index = 0) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr));
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  BYTE* y = nullptr;
  BYTE* uv = nullptr;
  INT yStride = 0, uvStride = 0;
  EXPECT_EQ(S_OK, memory->GetPlanePointer(0, &y));
  EXPECT_EQ(S_OK, memory->GetPlanePointer(1, &uv));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(0, nullptr, &yStride, nullptr));
  EXPECT_EQ(S_OK, memory->GetPlaneLayout(1, nullptr, &uvStride, nullptr));
  for (int row = 0; row < format->GetHeight(); ++row)
    for (int x = 0; x < format->GetWidth(); ++x) y[row * yStride + x] = luma(x, row);
  for (int row = 0; row < format->GetHeight() / 2; ++row)
    for (int x = 0; x < format->GetWidth(); ++x) uv[row * uvStride + x] = 128;
  ComPtr<IRovaUserData> data;
  EXPECT_EQ(S_OK, frame->GetUserData(data.ReleaseAndGetAddressOf()));
  EXPECT_EQ(S_OK, data->SetValue(kFrameIndexKey, static_cast<UINT64>(index)));
  return frame;
}

class FramePipelineTest : public testing::Test {
 protected:
  // A destination of width x height; the pipeline over it.
  void SetDestination(INT width, INT height, bool progressiveOnly = false) {
    destination_.video = Format(width, height);
    ASSERT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(destination_.frame.ReleaseAndGetAddressOf(),
                                                     destination_.video.Get(), nullptr));
    ASSERT_EQ(S_OK, CreateRovaStretch(destination_.scaler.ReleaseAndGetAddressOf(), nullptr));
    destination_.resizeMode = 2;
    destination_.progressiveOnly = progressiveOnly;
    destination_.encodeOperator = ComPtr<ITeskEncOpeartor>(operator_.Get());
    pipeline_ = std::make_unique<CFramePipeline>(log_, nullptr, destination_);
  }

  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  CTeskLog log_{logger_.Get()};
  ComPtr<KeepingOperator> operator_ = ComPtr(new KeepingOperator);
  EncodeDestination destination_;
  std::unique_ptr<CFramePipeline> pipeline_;
};

// Luma 200 inside the rectangle (the source's crop area), a ramp outside.
BYTE CropPattern(int x, int y) { return (x >= 16 && x < 32 && y >= 8 && y < 40) ? 200 : static_cast<BYTE>(40 + x); }

TEST_F(FramePipelineTest, ACropStaysAtItsPlaceOrFitsTheFrameWithTheRestBlack) {
  struct Case {
    const char* name;
    INT fit;
    QRect shown;  // where the crop's picture lands; black elsewhere
  };
  // A 16 x 32 crop (tall) in a 64 x 48 frame: fit 1 is full height, 24
  // wide, centred at x = 20; fit 5 is the whole frame.
  const Case cases[] = {
      {"fit 0", 0, QRect(16, 8, 16, 32)}, {"fit 1", 1, QRect(20, 0, 24, 48)}, {"fit 5", 5, QRect(0, 0, 64, 48)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetDestination(64, 48);
    _SOURCE_INFO source;
    source.crop = std::make_unique<EncodeCropRect>(EncodeCropRect{1, 16, 8, 32, 40, c.fit});
    auto format = Format(64, 48);
    ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
    operator_->frames.clear();
    ASSERT_EQ(S_OK, pipeline_->ProcessQueuedFrame(Frame(format.Get(), CropPattern).Get()));
    ASSERT_EQ(1u, operator_->frames.size());
    const Luma& out = operator_->frames[0];
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const QRect inner = c.shown.adjusted(1, 1, -1, -1);  // scaled edges may blend
        if (inner.contains(x, y)) {
          ASSERT_NEAR(200, out.At(x, y), 2) << x << ", " << y;
        } else if (!c.shown.contains(x, y)) {
          ASSERT_EQ(16, out.At(x, y)) << x << ", " << y;
        }
      }
  }
}

TEST_F(FramePipelineTest, ACropOutsideTheFrameFailsTheFrameAndTheOperatorNeverSeesIt) {
  SetDestination(64, 48);
  for (const EncodeCropRect& crop : {EncodeCropRect{1, 0, 0, 65, 48, 1}, EncodeCropRect{1, 10, 10, 10, 20, 0},
                                     EncodeCropRect{1, -1, -1, -1, -1, 1}}) {
    _SOURCE_INFO source;
    source.crop = std::make_unique<EncodeCropRect>(crop);
    auto format = Format(64, 48);
    ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
    EXPECT_EQ(E_INVALIDARG, pipeline_->ProcessQueuedFrame(Frame(format.Get(), CropPattern).Get()));
  }
  EXPECT_TRUE(operator_->frames.empty());
  EXPECT_TRUE(logger_->Contains(Level::Error, L"crop rect is not in the frame"));
  EXPECT_EQ(0, pipeline_->FramesHanded());
}

TEST_F(FramePipelineTest, OverlaysAreDrawnBeforeTheCropAfterItOrOnTheFinalPicture) {
  // A white mask at (32, 0, 16, 16); the crop takes the frame's right half
  // and fits it to the whole frame (twice as wide), and the destination is
  // twice the frame's size. Where the mask ends on the final picture tells
  // when it was drawn.
  struct Case {
    INT timing;
    QRect white;
  };
  const Case cases[] = {
      {10, QRect(0, 0, 64, 32)},   // on the source: cropped, widened and scaled with it
      {30, QRect(64, 0, 32, 32)},  // on the cropped picture: scaled with it
      {50, QRect(32, 0, 16, 16)},  // on the final picture, at its own size
  };
  const QRect candidates[] = {QRect(0, 0, 64, 32), QRect(64, 0, 32, 32), QRect(32, 0, 16, 16)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timing);
    SetDestination(128, 96);
    _SOURCE_INFO source;
    source.crop = std::make_unique<EncodeCropRect>(EncodeCropRect{1, 32, 0, 64, 48, 5});
    auto overlay = std::make_shared<_COMPOSITE_INFO>();
    overlay->path = L"<WHITE>";
    overlay->x = 32;
    overlay->y = 0;
    overlay->width = overlay->height = 16;
    overlay->timing = c.timing;
    overlay->inFrame = 0;
    overlay->outFrame = 10;
    source.composites.push_back(overlay);
    auto format = Format(64, 48);
    ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
    operator_->frames.clear();
    ASSERT_EQ(S_OK, pipeline_->ProcessQueuedFrame(Frame(format.Get(), [](int, int) { return BYTE{100}; }).Get()));
    ASSERT_EQ(1u, operator_->frames.size());
    const Luma& out = operator_->frames[0];
    ASSERT_EQ(128, out.width);
    for (const QRect& candidate : candidates) {
      const QPoint centre = candidate.center();
      EXPECT_NEAR(c.white.contains(centre) ? 235 : 100, out.At(centre.x(), centre.y()), 2)
          << "at " << centre.x() << ", " << centre.y();
    }
  }
}

TEST_F(FramePipelineTest, AFrameWithNothingToDoGoesToTheOperatorAsItIs) {
  SetDestination(64, 48, true);
  _SOURCE_INFO source;
  auto format = Format(64, 48);
  ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
  auto frame = Frame(format.Get(), CropPattern);
  ASSERT_EQ(S_OK, pipeline_->ProcessQueuedFrame(frame.Get()));
  ASSERT_EQ(1u, operator_->handed.size());
  EXPECT_EQ(frame.Get(), operator_->handed[0]) << "neither deinterlaced nor scaled";
  EXPECT_EQ(1, pipeline_->DeinterlaceFrame(frame.Get(), frame.Get()));
  EXPECT_EQ(1, pipeline_->FramesHanded());
}

TEST_F(FramePipelineTest, InterlacedFramesAreDeinterlacedForAProgressiveOnlyOutput) {
  SetDestination(64, 48, true);
  _SOURCE_INFO source;
  auto format = Format(64, 48, 0);
  ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
  // Lines alternate between the fields: blended, every line is the mean.
  auto frame = Frame(format.Get(), [](int, int y) { return static_cast<BYTE>(y % 2 ? 200 : 100); });
  ASSERT_EQ(S_OK, pipeline_->ProcessQueuedFrame(frame.Get()));
  ASSERT_EQ(1u, operator_->handed.size());
  EXPECT_NE(frame.Get(), operator_->handed[0]);
  ComPtr<IRovaVideoInfo> handedFormat;
  ASSERT_EQ(S_OK, operator_->handed[0]->GetVideoInfo(handedFormat.ReleaseAndGetAddressOf()));
  EXPECT_EQ(2, handedFormat->GetFieldOrder());
  EXPECT_NEAR(150, operator_->frames[0].At(10, 20), 30);
  EXPECT_NEAR(150, operator_->frames[0].At(10, 21), 30);
}

TEST_F(FramePipelineTest, AFrameTheOperatorRefusesIsLoggedAndFails) {
  SetDestination(64, 48);
  _SOURCE_INFO source;
  auto format = Format(64, 48);
  ASSERT_EQ(S_OK, pipeline_->Prepare(format.Get(), source));
  operator_->refusal = static_cast<HRESULT>(0x80040506);
  EXPECT_EQ(operator_->refusal, pipeline_->ProcessQueuedFrame(Frame(format.Get(), CropPattern).Get()));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"m_pEncOperator->SetVideoFrame error : 80040506 - frame index 0"));
  EXPECT_EQ(0, pipeline_->FramesHanded());
}

}  // namespace
