/*
 * Converts a picture to another pixel format or size, or deinterlaces it with both unchanged.
 * UccConvert first checks the frames and settings, and the code behind it relies on that check:
 * routes and format facts are dereferenced without a test. Transform splits an interlaced picture
 * into fields where that matters, and Convert takes the first path that fits: a plane copy, a
 * chroma interleave, two direct ways from YUV to RGB, and last libswscale. The converter keeps its
 * scaling context and intermediate pictures from call to call, so two threads must not use one
 * converter at the same time.
 */
#include "platform/codecsdk/engine/UccConverter.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/UccDeinterlace.h"
#include "platform/codecsdk/engine/UccFormats.h"
#include "platform/codecsdk/engine/UccNv12Interleave.h"
#include "platform/codecsdk/engine/UccPlanarRgb.h"
#include "platform/codecsdk/engine/UccScaledYuvToRgb.h"
#include "platform/codecsdk/engine/UccYuvToRgb.h"
#include "platform/codecsdk/formats/FourccCatalogue.h"

namespace platform::codecsdk {

namespace {

constexpr int kScaleFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
// Serves both as the alignment of an intermediate picture's first byte and as that of its row
// lengths.
constexpr int kPictureAlignment = 64;
constexpr std::int32_t kLastColourCode = 255;

struct SwsFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// What a libswscale context is made for; a new one is made when it changes.
struct ScaleKey {
  AVPixelFormat sourceFormat;
  int sourceWidth;
  int sourceHeight;
  // An SWS_CS_ number as SwsMatrix returns it, not an H.273 code; the same holds for the
  // destination's.
  int sourceMatrix;
  int sourceFullRange;
  AVPixelFormat destinationFormat;
  int destinationWidth;
  int destinationHeight;
  int destinationMatrix;
  int destinationFullRange;
  friend bool operator==(const ScaleKey&, const ScaleKey&) = default;
};

// libswscale's matrix for an H.273 matrix code.
int SwsMatrix(std::int32_t matrixCoefficients, int height) {
  // The height goes along with the code, so callers pass that of the whole picture, not of a
  // field. Results without a case of their own fall to BT.601.
  switch (UccPictureMatrix(matrixCoefficients, height)) {
    case 1:
      return SWS_CS_ITU709;
    case 4:
      return SWS_CS_FCC;
    case 7:
      return SWS_CS_SMPTE240M;
    case 9:
    case 10:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

// A range the frame does not state follows from its colour family: full for anything but YUV,
// limited for YUV.
bool FullRange(const UccFrame& frame) {
  if (frame.range == kUccRangeFull) return true;
  if (frame.range == kUccRangeLimited) return false;
  const FourccFacts* facts = FindFourcc(frame.fourCC);
  return facts && facts->family != ColourFamily::Yuv;
}

// Whether every row of every plane holds the samples of its width.
bool RowsFit(const UccFrame& frame, const UccRoute& route, const FourccFacts& facts) {
  // Single-plane formats that libswscale cannot read directly are measured from their own packing,
  // since the route's format describes only the unpacked intermediate.
  if (facts.PlaneCount() == 1 && !route.Direct()) {
    const std::int64_t width = frame.width;
    // v210 packs six pixels into 16 bytes and a partial group takes a whole one: 1280 pixels need
    // 214 groups, 3424 bytes.
    const std::int64_t bytes =
        frame.fourCC == MakeFourCC('v', '2', '1', '0') ? (width + 5) / 6 * 16 : width * facts.bitsPerPixel / 8;
    // The magnitude counts because a stride may be negative, for rows stored bottom-up.
    return std::llabs(frame.stride[0]) >= bytes;
  }
  int linesizes[4] = {};
  if (av_image_fill_linesizes(linesizes, route.format, frame.width) < 0) return false;
  // The 2:1:1 formats keep one luma sample for two pixels.
  if (facts.chroma == ChromaKind::Quarter211) linesizes[0] = (linesizes[0] + 1) / 2;
  // Row lengths come in the order of the route's format; planeOrder finds the frame's plane that
  // holds each.
  for (int k = 0; k < facts.PlaneCount(); ++k)
    if (std::llabs(std::int64_t{frame.stride[route.planeOrder[static_cast<std::size_t>(k)]]}) < linesizes[k])
      return false;
  return true;
}

// Why a frame cannot take part in a conversion, or null.
const char* Refusal(const UccFrame& frame) {
  // The order of the tests matters: RowsFit needs a route and a positive width. The facts are used
  // untested, so each FourCC given a route must also be in the catalogue.
  const UccRoute* route = FindUccRoute(frame.fourCC);
  if (!route) return "pixel format not supported";
  if (frame.width <= 0 || frame.height <= 0) return "empty picture";
  const FourccFacts* facts = FindFourcc(frame.fourCC);
  for (int k = 0; k < facts->PlaneCount(); ++k)
    if (!frame.plane[k]) return "plane without memory";
  if (!RowsFit(frame, *route, *facts)) return "stride shorter than a row";
  if (frame.range < 0 || frame.range > kUccRangeLimited) return "unknown colour range";
  if (frame.matrixCoefficients < -1 || frame.matrixCoefficients > kLastColourCode) return "unknown matrix";
  return nullptr;
}

// Null means accepted. Both frames are checked before the settings, so the later tests can compare
// and look up their formats freely.
const char* Refusal(const UccFrame* destination, const UccFrame* source, const UccSettings* settings) {
  if (!destination || !source || !settings) return "missing argument";
  if (const char* why = Refusal(*source)) return why;
  if (const char* why = Refusal(*destination)) return why;
  // Method 0 asks for no deinterlacing; the limits below apply only to the other methods, so a
  // plain conversion may change size and format.
  if (settings->deinterlaceMethod == 0) return nullptr;
  if (!IsDeinterlaceMethod(settings->deinterlaceMethod)) return "unknown deinterlace method";
  if (source->fourCC != destination->fourCC || source->width != destination->width ||
      source->height != destination->height)
    return "deinterlacing changes no size or format";
  if (source->plane[0] == destination->plane[0]) return "deinterlacing needs a destination of its own";
  // For a FourCC without a libswscale format this judges the intermediate format, which is the one
  // Deinterlace works on.
  if (!CanDeinterlace(FindUccRoute(source->fourCC)->format)) return "format cannot be deinterlaced";
  return nullptr;
}

// Does nothing when there is no callback table or it has no err_printf.
void Report(const McCallbacks* callbacks, const char* side, const char* why) {
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "UCC: %s%s", side, why);
}

// Rows of the picture per chroma row.
int ChromaRows(const UccFrame& frame) {
  // Needs a frame whose FourCC is in the catalogue, which Refusal has made sure of.
  switch (FindFourcc(frame.fourCC)->chroma) {
    case ChromaKind::Half420:
    case ChromaKind::Quarter410Half:
      return 2;
    case ChromaKind::Quarter410:
      return 4;
    default:
      return 1;
  }
}

// Whether converting field by field changes anything and each field keeps
// whole chroma rows.
bool FieldsCanBeApart(const UccFrame& source, const UccFrame& destination) {
  const int sourceRows = ChromaRows(source);
  const int destinationRows = ChromaRows(destination);
  // With chroma on every row and no change of height, no output row draws on rows of the other
  // field, so one pass gives the same result.
  if (sourceRows == 1 && destinationRows == 1 && source.height == destination.height) return false;
  // FieldOf doubles all four strides, those of unused planes too, and the result must still fit 32
  // bits.
  for (const UccFrame* frame : {&source, &destination})
    for (const std::int32_t stride : frame->stride)
      if (std::llabs(std::int64_t{stride}) > std::numeric_limits<std::int32_t>::max() / 2) return false;
  // In 4:2:0 each field needs an even number of rows, so the height must divide by 4: 1080 does,
  // while 1082 leaves 2 and the picture is converted whole.
  return source.height % (2 * sourceRows) == 0 && destination.height % (2 * destinationRows) == 0;
}

// The lines of one field (0 the top one) as a picture of half the height.
UccFrame FieldOf(const UccFrame& frame, int parity) {
  // Copies no pixels: the result points into the frame's own memory, so writing to a field writes
  // to the frame. With a stride of 1920, field 1 starts 1920 bytes in and steps by 3840.
  UccFrame field = frame;
  for (int k = 0; k < 4; ++k) {
    if (field.plane[k]) field.plane[k] += static_cast<std::ptrdiff_t>(parity) * frame.stride[k];
    field.stride[k] = 2 * frame.stride[k];
  }
  field.height = frame.height / 2;
  return field;
}

// The frame's planes as libswscale reads them.
SwsPicture DirectPicture(const UccFrame& frame, const UccRoute& route) {
  // Also called for frames without a direct route; Convert then replaces the result with an
  // intermediate picture before it is used.
  SwsPicture picture;
  const int planes = FindFourcc(frame.fourCC)->PlaneCount();
  for (int k = 0; k < planes; ++k) {
    picture.data[k] = frame.plane[route.planeOrder[static_cast<std::size_t>(k)]];
    picture.linesize[k] = frame.stride[route.planeOrder[static_cast<std::size_t>(k)]];
  }
  return picture;
}

// A picture of the route's intermediate format in memory of its own.
class Intermediate {
 public:
  // May move the memory, so a picture obtained earlier is no longer valid after this call. Growing
  // it can throw std::bad_alloc, which UccConvert catches.
  bool Allocate(AVPixelFormat format, int width, int height) {
    const int bytes = av_image_get_buffer_size(format, width, height, kPictureAlignment);
    if (bytes < 0) return false;
    // The extra 64 bytes leave room to shift the start to an aligned address.
    const std::size_t needed = static_cast<std::size_t>(bytes) + kPictureAlignment;
    if (memory_.size() < needed) memory_.resize(needed);  // kept for the next picture of the stream
    // The shift is 1 to 64 bytes: an address 16 past a boundary moves on by 48, one already
    // aligned by a full 64, which the extra bytes still cover.
    std::uint8_t* aligned =
        memory_.data() + (kPictureAlignment - reinterpret_cast<std::uintptr_t>(memory_.data()) % kPictureAlignment);
    return av_image_fill_arrays(picture_.data, picture_.linesize, aligned, format, width, height, kPictureAlignment) >=
           0;
  }
  const SwsPicture& Picture() const { return picture_; }

 private:
  std::vector<std::uint8_t> memory_;
  // Points into memory_ and owns nothing.
  SwsPicture picture_;
};

}  // namespace

struct UccConverter {
  explicit UccConverter(const McCallbacks* table) : callbacks(table) {}

