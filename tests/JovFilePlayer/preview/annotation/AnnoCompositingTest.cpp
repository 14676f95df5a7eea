// The layers burnt into video frames and written as a PNG picture: the veil
// darkens video outside rectangles to a quarter, strokes alone leave the
// rest of the frame as it was, frames of other formats and layers without
// size fail without touching anything, and a failed export leaves no file.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <vector>

#include "FakePalette.h"
#include "JovFilePlayer/preview/annotation/AnnoCompositing.h"
#include "platform/text/Path.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// A veil layer and a strokes layer are rendered from one shared drawing, then combined with video
// frames or exported, and the resulting bytes are sampled at chosen pixels. The fixture works in a
// preview of 160 by 90 while the frames measure 320 by 180, so a preview position doubles on its
// way into the frame. Drawing goes through the palette and the model first, and the layers are
// rendered afterwards, before a test passes them on as plain pointers. Grey is the known video
// value against which darkening, holes and strokes are told apart.
constexpr WPARAM kButton = 0x0001;
constexpr BYTE kGrey = 200;
const QRect kPreview(0, 0, 160, 90);
const RECT kDrawRect{0, 0, 160, 90};

platform::ComPtr<IRovaVideoInfo> Format(UINT fourCC, UINT width, UINT height) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(fourCC), S_OK);
  format->SetSize(RovaMakePair(width, height));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(width, height)), S_OK);
  format->SetFieldOrder(2);
  return format;
}

// The queried interface is let go at the end of the statement, so the pointer is good only while
// the caller holds the frame.
BYTE* Buffer(IRovaVideoFrame* frame) {
  return platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer();
}
size_t BufferSize(IRovaVideoFrame* frame) {
  return static_cast<size_t>(platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferSize());
}

// A frame of format with every byte set to value.
platform::ComPtr<IRovaVideoFrame> FilledFrame(IRovaVideoInfo* format, BYTE value) {
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  std::memset(Buffer(frame.Get()), value, BufferSize(frame.Get()));
  return frame;
}

std::vector<BYTE> Bytes(IRovaVideoFrame* frame) {
  const BYTE* begin = Buffer(frame);
  return std::vector<BYTE>(begin, begin + BufferSize(frame));
}

// Finds a pixel by stride and four bytes a pixel, in the order blue, green, red, alpha or padding.
// It therefore fits the BGR4 and BGRA frames, but not NV12.
const BYTE* Pixel(IRovaVideoFrame* frame, int x, int y) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  return Buffer(frame) + y * format->GetStride() + x * 4;
}

class CompositingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT ends SetUp here, so no layer is built on a missing Direct3D object.
    ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d_.ReleaseAndGetAddressOf()), S_OK);
    veil_ = MakeLayer(CAnnotationLayer::kVeilLayer, kPreview);
    strokes_ = MakeLayer(CAnnotationLayer::kStrokesLayer, kPreview);
    // A rectangle around (80, 45) and a red line along y = 80 of the preview.
    palette_->SetColour(1);
    // The rectangle's centre (80, 45) lands on (160, 90) in the frame, which is the pixel the
    // tests read as the hole.
    Draw(kAnnoToolRect, {40, 20}, {120, 70});
    Draw(kAnnoToolLine, {10, 80}, {150, 80});
    // Rendering comes after both strokes, so that the layers have the finished drawing to show.
    ASSERT_EQ(veil_->RenderLayer(), S_OK);
    ASSERT_EQ(strokes_->RenderLayer(), S_OK);
  }

  std::unique_ptr<CAnnotationLayer> MakeLayer(int kind, const QRect& rect) {
    auto layer = std::make_unique<CAnnotationLayer>(d3d_.Get(), kind, model_, nullptr);
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The layer is
    // created before it gets its geometry.
    EXPECT_EQ(layer->Create(), S_OK);
    EXPECT_EQ(layer->SetLayerGeometry(rect, kPreview), S_OK);
    return layer;
  }
  // Plays one mouse drag. The tool must be chosen before the stroke begins, and the end point is
  // given twice, as a last move and as the release.
  void Draw(int tool, POINT from, POINT to) {
    palette_->SetTool(tool);
    model_->BeginStroke(kButton, from, kDrawRect);
    model_->ContinueStroke(to, kDrawRect);
    model_->EndStroke(to, kDrawRect);
  }
  // The veil comes first and the strokes second; the tests using this list expect the strokes on
  // top.
  std::vector<CAnnotationLayer*> Highlighted() const { return {veil_.get(), strokes_.get()}; }
  std::vector<CAnnotationLayer*> StrokesOnly() const { return {strokes_.get()}; }

  // The order of these members matters: the model is built from the palette, and the layers,
  // declared last, are destroyed before the model and the Direct3D object they were made with.
  platform::ComPtr<IDirect3D9Ex> d3d_;
  std::shared_ptr<FakePalette> palette_ = std::make_shared<FakePalette>();
  std::shared_ptr<CAnnoManager> model_ = std::make_shared<CAnnoManager>(palette_);
  std::unique_ptr<CAnnotationLayer> veil_;
  std::unique_ptr<CAnnotationLayer> strokes_;
};

