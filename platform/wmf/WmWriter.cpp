/*
 * Encodes raw I420 pictures and 16-bit PCM into an ASF file with libavcodec and libavformat, one
 * encoder and one output stream per profile stream. The calls run in order: SetProfile and
 * SetOutputFilename, optional input settings, BeginWriting, WriteSample for each sample, then
 * EndWriting. Pictures pass through WriteVideo, and Deinterlace if asked for, while audio gathers
 * in queues that EncodeAudioFrame empties; both end in Encode. The ASF header is written late, so
 * packets made before it wait in held_. The first failure while samples are written stays in
 * failure_, stops further samples and is what EndWriting returns.
 */
#include "platform/wmf/WmWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "platform/com/OutValue.h"
#include "platform/text/Path.h"
#include "platform/win/ErrnoResult.h"

namespace platform::wmf {

namespace {

// The unit of the sample times passed to WriteSample, as an FFmpeg time base.
constexpr AVRational kHundredNanoseconds{1, 10000000};
// 3 seconds in 100 ns units, used when the stream sets no key frame spacing.
constexpr REFERENCE_TIME kDefaultKeyFrameSpacing = 30000000;

// FFmpeg reports errno values negated, so AVUNERROR turns them back first. Zero and positive
// results both count as success.
[[nodiscard]] HRESULT FromAv(int error) { return error < 0 ? HResultFromErrno(AVUNERROR(error)) : S_OK; }

// Derives the uncompressed format an input takes from the stream's compressed one. The stream must
// carry the videoInfo or waveFormat that matches its type, because it is dereferenced unchecked.
WM_MEDIA_TYPE DefaultInputType(const WmStreamConfig& stream) {
  WM_MEDIA_TYPE type{};
  if (stream.streamType == WMMEDIATYPE_Video) {
    const VIDEOINFOHEADER& coded = *stream.mediaType.videoInfo;
    VIDEOINFOHEADER info{};
    info.rcSource = {0, 0, coded.bmiHeader.biWidth, coded.bmiHeader.biHeight};
    info.rcTarget = info.rcSource;
    info.AvgTimePerFrame = coded.AvgTimePerFrame;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = coded.bmiHeader.biWidth;
    info.bmiHeader.biHeight = coded.bmiHeader.biHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 12;
    info.bmiHeader.biCompression = WMMEDIASUBTYPE_I420.Data1;
    // I420 takes 12 bits a pixel: 640 x 480 gives 460800 bytes.
    info.bmiHeader.biSizeImage = static_cast<DWORD>(coded.bmiHeader.biWidth * coded.bmiHeader.biHeight * 3 / 2);
    type.majortype = WMMEDIATYPE_Video;
    type.subtype = WMMEDIASUBTYPE_I420;
    type.formattype = WMFORMAT_VideoInfo;
    type.videoInfo = info;
  } else {
    const WAVEFORMATEX& coded = *stream.mediaType.waveFormat;
    WAVEFORMATEX wave{};
    wave.wFormatTag = 1;
    wave.nChannels = coded.nChannels;
    wave.nSamplesPerSec = coded.nSamplesPerSec;
    wave.wBitsPerSample = 16;
    // Two bytes per channel: stereo at 48000 Hz gives blocks of 4 bytes and 192000 bytes a second.
    wave.nBlockAlign = static_cast<WORD>(2 * coded.nChannels);
    wave.nAvgBytesPerSec = wave.nBlockAlign * coded.nSamplesPerSec;
    type.majortype = WMMEDIATYPE_Audio;
    type.subtype = WMMEDIASUBTYPE_PCM;
    type.formattype = WMFORMAT_WaveFormatEx;
    type.waveFormat = wave;
  }
  return type;
}

// Compares just what the encoder depends on: picture size for video; channels, rate and sample
// width for audio. Nothing is scaled or resampled later, so these must agree. Other fields, such
// as the frame time, may differ.
bool FitsInput(const WM_MEDIA_TYPE& wanted, const WM_MEDIA_TYPE& offered) {
  if (wanted.majortype != offered.majortype || wanted.subtype != offered.subtype) return false;
  if (offered.videoInfo)
    return wanted.videoInfo && wanted.videoInfo->bmiHeader.biWidth == offered.videoInfo->bmiHeader.biWidth &&
           std::abs(wanted.videoInfo->bmiHeader.biHeight) == offered.videoInfo->bmiHeader.biHeight;
  return wanted.waveFormat && wanted.waveFormat->nChannels == offered.waveFormat->nChannels &&
         wanted.waveFormat->nSamplesPerSec == offered.waveFormat->nSamplesPerSec &&
         wanted.waveFormat->wBitsPerSample == 16;
}

// Whether the input was told to deinterlace ("DeinterlaceMode" 1).
[[nodiscard]] bool Deinterlaces(const std::map<std::wstring, std::vector<BYTE>>& settings) {
  // A missing setting, or one whose size is not that of a DWORD, counts as off; the size check
  // also keeps the copy below within bounds.
  const auto found = settings.find(L"DeinterlaceMode");
  if (found == settings.end() || found->second.size() != sizeof(DWORD)) return false;
  DWORD mode = 0;
  std::memcpy(&mode, found->second.data(), sizeof mode);
  return mode == 1;
}

}  // namespace

// One profile stream with its settings, which last across files, and the FFmpeg objects, which
// live from BeginWriting to Release.
struct WmWriter::Input {
  // type is built from the member stream, not from the moved-from config, so stream must stay
  // declared before type.
  explicit Input(WmStreamConfig config) : stream(std::move(config)), type(DefaultInputType(stream)) {}
  // The FFmpeg free functions accept null and reset the pointer, so this does no harm after
  // Release.
  ~Input() {
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    avfilter_graph_free(&deinterlacer);
  }
  bool IsVideo() const { return stream.streamType == WMMEDIATYPE_Video; }