  int Transform(UccFrame& destination, const UccFrame& source);
  int Deinterlace(UccFrame& destination, const UccFrame& source, DeinterlaceMethod method);
  int Convert(UccFrame& destination, const UccFrame& source, int sourceMatrix, int destinationMatrix);
  bool Prepare(const ScaleKey& key);

  const McCallbacks* const callbacks;
  // Holds a value only while scale is completely set up for it.
  std::optional<ScaleKey> key;
  std::unique_ptr<FfmpegLogRoute> route;  // ends before the context it routes
  std::unique_ptr<SwsContext, SwsFree> scale;
  Intermediate sourcePicture;
  Intermediate destinationPicture;
  ScaledYuvToRgb scaledYuvToRgb;
};

// Makes the context ready for a conversion, keeping the present one if it was made for the same
// key. Both fields of an interlaced picture give the same key, so the second needs no new context.
bool UccConverter::Prepare(const ScaleKey& wanted) {
  if (key == wanted) return true;
  // Goes first, because it was made for the context that the next line frees.
  route.reset();
  scale.reset(sws_alloc_context());
  // Cleared before anything can fail, so that a half-made context is never taken for a match by a
  // later call.
  key.reset();
  if (!scale) return false;
  route = std::make_unique<FfmpegLogRoute>(scale.get(), callbacks);
  SwsContext* context = scale.get();
  av_opt_set_int(context, "srcw", wanted.sourceWidth, 0);
  av_opt_set_int(context, "srch", wanted.sourceHeight, 0);
  av_opt_set_int(context, "src_format", wanted.sourceFormat, 0);
  av_opt_set_int(context, "dstw", wanted.destinationWidth, 0);
  av_opt_set_int(context, "dsth", wanted.destinationHeight, 0);
  av_opt_set_int(context, "dst_format", wanted.destinationFormat, 0);
  // libswscale interpolates no full chroma into 15- and 16-bit RGB and warns
  // each time it is asked to.
  const bool sixteenBitRgb =
      wanted.destinationFormat == AV_PIX_FMT_RGB555LE || wanted.destinationFormat == AV_PIX_FMT_RGB565LE;
  av_opt_set_int(context, "sws_flags", sixteenBitRgb ? kScaleFlags & ~SWS_FULL_CHR_H_INT : kScaleFlags, 0);
  av_opt_set_int(context, "src_range", wanted.sourceFullRange, 0);
  av_opt_set_int(context, "dst_range", wanted.destinationFullRange, 0);
  if (sws_init_context(context, nullptr, nullptr) < 0) return false;
  // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
  // leaves the levels alone; only matrices and ranges are set here.
  if (sws_setColorspaceDetails(context, sws_getCoefficients(wanted.sourceMatrix), wanted.sourceFullRange,
                               sws_getCoefficients(wanted.destinationMatrix), wanted.destinationFullRange, 0, 1 << 16,
                               1 << 16) < 0)
    return false;
  key = wanted;
  return true;
}

// Returns 0 when the destination is written and 1 on failure. The matrices are handed in rather
// than worked out here, because the frames may be single fields of half the picture's height.
int UccConverter::Convert(UccFrame& destination, const UccFrame& source, int sourceMatrix, int destinationMatrix) {
  const UccRoute& from = *FindUccRoute(source.fourCC);
  const UccRoute& to = *FindUccRoute(destination.fourCC);
  const ScaleKey wanted{
      from.format, source.width,      source.height,      sourceMatrix,      FullRange(source) ? 1 : 0,
      to.format,   destination.width, destination.height, destinationMatrix, FullRange(destination) ? 1 : 0};
  // libswscale 5.1 leaves the chroma of semi-planar pictures unwritten when
  // all it has to do is copy them.
  if (from.Direct() && to.Direct() && wanted.sourceFormat == wanted.destinationFormat &&
      wanted.sourceWidth == wanted.destinationWidth && wanted.sourceHeight == wanted.destinationHeight &&
      wanted.sourceFullRange == wanted.destinationFullRange) {
    const SwsPicture input = DirectPicture(source, from);
    SwsPicture output = DirectPicture(destination, to);
    av_image_copy(output.data, output.linesize, const_cast<const std::uint8_t**>(input.data), input.linesize,
                  from.format, source.width, source.height);
    return 0;
  }
  if (from.Direct() && to.Direct() && wanted.sourceFormat == AV_PIX_FMT_YUV420P &&
      wanted.destinationFormat == AV_PIX_FMT_NV12 && wanted.sourceWidth == wanted.destinationWidth &&
      wanted.sourceHeight == wanted.destinationHeight && wanted.sourceFullRange == wanted.destinationFullRange) {
    // InterleaveChroma is given one size and no range, so the condition demands that both agree
    // between the frames.
    InterleaveChroma(DirectPicture(source, from), DirectPicture(destination, to), source.width, source.height);
    return 0;
  }
  // libswscale writes every RGB picture in full range, whatever its range.
  if (from.Direct() && to.Direct() && wanted.sourceWidth == wanted.destinationWidth &&
      wanted.sourceHeight == wanted.destinationHeight &&
      ConvertsYuvToRgbInOnePass(from.format, to.format, source.width, source.height)) {
    ConvertYuvToRgb(DirectPicture(source, from), from.format,
                    {sws_getCoefficients(sourceMatrix), wanted.sourceFullRange != 0},
                    destination.plane[to.planeOrder[0]], destination.stride[to.planeOrder[0]], to.format,
                    destination.width, destination.height);
    return 0;
  }
  if (from.Direct() && to.Direct() &&
      ConvertsScaledYuvToRgb(from.format, to.format, source.width, source.height, destination.width,
                             destination.height)) {
    // Only the source's matrix and range are handed over, as in the one-pass case above.
    scaledYuvToRgb.Convert(DirectPicture(source, from), from.format,
                           {sws_getCoefficients(sourceMatrix), wanted.sourceFullRange != 0}, source.width,
                           source.height, destination.plane[to.planeOrder[0]], destination.stride[to.planeOrder[0]],
                           to.format, destination.width, destination.height);
    return 0;
  }
  // For some format pairs libswscale writes planar GBRP and the samples are interleaved into the
  // packed format afterwards.
  const bool planarRgb = to.Direct() && TakesPlanarRgbDetour(from.format, to.format);
  ScaleKey made = wanted;
  // Prepare sees GBRP instead of the frame's format, so both the key and the scaler flags follow
  // the intermediate picture.
  if (planarRgb) made.destinationFormat = AV_PIX_FMT_GBRP;
  if (!Prepare(made)) {
    Report(callbacks, "", "the scaler cannot be set up");
    return 1;
  }

  SwsPicture input = DirectPicture(source, from);
  // libswscale cannot read this FourCC, so its samples are first unpacked into the route's format
  // at the source's size.
  if (!from.Direct()) {
    if (!sourcePicture.Allocate(from.format, source.width, source.height)) return 1;
    from.unpack(source, sourcePicture.Picture(), source.width, source.height);
    input = sourcePicture.Picture();
  }
  SwsPicture output = DirectPicture(destination, to);
  // The two cases exclude each other, as the detour requires a direct destination; just one of the
  // final steps below therefore runs.
  if (!to.Direct() || planarRgb) {
    if (!destinationPicture.Allocate(made.destinationFormat, destination.width, destination.height)) return 1;
    output = destinationPicture.Picture();
  }
  // The whole source goes in as one slice from row 0, so a working scaler returns the full
  // destination height.
  const int rows = sws_scale(scale.get(), input.data, input.linesize, 0, source.height, output.data, output.linesize);
  if (rows != destination.height) {
    Report(callbacks, "", "the scaler failed");
    return 1;
  }
  if (planarRgb)
    InterleavePlanarRgb(output, to.format, destination.plane[to.planeOrder[0]], destination.stride[to.planeOrder[0]],
                        destination.width, destination.height);
  if (!to.Direct()) to.pack(output, destination, destination.width, destination.height);
  return 0;
}

// An interlaced picture whose chroma rows are shared between lines, or whose
// height changes, is converted field by field, so that no field takes
// colour or detail from the other.
int UccConverter::Transform(UccFrame& destination, const UccFrame& source) {
  // Taken from the full heights before any split: the fields of a 1080-line picture have 540 rows,
  // and a matrix chosen by height could come out differently for them.
  const int sourceMatrix = SwsMatrix(source.matrixCoefficients, source.height);
  const int destinationMatrix = SwsMatrix(destination.matrixCoefficients, destination.height);
  if (source.progressive || !FieldsCanBeApart(source, destination))
    return Convert(destination, source, sourceMatrix, destinationMatrix);
  // Scaling 1080 lines to 720 becomes two conversions from 540 to 360, each writing every other
  // destination row. If the second fails, the first field's rows are already written.
  for (int parity = 0; parity < 2; ++parity) {
    UccFrame to = FieldOf(destination, parity);
    if (const int failed = Convert(to, FieldOf(source, parity), sourceMatrix, destinationMatrix)) return failed;
  }
  return 0;
}

// Works on the frames' own planes, or on pictures of the route's
// intermediate format for the FourCCs that have no libswscale format.
int UccConverter::Deinterlace(UccFrame& destination, const UccFrame& source, DeinterlaceMethod method) {
  // The source's route serves both frames, since Refusal lets only equal FourCCs and sizes through
  // to deinterlacing.
  const UccRoute& sourceRoute = *FindUccRoute(source.fourCC);
  const int width = source.width;
  const int height = source.height;
  if (sourceRoute.Direct()) {
    DeinterlacePicture(DirectPicture(source, sourceRoute), DirectPicture(destination, sourceRoute), sourceRoute.format,
                       width, height, method);
    return 0;
  }
  // Two pictures are needed, because the method reads one while it writes the other.
  if (!sourcePicture.Allocate(sourceRoute.format, width, height) ||
      !destinationPicture.Allocate(sourceRoute.format, width, height))
    return 1;
  sourceRoute.unpack(source, sourcePicture.Picture(), width, height);
  DeinterlacePicture(sourcePicture.Picture(), destinationPicture.Picture(), sourceRoute.format, width, height, method);
  sourceRoute.pack(destinationPicture.Picture(), destination, width, height);
  return 0;
}

// Null when there is no memory for it. The caller owns the converter and ends it with
// FreeUccConverter; the callbacks must outlive it.
UccConverter* NewUccConverter(const McCallbacks* callbacks) { return new (std::nothrow) UccConverter(callbacks); }

void FreeUccConverter(UccConverter* converter) { delete converter; }

// Applies the same test as UccConvert but converts nothing and needs no converter. Returns 0 if
// the arguments are acceptable, else 1 with the reason reported.
int CheckUccSettings(const McCallbacks* callbacks, const UccFrame* destination, const UccFrame* source,
                     const UccSettings* settings) {
  if (const char* why = Refusal(destination, source, settings)) {
    Report(callbacks, "settings: ", why);
    return 1;
  }
  return 0;
}

// Checks on every call, as frames and settings may differ each time; the pointers are dereferenced
// only once that has passed.
int UccConvert(UccConverter& converter, UccFrame* destination, const UccFrame* source, const UccSettings* settings) {
  if (const char* why = Refusal(destination, source, settings)) {
    Report(converter.callbacks, "transform: ", why);
    return 1;
  }
  // The intermediate pictures and the log route allocate with throwing calls; running out of
  // memory becomes an ordinary failure code here.
  try {
    if (settings->deinterlaceMethod != 0)
      return converter.Deinterlace(*destination, *source, static_cast<DeinterlaceMethod>(settings->deinterlaceMethod));
    return converter.Transform(*destination, *source);
  } catch (const std::bad_alloc&) {
    Report(converter.callbacks, "transform: ", "out of memory");
    return 1;
  }
}

}  // namespace platform::codecsdk
