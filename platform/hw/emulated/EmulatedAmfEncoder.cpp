/*
 * Runs software encoders from libavcodec behind the AMF component interface. Property writes are
 * only stored until Init, which turns them into codec options and opens the encoder. A submitted
 * surface is then converted to a planar frame and encoded inside the submitting call, and finished
 * pictures wait in a queue that QueryBitstream empties. Drain ends the input and moves the
 * remaining pictures into that queue. Two file-wide logs behind one mutex record property writes
 * and instance choices across components and surfaces until the Take functions empty them.
 */
#include "platform/hw/emulated/EmulatedAmfEncoder.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/hw/emulated/EmulatedGpu.h"

namespace platform::hw {

namespace {

// Guards both logs below. Where it is held together with a component's own mutex, this one is
// taken first; the opposite order elsewhere could deadlock.
std::mutex traceMutex;
std::vector<std::int64_t> selections;
std::vector<std::pair<std::wstring, std::int64_t>> propertyTrail;

// Property names differ between the codecs, so each row carries its own spellings. The prefix is
// put before the names the codecs share: MaxBitrate stays as it is for the first row and becomes
// HevcMaxBitrate for the second.
struct EncoderKeys {
  const wchar_t* component;
  const wchar_t* instanceCount;
  const wchar_t* instanceSelect;
  const char* encoder;  // libavcodec's; null when the component cannot encode here
  const wchar_t* prefix;
};

constexpr EncoderKeys kEncoders[] = {
    {L"AMFVideoEncoderVCE_AVC", L"NumOfHwInstances", L"EncoderInstance", "libx264", L""},
    {L"AMFVideoEncoderHW_HEVC", L"HevcNumOfHwInstances", L"HevcEncoderInstance", "libx265", L"Hevc"},
    {L"AMFVideoEncoderHW_AV1", L"Av1CapNumOfHwInstances", L"Av1EncoderInstanceIndex", nullptr, L"Av1"},
};

// Compares addresses, not text, so the keys must come from kEncoders; a copy of the string
// elsewhere would not match.
bool IsH264(const EncoderKeys& keys) { return keys.component == kEncoders[0].component; }

class HostBuffer final : public AmfBuffer {
 public:
  // Copies the bytes, so the source packet can be released right after construction.
  HostBuffer(const std::uint8_t* data, std::size_t size, std::int64_t pts) : bytes_(data, data + size), pts_(pts) {}
  std::uint8_t* Native() override { return bytes_.data(); }
  std::size_t Size() const override { return bytes_.size(); }
  void SetPts(std::int64_t pts) override { pts_ = pts; }
  std::int64_t Pts() const override { return pts_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::int64_t pts_;
};

class HostSurface final : public AmfSurface {
 public:
  // A 4:2:0 picture needs one and a half samples per pixel: 640x360 takes 345600 bytes as NV12 and
  // 691200 as P010. The size uses pixelBytes_, which must therefore stay declared before bytes_,
  // since members initialise in declaration order.
  HostSurface(AmfSurfaceFormat format, int width, int height)
      : format_(format),
        width_(width),
        height_(height),
        pixelBytes_(format == kAmfSurfaceP010 ? 2 : 1),
        bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3 / 2 *
               static_cast<std::size_t>(pixelBytes_)) {}