  WmStreamConfig stream;
  WM_MEDIA_TYPE type;
  std::map<std::wstring, std::vector<BYTE>> settings;
  AVCodecContext* codec = nullptr;
  // Belongs to output_ and goes with it; it is not freed here.
  AVStream* output = nullptr;
  // One frame reused for every picture or audio block, allocated once by BeginWriting.
  AVFrame* frame = nullptr;
  // yadif between the input and the encoder, when asked for.
  AVFilterGraph* deinterlacer = nullptr;
  // Both filter contexts belong to the deinterlacer graph and die with it.
  AVFilterContext* filterIn = nullptr;
  AVFilterContext* filterOut = nullptr;
  // In units of the codec's time base: for video the lowest time stamp the next picture may get,
  // for audio the number of samples sent so far.
  std::int64_t nextPts = 0;
  bool aspectSeen = false;
  // Holds samples that do not yet fill an encoder frame. The queues keep equal lengths, so the
  // first one speaks for all.
  std::vector<std::vector<float>> pending;  // audio, one queue per channel
};

WmWriter::WmWriter() = default;

WmWriter::~WmWriter() {
  // A writer dropped while writing ends its file as well as it can.
  if (writing_) (void)EndWriting();
  // After EndWriting nothing is left to free, and this second pass does nothing.
  Release();
}

// Copies the profile's streams, so later changes to the profile do not reach the writer. Input
// formats and settings made earlier are dropped, which is why SetInputProps and SetInputSetting
// must come after this call.
HRESULT WmWriter::SetProfile(const WmProfile& profile) {
  if (writing_) return NS_E_INVALID_REQUEST;
  inputs_.clear();
  for (const WmStreamConfig& stream : profile.Streams()) inputs_.push_back(std::make_unique<Input>(stream));
  return S_OK;
}

HRESULT WmWriter::GetInputCount(DWORD* count) const {
  return platform::WriteOut(count, static_cast<DWORD>(inputs_.size()));
}

HRESULT WmWriter::GetInputProps(DWORD input, WM_MEDIA_TYPE* type) const {
  if (!type) return E_POINTER;
  if (input >= inputs_.size()) return E_INVALIDARG;
  *type = inputs_[input]->type;
  return S_OK;
}

HRESULT WmWriter::SetInputProps(DWORD input, const WM_MEDIA_TYPE& type) {
  if (writing_) return NS_E_INVALID_REQUEST;
  if (input >= inputs_.size()) return E_INVALIDARG;
  // Measured against the format derived from the stream, not the one set last, so an earlier call
  // does not narrow the choice.
  if (!FitsInput(type, DefaultInputType(inputs_[input]->stream))) return NS_E_INVALID_INPUT_FORMAT;
  inputs_[input]->type = type;
  return S_OK;
}

// Keeps a copy of the bytes under any name, without checking the name or type. BeginWriting is
// what reads "DeinterlaceMode", so a change made while writing takes effect with the next file.
HRESULT WmWriter::SetInputSetting(DWORD input, const wchar_t* name, WMT_ATTR_DATATYPE, const BYTE* value, WORD length) {
  if (!name || (!value && length > 0)) return E_POINTER;
  if (input >= inputs_.size()) return E_INVALIDARG;
  inputs_[input]->settings[name] = std::vector<BYTE>(value, value + length);
  return S_OK;
}

HRESULT WmWriter::SetOutputFilename(const wchar_t* path) {
  if (!path || !*path) return E_INVALIDARG;
  if (writing_) return NS_E_INVALID_REQUEST;
  path_ = path;
  return S_OK;
}

// Builds encoder, output stream and reusable frame for each input, then opens the file. Any
// failure on the way goes through Release, which also undoes the inputs already set up, so the
// call can be made again.
HRESULT WmWriter::BeginWriting() {
  if (writing_ || inputs_.empty() || path_.empty()) return NS_E_INVALID_REQUEST;
  failure_ = S_OK;
  const std::string path = PathFromWide(path_).string();
  if (avformat_alloc_output_context2(&output_, nullptr, "asf", path.c_str()) < 0) return E_OUTOFMEMORY;
  for (const auto& input : inputs_) {
    const bool video = input->IsVideo();
    const AVCodec* encoder = avcodec_find_encoder(video ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_WMAV2);
    input->codec = encoder ? avcodec_alloc_context3(encoder) : nullptr;
    input->frame = av_frame_alloc();
    if (!input->codec || !input->frame) {
      Release();
      return E_OUTOFMEMORY;
    }
    AVCodecContext* codec = input->codec;
    codec->bit_rate = input->stream.bitrate;
    if (video) {
      const VIDEOINFOHEADER& info = *input->stream.mediaType.videoInfo;
      codec->width = info.bmiHeader.biWidth;
      codec->height = info.bmiHeader.biHeight;
      codec->pix_fmt = AV_PIX_FMT_YUV420P;
      // One tick is one frame: an AvgTimePerFrame of 400000 reduces to 1/25. WriteVideo relies on
      // this when it moves a picture on by one tick.
      av_reduce(&codec->time_base.num, &codec->time_base.den, info.AvgTimePerFrame, 10000000, INT_MAX);
      codec->framerate = av_inv_q(codec->time_base);
      const REFERENCE_TIME spacing =
          input->stream.maxKeyFrameSpacing > 0 ? input->stream.maxKeyFrameSpacing : kDefaultKeyFrameSpacing;
      // Turns the spacing into a number of frames, at least 1: 30000000 / 400000 gives a key frame
      // every 75 pictures.
      codec->gop_size = static_cast<int>(std::max<REFERENCE_TIME>(1, spacing / info.AvgTimePerFrame));
      const auto vbr = input->stream.properties.find(L"_VBRENABLED");
      if (vbr != input->stream.properties.end() && vbr->second) {
        const auto quality = input->stream.properties.find(L"_VBRQUALITY");
        // Clamping to 1 to 100 keeps the unsigned subtraction below from wrapping.
        const DWORD wanted =
            std::clamp<DWORD>(quality == input->stream.properties.end() ? 50 : quality->second, 1, 100);
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        // Maps quality to a quantiser, where lower means better: 100 gives 2, 50 gives 16 and 1
        // gives 31. FFmpeg expects it in lambda units.
        codec->global_quality = FF_QP2LAMBDA * static_cast<int>(2 + (100 - wanted) * 29 / 99);
      }
    } else {
      const WAVEFORMATEX& wave = *input->stream.mediaType.waveFormat;
      codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
      codec->sample_rate = static_cast<int>(wave.nSamplesPerSec);
      av_channel_layout_default(&codec->ch_layout, wave.nChannels);
      codec->time_base = AVRational{1, codec->sample_rate};
      // Sets the channel count WriteAudio and EncodeAudioFrame work with, and starts the file with
      // empty queues.
      input->pending.assign(wave.nChannels, {});
    }
    // Must be set before avcodec_open2, which then puts the codec's setup data in extradata for
    // the container header instead of in the packets.
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(codec, encoder, nullptr);
    input->output = result >= 0 ? avformat_new_stream(output_, nullptr) : nullptr;
    if (result >= 0 && !input->output) result = AVERROR(ENOMEM);
    // Copied only after opening, since the encoder fills in extradata while it opens.
    if (result >= 0) result = avcodec_parameters_from_context(input->output->codecpar, codec);
    if (result >= 0) {
      input->output->time_base = codec->time_base;
      AVFrame* frame = input->frame;
      if (video) {
        frame->format = codec->pix_fmt;
        frame->width = codec->width;
        frame->height = codec->height;
      } else {
        frame->format = codec->sample_fmt;
        // frame_size is known only once the encoder is open; each audio frame sent has exactly
        // this many samples.
        frame->nb_samples = codec->frame_size;
        frame->sample_rate = codec->sample_rate;
        result = av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
      }
      // Allocates from the format and dimensions set above, so those must come first.
      if (result >= 0) result = av_frame_get_buffer(frame, 0);
    }
    if (result >= 0 && video && Deinterlaces(input->settings)) result = OpenDeinterlacer(*input);
    if (result < 0) {
      Release();
      return FromAv(result);
    }
    input->nextPts = 0;
    input->aspectSeen = false;
  }
  // Opened last, so a configuration the encoders refuse neither creates nor empties the file.
  const int result = avio_open(&output_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    Release();
    return FromAv(result);
  }
  writing_ = true;
  headerWritten_ = false;
  return S_OK;
}

// Writes the container header, then the packets Encode held back until now. It runs once per file,
// from the first picture, from the first sample of a file without video, or from EndWriting.
HRESULT WmWriter::WriteHeader() {
  // Set before the attempt, so a failed header is not tried again by EndWriting.
  headerWritten_ = true;
  if (const HRESULT written = Fail(FromAv(avformat_write_header(output_, nullptr))); FAILED(written)) return written;
  for (AVPacket*& packet : held_) {
    // After a failure the remaining packets are no longer written, but the loop still frees them.
    if (SUCCEEDED(failure_)) Fail(FromAv(av_interleaved_write_frame(output_, packet)));
    av_packet_free(&packet);
  }
  held_.clear();
  return failure_;
}

HRESULT WmWriter::AllocateSample(DWORD size, std::shared_ptr<NssBuffer>* sample) const {
  if (!sample) return E_POINTER;
  *sample = std::make_shared<NssBuffer>(std::vector<BYTE>(size));
  return S_OK;
}

// Remembers the first failure only, as later ones tend to follow from it, and hands the result
// back so that callers can return it directly.
HRESULT WmWriter::Fail(HRESULT result) {
  if (FAILED(result) && SUCCEEDED(failure_)) failure_ = result;
  return result;
}

HRESULT WmWriter::WriteSample(DWORD input, QWORD time, DWORD, NssBuffer& sample) {
  if (!writing_) return NS_E_INVALID_REQUEST;
  if (input >= inputs_.size()) return E_INVALIDARG;
  // Once a write or an encoder has failed, later samples are refused with that same error.
  if (FAILED(failure_)) return failure_;
  Input& target = *inputs_[input];
  if (target.IsVideo()) return WriteVideo(target, time, sample);
  // The header waits for the first picture, whose pixel aspect ratio it carries.
  const bool hasVideo = std::any_of(inputs_.begin(), inputs_.end(), [](const auto& each) { return each->IsVideo(); });
  if (!headerWritten_ && !hasVideo) {
    if (const HRESULT written = WriteHeader(); FAILED(written)) return written;
  }
  // The time is not passed on: audio is taken as one unbroken run whose position is counted in
  // samples.
  return WriteAudio(target, sample);
}

HRESULT WmWriter::WriteVideo(Input& input, QWORD time, NssBuffer& sample) {
  const BYTE* bytes = nullptr;
  DWORD length = 0;
  (void)sample.GetBufferAndLength(&bytes, &length);
  const int width = input.codec->width;
  const int height = input.codec->height;
  const int chromaWidth = (width + 1) / 2;
  const int chromaHeight = (height + 1) / 2;
  // The planes are expected tightly packed, with chroma rounded up for odd sizes: 640 x 480 needs
  // 307200 + 2 * 76800 = 460800 bytes. A short sample is refused without going through Fail, so
  // the writer can go on with the next one.
  if (length < static_cast<DWORD>(width * height + 2 * chromaWidth * chromaHeight)) return NS_E_INVALID_INPUT_FORMAT;
  // Only the first picture is asked for its pixel shape, and this must happen before WriteHeader,
  // which stores it in the file. A ratio with a zero in it is ignored.
  if (!input.aspectSeen) {
    BYTE ratio[2] = {};
    DWORD size = sizeof ratio;
    if (SUCCEEDED(sample.GetProperty(WM_SampleExtensionGUID_PixelAspectRatio, ratio, &size)) && size == 2 && ratio[0] &&
        ratio[1])
      input.output->codecpar->sample_aspect_ratio = AVRational{ratio[0], ratio[1]};
    input.aspectSeen = true;
  }
  if (!headerWritten_) {
    if (const HRESULT written = WriteHeader(); FAILED(written)) return written;
  }
  AVFrame* frame = input.frame;
  // The encoder or the filter may still hold a reference to the previous picture. This gives the
  // frame a buffer of its own then, so that copying does not overwrite theirs.
  if (const int made = av_frame_make_writable(frame); made < 0) return Fail(FromAv(made));
  const BYTE* plane = bytes;
  for (int p = 0; p < 3; ++p) {
    const int planeWidth = p ? chromaWidth : width;
    const int planeHeight = p ? chromaHeight : height;
    // Copied row by row because FFmpeg may pad its lines, so linesize can exceed the plane's
    // width.
    for (int y = 0; y < planeHeight; ++y)
      std::memcpy(frame->data[p] + y * frame->linesize[p], plane + y * planeWidth,
                  static_cast<std::size_t>(planeWidth));
    plane += planeWidth * planeHeight;
  }
  const std::int64_t pts = av_rescale_q(static_cast<std::int64_t>(time), kHundredNanoseconds, input.codec->time_base);
  // Keeps time stamps strictly rising, which the encoder needs. At 25 frames a second, times 0,
  // 400000 and 410000 round to ticks 0, 1 and 1; the last becomes 2.
  frame->pts = std::max(pts, input.nextPts);
  input.nextPts = frame->pts + 1;
  return input.deinterlacer ? Deinterlace(input, frame) : Encode(input, false, frame);
}

// Builds the chain buffer, yadif, buffersink. A partly built graph is left in the input for the
// caller's Release to free.
int WmWriter::OpenDeinterlacer(Input& input) {
  const AVCodecContext* codec = input.codec;
  input.deinterlacer = avfilter_graph_alloc();
  if (!input.deinterlacer) return AVERROR(ENOMEM);
  // On the writer's thread: the caller serialises the writer, and slice
  // threads would add hand-overs the sanitizer cannot follow.
  input.deinterlacer->nb_threads = 1;
  // The source must describe exactly the frames WriteVideo fills, so size, pixel format and time
  // base come from the opened encoder.
  const std::string source = "video_size=" + std::to_string(codec->width) + "x" + std::to_string(codec->height) +
                             ":pix_fmt=" + std::to_string(codec->pix_fmt) +
                             ":time_base=" + std::to_string(codec->time_base.num) + "/" +
                             std::to_string(codec->time_base.den) + ":pixel_aspect=1/1";
  int result = avfilter_graph_create_filter(&input.filterIn, avfilter_get_by_name("buffer"), "in", source.c_str(),
                                            nullptr, input.deinterlacer);
  AVFilterContext* yadif = nullptr;
  // send_frame gives one picture per input picture, not one per field, and deint=all treats every
  // picture as interlaced, whatever its flags say.
  if (result >= 0)
    result = avfilter_graph_create_filter(&yadif, avfilter_get_by_name("yadif"), "yadif", "mode=send_frame:deint=all",
                                          nullptr, input.deinterlacer);
  if (result >= 0)
    result = avfilter_graph_create_filter(&input.filterOut, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                          input.deinterlacer);
  if (result >= 0) result = avfilter_link(input.filterIn, 0, yadif, 0);
  if (result >= 0) result = avfilter_link(yadif, 0, input.filterOut, 0);
  if (result >= 0) result = avfilter_graph_config(input.deinterlacer, nullptr);
  return result;
}

// Feeds one picture to yadif and encodes whatever comes out, which may be nothing, since yadif
// looks at the following picture before it finishes one. A null frame marks the end and brings out
// the picture still inside.
HRESULT WmWriter::Deinterlace(Input& input, AVFrame* frame) {
  // KEEP_REF leaves the caller's frame intact; without it the filter would take over the buffer of
  // the frame WriteVideo reuses.
  if (const int added = av_buffersrc_add_frame_flags(input.filterIn, frame, frame ? AV_BUFFERSRC_FLAG_KEEP_REF : 0);
      added < 0)
    return Fail(FromAv(added));
  AVFrame* filtered = av_frame_alloc();
  if (!filtered) return Fail(E_OUTOFMEMORY);
  HRESULT result = S_OK;
  while (SUCCEEDED(result) && av_buffersink_get_frame(input.filterOut, filtered) >= 0) {
    result = Encode(input, false, filtered);
    av_frame_unref(filtered);
  }
  av_frame_free(&filtered);
  return result;
}

HRESULT WmWriter::WriteAudio(Input& input, NssBuffer& sample) {
  const BYTE* bytes = nullptr;
  DWORD length = 0;
  (void)sample.GetBufferAndLength(&bytes, &length);
  const std::size_t channels = input.pending.size();
  // An incomplete sample group at the end of the buffer is dropped.
  const std::size_t samples = length / (2 * channels);
  for (std::size_t i = 0; i < samples; ++i)
    for (std::size_t c = 0; c < channels; ++c) {
      std::int16_t value;
      // Copied because the byte buffer need not be aligned for 16-bit access.
      std::memcpy(&value, bytes + 2 * (i * channels + c), 2);
      // Scales to the range the float encoder takes: -32768 becomes -1.0 and 16384 becomes 0.5.
      input.pending[c].push_back(static_cast<float>(value) / 32768.0f);
    }
  // Sample buffers need not match the encoder's frame. With a frame size of 2048, 5000 queued
  // samples make two frames and leave 904 for the next call or for EndWriting.
  while (input.pending[0].size() >= static_cast<std::size_t>(input.codec->frame_size))
    if (const HRESULT encoded = EncodeAudioFrame(input, input.codec->frame_size); FAILED(encoded)) return encoded;
  return S_OK;
}

// Moves samples from the front of each queue into the frame and encodes it. The count must exceed
// neither the queue's length nor the frame's nb_samples.
HRESULT WmWriter::EncodeAudioFrame(Input& input, int samples) {
  AVFrame* frame = input.frame;
  if (const int made = av_frame_make_writable(frame); made < 0) return Fail(FromAv(made));
  const auto count = static_cast<std::size_t>(samples);
  const auto size = static_cast<std::size_t>(frame->nb_samples);
  for (std::size_t c = 0; c < input.pending.size(); ++c) {
    auto* to = reinterpret_cast<float*>(frame->data[c]);
    std::vector<float>& from = input.pending[c];
    std::copy_n(from.begin(), count, to);
    // Fills a short last frame with silence, as the frame keeps its full size; for a full one this
    // writes nothing.
    std::fill(to + count, to + size, 0.0f);
    from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count));
  }
  frame->pts = input.nextPts;
  input.nextPts += frame->nb_samples;
  return Encode(input, false, frame);
}

