// The Video for Windows compressors of this machine: only the DV
// compressor is installed, it takes YUY2 at the two DV frame sizes, and a
// compressor installed by a test stands in front of it while it lives.

#include <gtest/gtest.h>

#include <vector>

#include "platform/mf/VideoCompression.h"
#include "platform/mf/VideoCompressor.h"

namespace {

namespace mf = platform::mf;

constexpr DWORD kDv = mf::MakeFourCC('C', 'D', 'V', 'C');
constexpr DWORD kYuy2 = mf::MakeFourCC('Y', 'U', 'Y', '2');

// Describes a YUY2 picture unless told otherwise.
mf::BITMAPINFOHEADER Input(LONG width, LONG height, DWORD compression = kYuy2, WORD bitCount = 16) {
  mf::BITMAPINFOHEADER input{};
  input.biSize = sizeof(input);
  input.biWidth = width;
  input.biHeight = height;
  input.biPlanes = 1;
  input.biBitCount = bitCount;
  input.biCompression = compression;
  // Two bytes per pixel, so 720 x 480 gives 691,200. A negative height wraps to a huge number, but
  // the rows that use one are refused before a picture is allocated from it.
  input.biSizeImage = static_cast<DWORD>(width * height * 2);
  return input;
}

TEST(VideoCompression, OnlyTheDvCompressorIsInstalled) {
  const struct {
    DWORD type;
    DWORD handler;
    UINT mode;
    bool opens;
  } cases[] = {
      {mf::ICTYPE_VIDEO, kDv, mf::ICMODE_COMPRESS, true},
      {mf::ICTYPE_VIDEO, mf::MakeFourCC('C', 'U', 'V', 'C'), mf::ICMODE_COMPRESS, false},
      {mf::ICTYPE_VIDEO, mf::MakeFourCC('C', 'H', 'Q', 'X'), mf::ICMODE_COMPRESS, false},
      {mf::ICTYPE_VIDEO, mf::MakeFourCC('C', 'L', 'L', 'C'), mf::ICMODE_COMPRESS, false},
      {mf::ICTYPE_VIDEO, 0, mf::ICMODE_COMPRESS, false},
      {mf::MakeFourCC('a', 'u', 'd', 'c'), kDv, mf::ICMODE_COMPRESS, false},
      {mf::ICTYPE_VIDEO, kDv, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    const mf::HIC compressor = mf::ICOpen(c.type, c.handler, c.mode);
    EXPECT_EQ(compressor != nullptr, c.opens);
    if (compressor) {
      EXPECT_EQ(mf::ICClose(compressor), mf::ICERR_OK);
    }
  }
  // A null handle is answered with an error code, so a failed open can be followed by these calls.
  EXPECT_EQ(mf::ICClose(nullptr), mf::ICERR_BADHANDLE);
  EXPECT_EQ(mf::ICCompressEnd(nullptr), mf::ICERR_BADHANDLE);
}

// 25 Mbit/s DV: 720 x 480 frames of 120,000 bytes and 720 x 576 frames
// of 144,000; every other input is refused before anything begins.
TEST(VideoCompression, DvTakesYuy2AtTheDvFrameSizes) {
  // The size field serves two purposes: error codes are negative, so its sign decides which branch
  // a row takes.
  const struct {
    const char* name;
    mf::BITMAPINFOHEADER input;
    mf::LRESULT size;  // the worst case, or the refusal
  } cases[] = {
      {"525 lines", Input(720, 480), 120000},
      {"625 lines", Input(720, 576), 144000},
      {"other width", Input(704, 480), mf::ICERR_BADFORMAT},
      {"other height", Input(720, 486), mf::ICERR_BADFORMAT},
      {"bottom-up rows", Input(720, -480), mf::ICERR_BADFORMAT},
      {"UYVY", Input(720, 480, mf::MakeFourCC('U', 'Y', 'V', 'Y')), mf::ICERR_BADFORMAT},
      {"24 bits", Input(720, 480, kYuy2, 24), mf::ICERR_BADFORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const mf::HIC compressor = mf::ICOpen(mf::ICTYPE_VIDEO, kDv, mf::ICMODE_COMPRESS);
    ASSERT_TRUE(compressor);
    mf::BITMAPINFOHEADER output{};
    if (c.size < 0) {
      // All four calls have to give the same refusal, whether or not there is room for an output
      // format.
      EXPECT_EQ(mf::ICCompressGetFormat(compressor, &c.input, nullptr), c.size);
      EXPECT_EQ(mf::ICCompressGetFormat(compressor, &c.input, &output), c.size);
      EXPECT_EQ(mf::ICCompressGetSize(compressor, &c.input, &output), c.size);
      EXPECT_EQ(mf::ICCompressBegin(compressor, &c.input, &output), c.size);
    } else {
      // Without an output header the call returns the number of bytes a format needs; with one it
      // fills the header and returns a status.
      EXPECT_EQ(mf::ICCompressGetFormat(compressor, &c.input, nullptr),
                static_cast<mf::LRESULT>(sizeof(mf::BITMAPINFOHEADER)));
      ASSERT_EQ(mf::ICCompressGetFormat(compressor, &c.input, &output), mf::ICERR_OK);
      EXPECT_EQ(output.biCompression, kDv);
      EXPECT_EQ(output.biSizeImage, static_cast<DWORD>(c.size));
      EXPECT_EQ(mf::ICCompressGetSize(compressor, &c.input, &output), c.size);
      // Before Begin there is nothing to compress with.
      std::vector<BYTE> picture(c.input.biSizeImage, 128);
      // The worst-case size is what a caller has to allocate before compressing.
      std::vector<BYTE> compressed(static_cast<std::size_t>(c.size));
      DWORD flags = 0;
      // This call returns an unsigned DWORD, so the negative error code is cast before the
      // comparison.
      EXPECT_EQ(mf::ICCompress(compressor, 0, &output, compressed.data(), &c.input, picture.data(), nullptr, &flags, 0,
                               0, 0, nullptr, nullptr),
                static_cast<DWORD>(mf::ICERR_ERROR));
      ASSERT_EQ(mf::ICCompressBegin(compressor, &c.input, &output), mf::ICERR_OK);
      // The second round shows that one Begin serves several frames. The size is cleared each time
      // to prove that Compress writes it, and it comes out the same because DV frames have a fixed
      // size and stand alone as key frames.
      for (int i = 0; i < 2; ++i) {
        output.biSizeImage = 0;
        EXPECT_EQ(mf::ICCompress(compressor, 0, &output, compressed.data(), &c.input, picture.data(), nullptr, &flags,
                                 0, 0, 0, nullptr, nullptr),
                  static_cast<DWORD>(mf::ICERR_OK));
        EXPECT_EQ(output.biSizeImage, static_cast<DWORD>(c.size));
        EXPECT_EQ(flags, mf::AVIIF_KEYFRAME);
      }
      EXPECT_EQ(mf::ICCompressEnd(compressor), mf::ICERR_OK);
    }
    // Asked after both branches: a private message the compressor does not know is refused
    // whatever happened before.
    EXPECT_EQ(mf::ICSendMessage(compressor, mf::ICM_USER + 6, 0, 0), mf::ICERR_UNSUPPORTED);
    mf::ICClose(compressor);
  }
}

// Stands in for the DV compressor and answers a format request with an out-of-memory code. The DV
// compressor returns a header size for the same input, so the answer tells which of the two was
// opened.
class RefusingCompressor final : public mf::VideoCompressor {
 public:
  mf::LRESULT GetFormat(const mf::BITMAPINFOHEADER&, mf::BITMAPINFOHEADER*) override { return mf::ICERR_MEMORY; }
  mf::LRESULT GetSize(const mf::BITMAPINFOHEADER&, const mf::BITMAPINFOHEADER&) override { return 0; }
  mf::LRESULT Begin(const mf::BITMAPINFOHEADER&, const mf::BITMAPINFOHEADER&) override { return mf::ICERR_MEMORY; }
  DWORD Compress(mf::BITMAPINFOHEADER&, void*, const mf::BITMAPINFOHEADER&, const void*, DWORD*) override {
    return static_cast<DWORD>(mf::ICERR_MEMORY);
  }
  mf::LRESULT End() override { return mf::ICERR_OK; }
};

TEST(VideoCompression, AnInstalledCompressorStandsInFrontWhileItLives) {
  const auto input = Input(720, 480);
  // Opens a new handle on each call, because the choice of compressor is made on opening. The
  // result is a header size from the DV compressor or an error from the refusing one.
  const auto formatSize = [&] {
    const mf::HIC compressor = mf::ICOpen(mf::ICTYPE_VIDEO, kDv, mf::ICMODE_COMPRESS);
    const mf::LRESULT size = mf::ICCompressGetFormat(compressor, &input, nullptr);
    mf::ICClose(compressor);
    return size;
  };
  ASSERT_EQ(formatSize(), static_cast<mf::LRESULT>(sizeof(mf::BITMAPINFOHEADER)));
  {
    // Registration lasts as long as this object, so the braces set the order in which the
    // compressors come and go.
    mf::ScopedVideoCompressor first(kDv, [] { return std::make_unique<RefusingCompressor>(); });
    EXPECT_EQ(formatSize(), mf::ICERR_MEMORY);
    {
      // The newest comes first, and a maker that makes nothing opens nothing.
      mf::ScopedVideoCompressor second(kDv, [] { return std::unique_ptr<mf::VideoCompressor>(); });
      // The open fails outright and does not fall back to the refusing compressor or to DV.
      EXPECT_EQ(mf::ICOpen(mf::ICTYPE_VIDEO, kDv, mf::ICMODE_COMPRESS), nullptr);
    }
    // With the second gone, the first answers again.
    EXPECT_EQ(formatSize(), mf::ICERR_MEMORY);
  }
  // Both are gone, so the DV compressor is reached as at the start.
  EXPECT_EQ(formatSize(), static_cast<mf::LRESULT>(sizeof(mf::BITMAPINFOHEADER)));
}

}  // namespace