  AmfSurfaceFormat Format() const override { return format_; }
  std::int64_t Pts() const override { return pts_; }
  AmfMemoryType Memory() const override { return memory_; }
  // The bytes stay where they are: the emulated device shares host memory.
  AmfResult Convert(AmfMemoryType memory) override {
    memory_ = memory;
    return kAmfOk;
  }
  int PlaneCount() const override { return 2; }
  // Chroma follows the luma rows directly and shares their pitch, because half as many pixels each
  // hold a U and V pair. For 640x360 P010 the pitch is 1280, chroma starts at byte 460800, and its
  // plane is 320x180 with 4 bytes per pixel.
  AmfPlane Plane(int index) const override {
    const int pitch = width_ * pixelBytes_;
    if (index == 0) return {bytes_.data(), width_, height_, pitch, pixelBytes_};
    return {bytes_.data() + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height_), width_ / 2,
            height_ / 2, pitch, 2 * pixelBytes_};
  }
  ID3D11Texture2D* Texture() const override { return nullptr; }
  void SetPts(std::int64_t pts) override { pts_ = pts; }
  // The value goes only to the shared log; the surface keeps nothing and encoding is not affected
  // by it.
  AmfResult SetProperty(const wchar_t* name, std::int64_t value) override {
    std::lock_guard<std::mutex> hold(traceMutex);
    propertyTrail.emplace_back(name, value);
    return kAmfOk;
  }

 private:
  const AmfSurfaceFormat format_;
  const int width_;
  const int height_;
  const int pixelBytes_;
  mutable std::vector<std::uint8_t> bytes_;
  AmfMemoryType memory_ = kAmfMemoryHost;
  std::int64_t pts_ = 0;
};

// The capability keys are read from the settings at creation, as a
// runtime reads them from its driver once.
class EncoderCaps final : public AmfCaps {
 public:
  // A setting of zero leaves its key out, so GetProperty answers kAmfNotFound for it instead of
  // reporting a zero. The instance count is optional instead: a present zero is still published.
  EncoderCaps(const EncoderKeys& keys, const EmulatedAmfSettings& settings) : settings_(settings) {
    const std::wstring prefix = keys.prefix;
    if (settings.encoderInstances)
      properties_[keys.instanceCount] = {AmfVariant::Type::Int64, *settings.encoderInstances};
    if (settings.maxBitrate) properties_[prefix + L"MaxBitrate"] = {AmfVariant::Type::Int64, settings.maxBitrate};
    if (settings.maxLevel) properties_[prefix + L"MaxLevel"] = {AmfVariant::Type::Int64, settings.maxLevel};
    if (!IsH264(keys)) return;
    if (settings.maxProfile) properties_[L"MaxProfile"] = {AmfVariant::Type::Int64, settings.maxProfile};
    // Unlike the keys above, this one exists even when B pictures are off, with value 0. Its type
    // follows the settings, so callers can meet the same capability as a Bool (1) or as an Int64
    // (7).
    properties_[L"BFrames"] = {settings.bFramesAsInteger ? AmfVariant::Type::Int64 : AmfVariant::Type::Bool,
                               settings.bFrames ? (settings.bFramesAsInteger ? 7 : 1) : 0};
  }

  AmfResult GetInputCaps(AmfSizeRange* width, AmfSizeRange* height) override {
    *width = {settings_.minimumSize, settings_.maximumWidth};
    *height = {settings_.minimumSize, settings_.maximumHeight};
    return kAmfOk;
  }
  AmfResult GetProperty(const wchar_t* name, AmfVariant* value) override {
    const auto found = properties_.find(name);
    if (found == properties_.end()) return kAmfNotFound;
    *value = found->second;
    return kAmfOk;
  }
  AmfResult IsInterlacedSupported(bool* supported) override {
    *supported = settings_.interlacedInput;
    return kAmfOk;
  }

 private:
  const EmulatedAmfSettings settings_;
  std::map<std::wstring, AmfVariant> properties_;
};

// The libavcodec free functions take the address of a pointer and null it; the by-value parameter
// gives them a local copy to clear.
struct ContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// One decimal is kept even for whole levels: 4.0 gives "4.0" and 5.1 gives "5.1".
std::string LevelText(double level) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", level);
  return text;
}

class EncoderComponent final : public AmfComponent {
 public:
  explicit EncoderComponent(const EncoderKeys& keys) : keys_(keys), prefix_(keys.prefix) {}