// Sends one frame and collects every packet the encoder has ready, which may be none or several.
// With flush set it sends null, which drains the encoder; after that it takes no more frames for
// this file.
HRESULT WmWriter::Encode(Input& input, bool flush, AVFrame* frame) {
  int result = avcodec_send_frame(input.codec, flush ? nullptr : frame);
  AVPacket* packet = av_packet_alloc();
  if (!packet) return Fail(E_OUTOFMEMORY);
  while (result >= 0) {
    result = avcodec_receive_packet(input.codec, packet);
    if (result < 0) break;
    av_packet_rescale_ts(packet, input.codec->time_base, input.output->time_base);
    packet->stream_index = input.output->index;
    if (headerWritten_) {
      // Takes over the packet's reference and leaves the packet blank for the next round.
      result = av_interleaved_write_frame(output_, packet);
    } else {
      // The clone belongs to held_ until WriteHeader or Release frees it. This happens to audio
      // that arrives before the first picture.
      AVPacket* held = av_packet_clone(packet);
      if (!held)
        result = AVERROR(ENOMEM);
      else
        held_.push_back(held);
      av_packet_unref(packet);
    }
  }
  av_packet_free(&packet);
  // Normal ends of the loop: the encoder wants more input, or it is fully drained.
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return S_OK;
  return Fail(FromAv(result));
}