TEST_F(CompositingTest, TheVeilLeavesAQuarterOfTheVideoOutsideRectanglesAndTheStrokesLieOnTop) {
  const auto format = Format(VideoFourCC_BGR4, 320, 180);
  const auto source = FilledFrame(format.Get(), kGrey);
  platform::ComPtr<IRovaVideoFrame> result;
  ASSERT_EQ(CompositeOntoFrame(Highlighted(), source.Get(), result.ReleaseAndGetAddressOf()), S_OK);
  const BYTE* outside = Pixel(result.Get(), 20, 20);
  // The veil's alpha is 192, which leaves 63 of 255: 200 * 63 / 255 is 49 in whole numbers. Frame
  // pixel (20, 20) is preview (10, 10), outside the rectangle.
  EXPECT_NEAR(outside[0], kGrey * 63 / 255, 1);
  EXPECT_EQ(outside[3], 255);
  const BYTE* hole = Pixel(result.Get(), 160, 90);
  // Inside the rectangle the grey must come through exactly, without a tolerance.
  EXPECT_EQ(hole[0], kGrey);
  EXPECT_EQ(hole[3], 255);
  const BYTE* stroke = Pixel(result.Get(), 160, 160);  // preview (80, 80), doubled
  // Byte 2 is red and byte 0 blue, so this is the pure red of the line, not darkened by the veil
  // beneath it.
  EXPECT_EQ(stroke[2], 255);
  EXPECT_EQ(stroke[0], 0);
  EXPECT_EQ(stroke[3], 255);
  // The source is left as it was, its padding byte included.
  EXPECT_EQ(Pixel(source.Get(), 20, 20)[0], kGrey);
  // The result has 255 in its fourth byte but the source still has 200, which shows that the
  // composition went into a separate frame.
  EXPECT_EQ(Pixel(source.Get(), 20, 20)[3], kGrey);
}

TEST_F(CompositingTest, WithoutHighlightOnlyTheStrokesChangeTheVideo) {
  const auto format = Format(VideoFourCC_BGR4, 320, 180);
  const auto source = FilledFrame(format.Get(), kGrey);
  platform::ComPtr<IRovaVideoFrame> result;
  ASSERT_EQ(CompositeOntoFrame(StrokesOnly(), source.Get(), result.ReleaseAndGetAddressOf()), S_OK);
  // The second point lies inside the rectangle and the others outside; without the veil there must
  // be no difference between them.
  for (const QPoint at : {QPoint(20, 20), QPoint(160, 90), QPoint(300, 10)}) {
    const BYTE* pixel = Pixel(result.Get(), at.x(), at.y());
    EXPECT_EQ(pixel[0], kGrey);
    EXPECT_EQ(pixel[1], kGrey);
    EXPECT_EQ(pixel[2], kGrey);
    EXPECT_EQ(pixel[3], 255);
  }
  EXPECT_EQ(Pixel(result.Get(), 160, 160)[2], 255);
  EXPECT_EQ(Pixel(result.Get(), 160, 160)[1], 0);
}