  // Each call takes a new snapshot of the settings, so caps fetched earlier keep their old values
  // after a settings change.
  AmfResult GetCaps(std::unique_ptr<AmfCaps>* caps) override {
    *caps = std::make_unique<EncoderCaps>(keys_, GetEmulatedAmfSettings());
    return kAmfOk;
  }
  AmfResult SetProperty(const wchar_t* name, std::int64_t value) override {
    return SetPropertyValue(name, {AmfVariant::Type::Int64, value, 0});
  }
  AmfResult SetProperty(const wchar_t*, std::shared_ptr<AmfBuffer>) override { return kAmfNotSupported; }
  // Accepts every name without checking it. The log keeps repeated writes in order, while
  // properties_ holds only the last value per name. Configure reads the map during Init, so a
  // write made later does not reach an encoder that is already open.
  AmfResult SetPropertyValue(const wchar_t* name, const AmfVariant& value) override {
    std::lock_guard<std::mutex> hold(traceMutex);
    if (std::wstring(name) == keys_.instanceSelect) selections.push_back(value.value);
    propertyTrail.emplace_back(name, value.value);
    std::lock_guard<std::mutex> mine(mutex_);
    properties_[name] = value;
    return kAmfOk;
  }

  AmfResult Init(AmfSurfaceFormat format, int width, int height) override {
    std::lock_guard<std::mutex> hold(mutex_);
    // The AV1 row has no encoder name, and a libavcodec built without the named encoder also
    // yields null; both end as kAmfNotSupported.
    const AVCodec* codec = keys_.encoder ? avcodec_find_encoder_by_name(keys_.encoder) : nullptr;
    if (!codec || (format != kAmfSurfaceNV12 && format != kAmfSurfaceP010)) return kAmfNotSupported;
    context_.reset(avcodec_alloc_context3(codec));
    if (!context_) return kAmfFail;
    // Configure must run before the open, which reads the context fields and the options.
    // avcodec_open2 removes the entries it recognises and leaves the others in options_, so both
    // outcomes free the dictionary and a later Init starts with an empty one.
    if (!Configure(*context_, format, width, height) || avcodec_open2(context_.get(), codec, &options_) < 0) {
      av_dict_free(&options_);
      context_.reset();
      return kAmfInvalidArg;
    }
    av_dict_free(&options_);
    format_ = format;
    return kAmfOk;
  }
  AmfResult ReInit(int, int) override { return kAmfNotSupported; }
  // Coded pictures not yet fetched are discarded. With the context gone, Drain, SubmitSurface and
  // QueryBitstream answer kAmfFail.
  AmfResult Terminate() override {
    std::lock_guard<std::mutex> hold(mutex_);
    context_.reset();
    ready_.clear();
    return kAmfOk;
  }
  AmfResult Drain() override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!context_) return kAmfFail;
    if (GetEmulatedAmfSettings().alwaysInputFull) return kAmfInputFull;
    if (!drained_) {
      // A null frame tells the encoder that input has ended, so it releases the pictures it held
      // back for lookahead or reordering. These may take ready_ beyond kQueueDepth, which limits
      // submissions only.
      avcodec_send_frame(context_.get(), nullptr);
      Collect();
      // Makes a repeated Drain harmless, turns away further surfaces, and lets QueryBitstream
      // report the end once the queue is empty.
      drained_ = true;
    }
    return kAmfOk;
  }
  AmfResult Flush() override { return kAmfNotSupported; }
  AmfResult SubmitInput(std::shared_ptr<AmfBuffer>) override { return kAmfNotSupported; }
  AmfResult QueryOutput(std::unique_ptr<AmfSurface>*) override { return kAmfNotSupported; }

  // The refusals up to the full queue happen before anything is counted or encoded, so the caller
  // can offer the same surface again after taking output.
  AmfResult SubmitSurface(std::shared_ptr<AmfSurface> surface) override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!context_ || drained_) return kAmfFail;
    if (!surface || surface->Format() != format_) return kAmfInvalidArg;
    // The hardware's queue: full until the coded pictures are taken.
    if (GetEmulatedAmfSettings().alwaysInputFull || ready_.size() >= kQueueDepth) return kAmfInputFull;
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    frame->format = context_->pix_fmt;
    frame->width = context_->width;
    frame->height = context_->height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return kAmfFail;
    Fill(*surface, *frame);
    // The encoder gets a running count as its time, which rises by one tick of the time base per
    // frame whatever times the surfaces carry. The real time is kept in times_ under that count:
    // surfaces timed 5000 and 5400 are encoded as 0 and 1, and the packet with pts 1 gets 5400
    // back in Collect.
    frame->pts = submitted_;
    times_[submitted_++] = surface->Pts();
    if (avcodec_send_frame(context_.get(), frame.get()) < 0) return kAmfFail;
    // Taking packets after each send leaves room in the encoder for the next frame. One send may
    // yield no packet at all while the encoder is still looking ahead.
    Collect();
    return kAmfOk;
  }

  AmfResult QueryBitstream(std::shared_ptr<AmfBuffer>* output) override {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!context_) return kAmfFail;
    const int failFrom = GetEmulatedAmfSettings().failOutputFrom;
    // A negative setting turns this failure off. With 3, three pictures are delivered and later
    // calls fail, even when more are waiting.
    if (failFrom >= 0 && delivered_ >= failFrom) return kAmfFail;
    // Before a drain an empty queue means output may still come, so the caller should ask again;
    // after it, nothing more follows.
    if (ready_.empty()) return drained_ ? kAmfEof : kAmfRepeat;
    *output = std::move(ready_.front());
    ready_.pop_front();
    ++delivered_;
    return kAmfOk;
  }

 private:
  static constexpr std::size_t kQueueDepth = 8;

  // The fallback applies only to a property that was never set; an explicit zero is returned as
  // zero.
  std::int64_t Integer(const std::wstring& name, std::int64_t fallback) const {
    const auto found = properties_.find(prefix_ + name);
    return found == properties_.end() ? fallback : found->second.value;
  }

  bool Configure(AVCodecContext& context, AmfSurfaceFormat format, int width, int height) {
    context.width = width;
    context.height = height;
    context.pix_fmt = format == kAmfSurfaceP010 ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
    // The variant holds the rate as a fraction, numerator in value and denominator in second:
    // 30000 and 1001 give a time base of 1001/30000. A rate written through the plain integer
    // SetProperty has second 0, which falls back to a denominator of 1.
    const auto rate = properties_.find(prefix_ + L"FrameRate");
    const int rateNum = rate != properties_.end() && rate->second.value > 0 ? static_cast<int>(rate->second.value) : 30;
    const int rateDen =
        rate != properties_.end() && rate->second.second > 0 ? static_cast<int>(rate->second.second) : 1;
    context.time_base = AVRational{rateDen, rateNum};
    context.framerate = AVRational{rateNum, rateDen};
    const bool h264 = IsH264(keys_);
    const std::int64_t method = Integer(L"RateControlMethod", 2);
    const bool constQp = method == 0;
    // Constant QP leaves the bitrate fields alone, since the qp option further down controls
    // quality instead. Otherwise a peak above the target is possible only with method 2; other
    // methods cap the rate at the target. An unset buffer size equals one second of the target
    // rate.
    if (!constQp) {
      context.bit_rate = Integer(L"TargetBitrate", 1000000);
      context.rc_max_rate = method == 2 ? Integer(L"PeakBitrate", context.bit_rate) : context.bit_rate;
      context.rc_buffer_size = static_cast<int>(Integer(L"VBVBufferSize", context.bit_rate));
    }
    context.gop_size = static_cast<int>(h264 ? Integer(L"IDRPeriod", 15) : Integer(L"GOPSize", 15));
    context.max_b_frames =
        h264 && Integer(L"BPicturesPattern", 0) ? static_cast<int>(Integer(L"BPicturesPattern", 0)) : 0;
    const bool full = h264 ? Integer(L"FullRangeColor", 0) != 0 : Integer(L"NominalRange", 0) != 0;
    context.color_range = full ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // The fallback 2 is libavcodec's "unspecified" for both primaries and transfer, so unset
    // colours are not signalled as a particular standard.
    context.color_primaries = static_cast<AVColorPrimaries>(Integer(L"OutColorPrimaries", 2));
    context.color_trc =
        static_cast<AVColorTransferCharacteristic>(Integer(h264 ? L"OutColorTransferChar" : L"InColorTransferChar", 2));
    const std::int64_t level = Integer(L"ProfileLevel", 0);
    if (h264) {
      av_dict_set(&options_, "preset", "veryfast", 0);
      const std::int64_t profile = Integer(L"Profile", 100);
      av_dict_set(&options_, "profile", profile == 66 ? "baseline" : profile == 77 ? "main" : "high", 0);
      // H.264 levels pass through as ten times the level, so 41 means 4.1. Zero leaves the choice
      // to the encoder.
      if (level) context.level = static_cast<int>(level);
      // Only 2 selects cavlc; other values, 0 included, give cabac.
      av_dict_set(&options_, "coder", Integer(L"CABACEnable", 1) == 2 ? "cavlc" : "cabac", 0);
      if (constQp) av_dict_set(&options_, "qp", std::to_string(Integer(L"QPI", 26)).c_str(), 0);
    } else {
      av_dict_set(&options_, "preset", "ultrafast", 0);
      av_dict_set(&options_, "profile", Integer(L"Profile", 1) == 2 ? "main10" : "main", 0);
      // These settings reach libx265 as one colon-separated string. Level 153 with constant QP and
      // no QP_I gives "log-level=error:level-idc=5.1:qp=26", as HEVC counts levels in thirtieths
      // and 153 / 30 is 5.1.
      std::string x265 = "log-level=error";
      if (level) x265 += ":level-idc=" + LevelText(static_cast<double>(level) / 30.0);
      if (constQp) x265 += ":qp=" + std::to_string(Integer(L"QP_I", 26));
      // The component's constant bitrate (3) holds the rate picture by picture.
      if (method == 3) x265 += ":strict-cbr=1";
      av_dict_set(&options_, "x265-params", x265.c_str(), 0);
    }
    return true;
  }

  // Converts semi-planar input to the three separate planes the encoder was opened with. Rows are
  // read by the frame's size, so the surface must be at least that large; both sides use their own
  // pitch because libavcodec may pad its lines.
  void Fill(AmfSurface& surface, AVFrame& frame) const {
    const bool wide = format_ == kAmfSurfaceP010;
    const AmfPlane luma = surface.Plane(0);
    const AmfPlane chroma = surface.Plane(1);
    for (int y = 0; y < frame.height; ++y) {
      const std::uint8_t* in = luma.data + static_cast<std::size_t>(luma.horizontalPitch) * static_cast<std::size_t>(y);
      std::uint8_t* out = frame.data[0] + y * frame.linesize[0];
      if (!wide) {
        std::memcpy(out, in, static_cast<std::size_t>(frame.width));
        continue;
      }
      for (int x = 0; x < frame.width; ++x) {
        std::uint16_t sample = 0;
        std::memcpy(&sample, in + 2 * x, 2);
        // P010 keeps its 10 bits at the top of each 16-bit word, while the planar format wants
        // them at the bottom: 0x8000 becomes 512. Going through memcpy avoids any alignment demand
        // on the byte buffers.
        sample = static_cast<std::uint16_t>(sample >> 6);
        std::memcpy(out + 2 * x, &sample, 2);
      }
    }
    for (int y = 0; y < frame.height / 2; ++y) {
      const std::uint8_t* in =
          chroma.data + static_cast<std::size_t>(chroma.horizontalPitch) * static_cast<std::size_t>(y);
      for (int x = 0; x < frame.width / 2; ++x) {
        if (!wide) {
          frame.data[1][y * frame.linesize[1] + x] = in[2 * x];
          frame.data[2][y * frame.linesize[2] + x] = in[2 * x + 1];
          continue;
        }
        std::uint16_t u = 0;
        std::uint16_t v = 0;
        // One P010 chroma pixel is 4 bytes, U in the first two and V in the next two.
        std::memcpy(&u, in + 4 * x, 2);
        std::memcpy(&v, in + 4 * x + 2, 2);
        u = static_cast<std::uint16_t>(u >> 6);
        v = static_cast<std::uint16_t>(v >> 6);
        std::memcpy(frame.data[1] + y * frame.linesize[1] + 2 * x, &u, 2);
        std::memcpy(frame.data[2] + y * frame.linesize[2] + 2 * x, &v, 2);
      }
    }
  }

  // Runs with mutex_ held by the caller. The loop ends when the encoder needs more input, has
  // finished, or fails.
  void Collect() {
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    while (avcodec_receive_packet(context_.get(), packet.get()) == 0) {
      // With B pictures, packets leave in coding order rather than submission order, so the time
      // is looked up by pts instead of taken from the front. Erasing the entry keeps the map down
      // to pictures still inside the encoder.
      const auto time = times_.find(packet->pts);
      const std::int64_t pts = time == times_.end() ? 0 : time->second;
      if (time != times_.end()) times_.erase(time);
      ready_.push_back(std::make_shared<HostBuffer>(packet->data, static_cast<std::size_t>(packet->size), pts));
      av_packet_unref(packet.get());
    }
  }

  // A reference into the static kEncoders table, which outlives every component and keeps the
  // address comparison in IsH264 valid.
  const EncoderKeys& keys_;
  const std::wstring prefix_;
  std::mutex mutex_;
  std::map<std::wstring, AmfVariant> properties_;
  AVDictionary* options_ = nullptr;
  std::unique_ptr<AVCodecContext, ContextDeleter> context_;
  AmfSurfaceFormat format_ = kAmfSurfaceNV12;
  std::map<std::int64_t, std::int64_t> times_;
  std::deque<std::shared_ptr<AmfBuffer>> ready_;
  std::int64_t submitted_ = 0;
  int delivered_ = 0;
  bool drained_ = false;
};

}  // namespace