// Drains everything still queued, closes the file and returns the first failure since
// BeginWriting.
HRESULT WmWriter::EndWriting() {
  if (!writing_) return NS_E_INVALID_REQUEST;
  // Cleared first, so a second call is refused and the destructor does not end the file again.
  writing_ = false;
  // Every step records its failure in failure_, which the end answers.
  if (!headerWritten_) (void)WriteHeader();
  // The order matters: leftover audio and the deinterlacer's last picture must reach the encoder
  // before it is flushed. Fewer samples than one frame are left here, because WriteAudio has
  // already encoded the full ones.
  for (const auto& input : inputs_) {
    if (SUCCEEDED(failure_) && !input->IsVideo() && !input->pending[0].empty())
      (void)EncodeAudioFrame(*input, static_cast<int>(input->pending[0].size()));
    if (SUCCEEDED(failure_) && input->deinterlacer) (void)Deinterlace(*input, nullptr);
    if (SUCCEEDED(failure_)) (void)Encode(*input, true, nullptr);
  }
  Fail(FromAv(av_write_trailer(output_)));
  // Buffered output can fail without the call that caused it reporting so; the I/O context keeps
  // the error, which must be read before avio_closep frees it.
  if (output_->pb && output_->pb->error < 0) Fail(FromAv(output_->pb->error));
  Fail(FromAv(avio_closep(&output_->pb)));
  Release();
  return failure_;
}

// Frees what BeginWriting made, but keeps streams, input formats, settings and path, so another
// BeginWriting can follow. It may run on a half-built state or twice, since each pointer is null
// once freed.
void WmWriter::Release() {
  for (AVPacket*& packet : held_) av_packet_free(&packet);
  held_.clear();
  for (const auto& input : inputs_) {
    avcodec_free_context(&input->codec);
    av_frame_free(&input->frame);
    avfilter_graph_free(&input->deinterlacer);
    // These pointed into the graph just freed.
    input->filterIn = input->filterOut = nullptr;
    input->output = nullptr;
    for (auto& queue : input->pending) queue.clear();
  }
  if (output_) {
    // Freeing the format context does not close its file, so that comes first. After EndWriting pb
    // is already null and this does nothing.
    avio_closep(&output_->pb);
    avformat_free_context(output_);
    output_ = nullptr;
  }
}

HRESULT WMCreateWriter(std::shared_ptr<WmWriter>& out) {
  out = std::make_shared<WmWriter>();
  return S_OK;
}

}  // namespace platform::wmf