TEST_F(CompositingTest, BadInputFailsAndLeavesTheFrameAsItWas) {
  struct Case {
    const char* name;
    platform::ComPtr<IRovaVideoInfo> format;
    std::vector<CAnnotationLayer*> layers;
  };
  // Creating a layer and giving it an empty rectangle both succeed; the failure is expected only
  // when it is composited. It is declared before the cases, which hold a plain pointer to it.
  const auto empty = MakeLayer(CAnnotationLayer::kStrokesLayer, QRect(0, 0, 0, 0));
  const Case cases[] = {
      {"NV12", Format(VideoFourCC_NV12, 320, 180), Highlighted()},
      {"no layers", Format(VideoFourCC_BGR4, 320, 180), {}},
      {"layer without size", Format(VideoFourCC_BGR4, 320, 180), {veil_.get(), empty.get()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto source = FilledFrame(c.format.Get(), 7);
    // A copy of the whole buffer, so that a change to any byte is noticed. In the last case a
    // usable veil precedes the empty layer, so a half-finished composition would show here.
    const std::vector<BYTE> before = Bytes(source.Get());
    platform::ComPtr<IRovaVideoFrame> result;
    EXPECT_EQ(CompositeOntoFrame(c.layers, source.Get(), result.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_FALSE(result);
    EXPECT_EQ(Bytes(source.Get()), before);
  }
}

TEST_F(CompositingTest, TheAnnotationFrameIsTransparentOutsideTheLayers) {
  platform::ComPtr<IRovaVideoFrame> frame;
  const auto format = Format(VideoFourCC_BGR4, 320, 180);
  ASSERT_EQ(RenderAnnotationFrame(StrokesOnly(), format.Get(), frame.ReleaseAndGetAddressOf()), S_OK);
  platform::ComPtr<IRovaVideoInfo> made;
  ASSERT_EQ(frame->GetVideoInfo(made.ReleaseAndGetAddressOf()), S_OK);
  // The input format has a padding byte, but the annotation frame needs real alpha, hence BGRA at
  // the output.
  EXPECT_EQ(made->GetFourCC(), static_cast<UINT>(VideoFourCC_BGRA));
  EXPECT_EQ(Pixel(frame.Get(), 20, 20)[3], 0);
  EXPECT_EQ(Pixel(frame.Get(), 160, 160)[3], 255);
  EXPECT_EQ(Pixel(frame.Get(), 160, 160)[2], 255);

  // The first frame is released before the pointer takes the new one.
  ASSERT_EQ(RenderAnnotationFrame(Highlighted(), format.Get(), frame.ReleaseAndGetAddressOf()), S_OK);
  // This 192 is the alpha behind the 63 of 255 that remain of the video when the veil is
  // composited.
  EXPECT_NEAR(Pixel(frame.Get(), 20, 20)[3], 0xC0, 1);
  // The hole has to be fully transparent, so that video under the exported picture stays visible
  // there.
  EXPECT_EQ(Pixel(frame.Get(), 160, 90)[3], 0);
  EXPECT_EQ(Pixel(frame.Get(), 160, 160)[3], 255);
  EXPECT_EQ(Pixel(frame.Get(), 160, 160)[2], 255);
}

TEST_F(CompositingTest, TheExportedPngPassesPngcheckAndHoldsTheAnnotationFrame) {
  TemporaryFolder folder;
  const auto player = FakeTimeLinePlayer::Create();
  // NV12 is refused by CompositeOntoFrame but is fine here: the annotation frame is drawn on its
  // own, without writing into a video frame.
  player->videoInfo = Format(VideoFourCC_NV12, 320, 180);
  const auto log = RecordingLogWriter::Create();
  // The name has letters outside ASCII and lies in a subfolder that the test does not create
  // itself, so both the wide path and the making of folders are exercised.
  const std::filesystem::path path = folder.File("20261218") / "山田 Müller.png";
  const std::wstring wide = platform::WideFromPath(path);
  ASSERT_EQ(ExportAnnotationImage(log.Get(), player.Get(), Highlighted(), wide.c_str()), S_OK);
  // This needs the pngcheck program on the machine; its output is shown if it reports an error.
  const ProgramResult check = RunProgram({"pngcheck", "-v", path.string()});
  EXPECT_EQ(check.exitCode, 0) << check.output << check.errors;

  platform::ComPtr<IRovaVideoFrame> expected;
  // The same layers are rendered a second time as the reference for the file's content.
  ASSERT_EQ(RenderAnnotationFrame(Highlighted(), player->videoInfo.Get(), expected.ReleaseAndGetAddressOf()), S_OK);
  const QImage written(QString::fromStdString(path.string()));
  ASSERT_EQ(written.size(), QSize(320, 180));
  for (const QPoint at : {QPoint(20, 20), QPoint(160, 90), QPoint(160, 160)}) {
    const BYTE* pixel = Pixel(expected.Get(), at.x(), at.y());
    const QRgb got = written.pixel(at);
    // The frame stores blue first, so red is compared with byte 2 and blue with byte 0. One step
    // of difference is allowed for rounding, and alpha is not compared.
    EXPECT_NEAR(qRed(got), pixel[2], 1) << at.x() << "," << at.y();
    EXPECT_NEAR(qGreen(got), pixel[1], 1);
    EXPECT_NEAR(qBlue(got), pixel[0], 1);
  }
}

TEST_F(CompositingTest, AFailedExportReturnsItsErrorAndLeavesNoFile) {
  TemporaryFolder folder;
  const auto log = RecordingLogWriter::Create();
  const auto player = FakeTimeLinePlayer::Create();
  player->videoInfo = Format(VideoFourCC_NV12, 320, 180);
  // A folder cannot be made under a plain file.
  const std::filesystem::path blocker = folder.File("plain");
  // The temporary stream closes at the end of the statement, so the plain file exists before the
  // export tries to use it as a folder.
  std::ofstream(blocker) << "x";
  const std::filesystem::path unwritable = blocker / "sub" / "a.png";
  EXPECT_TRUE(FAILED(
      ExportAnnotationImage(log.Get(), player.Get(), Highlighted(), platform::WideFromPath(unwritable).c_str())));
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"SHCreateDirectoryEx failed : "), 1);

  const std::filesystem::path path = folder.File("b.png");
  // Without video information there is no size to draw at.
  player->videoInfo = nullptr;
  EXPECT_EQ(ExportAnnotationImage(log.Get(), player.Get(), Highlighted(), platform::WideFromPath(path).c_str()),
            E_FAIL);
  // The format is put back so that the empty list of layers is the sole reason for the next
  // failure.
  player->videoInfo = Format(VideoFourCC_NV12, 320, 180);
  EXPECT_EQ(ExportAnnotationImage(log.Get(), player.Get(), {}, platform::WideFromPath(path).c_str()), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Counting the folder's entries also catches a leftover under another name, which the check for
  // b.png would miss.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // the blocker only
}

}  // namespace