// The name must not be null, as it is turned into a string and matched by content. With av1Encoder
// on, the AV1 component can be created and asked for its caps, but its Init answers
// kAmfNotSupported.
std::unique_ptr<AmfComponent> MakeEmulatedAmfEncoder(const wchar_t* name) {
  const std::wstring wanted(name);
  for (const EncoderKeys& keys : kEncoders) {
    if (wanted != keys.component) continue;
    if (keys.component == kEncoders[2].component && !GetEmulatedAmfSettings().av1Encoder) return nullptr;
    return std::make_unique<EncoderComponent>(keys);
  }
  return nullptr;
}

std::shared_ptr<AmfSurface> MakeEmulatedAmfHostSurface(AmfSurfaceFormat format, int width, int height) {
  if ((format != kAmfSurfaceNV12 && format != kAmfSurfaceP010) || width <= 0 || height <= 0) return nullptr;
  return std::make_shared<HostSurface>(format, width, height);
}

// Hands over the log and leaves it empty under one lock, so a selection is reported once and none
// is lost between reading and clearing.
std::vector<std::int64_t> TakeEmulatedAmfInstanceSelections() {
  std::lock_guard<std::mutex> hold(traceMutex);
  return std::exchange(selections, {});
}

std::vector<std::pair<std::wstring, std::int64_t>> TakeEmulatedAmfEncoderProperties() {
  std::lock_guard<std::mutex> hold(traceMutex);
  return std::exchange(propertyTrail, {});
}

}  // namespace platform::hw
