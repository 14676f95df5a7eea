// Cases that more than one renderer answers alike, run over each of them.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "RendererTestFrames.h"
#include "RovaTool/renderers/CD3D9Renderer.h"
#include "RovaTool/renderers/CDxgiRenderer.h"
#include "RovaTool/renderers/CDxva2Renderer.h"
#include "platform/gfx/HostAdapter.h"
#include "support/Screenshot.h"

namespace {

using platform::ComPtr;
using platform::gfx::ScopedHostAdapter;

// Gives the renderers' factories one signature, although their Create functions take different
// numbers of arguments. The captureless lambdas below convert to this plain function pointer, and
// each passes null or zero for what the cases don't vary.
struct RendererMaker {
  const char* name;
  HRESULT (*make)(IRovaRenderer** out, HWND window, IRovaVideoInfo* track);
};

const RendererMaker kD3D9{"D3D9", [](IRovaRenderer** out, HWND window, IRovaVideoInfo* track) {
                            return CD3D9Renderer::Create(out, nullptr, window, track, 0);
                          }};
const RendererMaker kDxva2{"Dxva2", [](IRovaRenderer** out, HWND window, IRovaVideoInfo* track) {
                             return CDxva2Renderer::Create(out, nullptr, window, track, 0, 0, 0);
                           }};
const RendererMaker kDxgi{"Dxgi", [](IRovaRenderer** out, HWND window, IRovaVideoInfo* track) {
                            return CDxgiRenderer::Create(out, nullptr, nullptr, window, track, 0, 0, 0);
                          }};

class SharedRendererCase : public ::testing::TestWithParam<RendererMaker> {
 protected:
  // EXPECT_EQ doesn't stop the test, so a failed creation can still hand back a null pointer.
  // Callers therefore assert the result before they use it.
  ComPtr<IRovaRenderer> Make(HWND window, const FrameShape& track) const {
    ComPtr<IRovaRenderer> renderer;
    EXPECT_EQ(GetParam().make(renderer.ReleaseAndGetAddressOf(), window, MakeFormat(track).Get()), S_OK);
    return renderer;
  }
};

// The name ends up in the test's full name, as in "OverEarlierPictures/D3D9", so it has to be
// unique within an instantiation and made of letters, digits or underscores.
std::string MakerName(const ::testing::TestParamInfo<RendererMaker>& info) { return info.param.name; }

// A narrower picture after wider ones: the bands beside it are black again,
// whichever back buffer is drawn into.
using BandsAreCleared = SharedRendererCase;

TEST_P(BandsAreCleared, OverEarlierPictures) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 320, 180, true, false);
  ASSERT_TRUE(bars);
  const ScopedHostAdapter adapter({});
  const FrameShape wide{VideoFourCC_NV12, 320, 180, RovaMakePair(16, 9)};
  const FrameShape narrow{VideoFourCC_NV12, 320, 180, RovaMakePair(4, 3)};
  for (const INT rotation : {0, 90}) {
    const auto target = MakeTarget(640, 360);
    const ComPtr<IRovaRenderer> renderer = Make(target->Handle(), wide);
    ASSERT_TRUE(renderer);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(renderer->RenderFrame(MakeFrame(wide, &*bars).Get(), 0, 0), S_OK);
    EXPECT_NE(target->LastPresented().pixel(10, 90) & 0xffffff, 0u);
    ASSERT_EQ(renderer->SetRotation(rotation), S_OK);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(renderer->RenderFrame(MakeFrame(narrow, &*bars).Get(), 0, 0), S_OK);
      const QImage shown = target->LastPresented();
      EXPECT_EQ(shown.pixel(10, 90) & 0xffffff, 0u) << rotation << " " << k;
      EXPECT_EQ(shown.pixel(shown.width() - 10, 90) & 0xffffff, 0u) << rotation << " " << k;
      EXPECT_NE(shown.pixel(shown.width() / 2, 90) & 0xffffff, 0u) << rotation << " " << k;
    }
  }
}

// The alias gives the shared fixture a suite name of its own, so each case can be run over its own
// choice of renderers.
INSTANTIATE_TEST_SUITE_P(Renderers, BandsAreCleared, ::testing::Values(kD3D9, kDxva2), MakerName);

using LetterboxedRotatedBars = SharedRendererCase;

TEST_P(LetterboxedRotatedBars, OnScreen) {
  const std::optional<Bytes> bars = FfmpegBars("nv12", 320, 180, false, false);
  ASSERT_TRUE(bars);
  const ScopedHostAdapter adapter({});
  const FrameShape shape{VideoFourCC_NV12, 320, 180, RovaMakePair(16, 9)};
  const auto target = MakeTarget(480, 360);
  const ComPtr<IRovaRenderer> renderer = Make(target->Handle(), shape);
  ASSERT_TRUE(renderer);
  ASSERT_EQ(renderer->SetRotation(90), S_OK);
  ASSERT_EQ(renderer->RenderFrame(MakeFrame(shape, &*bars).Get(), 0, 2), S_OK);
  QCoreApplication::processEvents();
  const QImage shown = target->grab().toImage();
  EXPECT_EQ(shown.pixel(10, 180) & 0xffffff, 0u);
  EXPECT_NE(shown.pixel(240, 180) & 0xffffff, 0u);
  SaveScreenshot(*target);
}

INSTANTIATE_TEST_SUITE_P(Renderers, LetterboxedRotatedBars, ::testing::Values(kDxva2, kDxgi), MakerName);

}  // namespace
