/*
 * Turns units announced on FIFOs into packets of a single libavformat file. A unit enters through
 * Announced, is brought into one piece by Take if it lies in the FIFO, becomes a timed packet in
 * TakeUnit, and passes through Submit, which works out decode times, to Hold. Hold queues packets
 * until WriteHeader can run, and from then on hands them straight to Write. InitOutput and the
 * AddStream calls must come before the header, and Done drains what still waits, then finishes the
 * file. The streams share one format context, one pair of scratch buffers and the failed_ flag,
 * all used under lock_.
 */
#include "platform/codecsdk/engine/McMuxCore.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/McMuxProbe.h"
#include "platform/codecsdk/engine/Mp4LengthPrefixed.h"
#include "platform/codecsdk/engine/Mp4ShownEnd.h"
#include "platform/codecsdk/records/McMuxUnits.h"

extern "C" {
#include <libavutil/opt.h>
}

namespace platform::codecsdk {

namespace {

// Announced times count in these units of 1/27000000 s: a 25 fps picture lasts 1080000 of them,
// which is 3600 in kVideoTimeBase.
constexpr AVRational kTicks{1, 27000000};
constexpr AVRational kVideoTimeBase{1, 90000};
// Enough for the deepest reordering of the encoders' pyramids.
constexpr std::size_t kReorderWindow = 16;
// What may wait for the header before it is written with the streams seen.
constexpr std::size_t kHeldBytesLimit = std::size_t{64} << 20;
// HeaderReady compares with "greater than", so it is the 4097th held unit that forces the header.
constexpr std::size_t kHeldUnitsLimit = 4096;

struct BsfFree {
  void operator()(AVBSFContext* bsf) const { av_bsf_free(&bsf); }
};

// Stands in for Announced once the muxer is gone. The answer 0 reads as "taken", so a FIFO that
// outlives the muxer can go on announcing.
std::uint32_t IgnoreAnnouncement(BufferStream*, std::uint32_t, std::uint32_t, void*, std::uint32_t) { return 0; }

struct StreamType {
  std::int32_t type;
  AVMediaType kind;
  AVCodecID codec;
};
// Both AAC types lead to the same codec. Whether a stream really carries ADTS headers is read from
// its first unit in TakeUnit, not from the type.
constexpr StreamType kStreamTypes[] = {
    {McMuxStream_Mpeg2Video, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_MPEG2VIDEO},
    {McMuxStream_H264, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264},
    {McMuxStream_Hevc, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_HEVC},
    {McMuxStream_Av1, AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_AV1},
    {McMuxStream_MpegAudio, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_MP2},
    {McMuxStream_Aac, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AAC},
    {McMuxStream_AacRaw, AVMEDIA_TYPE_AUDIO, AV_CODEC_ID_AAC},
};

const StreamType* FindType(std::int32_t type) {
  for (const StreamType& known : kStreamTypes)
    if (known.type == type) return &known;
  return nullptr;
}

// MP4 takes every codec in kStreamTypes, so a codec added to that table is accepted for MP4
// without a change here.
bool Carries(McMuxCore::Container container, AVCodecID codec) {
  switch (container) {
    case McMuxCore::Container::Mp4:
      return true;
    case McMuxCore::Container::ProgramStream:
      return codec != AV_CODEC_ID_HEVC && codec != AV_CODEC_ID_AV1;
    case McMuxCore::Container::TransportStream:
      return codec != AV_CODEC_ID_AV1;
  }
  return false;
}

const char* FormatName(McMuxCore::Container container) {
  switch (container) {
    case McMuxCore::Container::Mp4:
      return "mp4";
    case McMuxCore::Container::ProgramStream:
      return "vob";
    case McMuxCore::Container::TransportStream:
      return "mpegts";
  }
  return "";
}

}  // namespace

struct McMuxCore::Stream {
  McMuxCore* core = nullptr;
  BufferStream* fifo = nullptr;
  // Owned here and freed by the destructor. AddStream gives up a stream whose allocation failed,
  // so Video() can read it without a check.
  AVCodecParameters* parameters = nullptr;
  bool probed = false;
  std::unique_ptr<AVBSFContext, BsfFree> toAsc;
  std::unique_ptr<McMuxDecodeTimes> order;
  std::unique_ptr<McMuxKeyFinder> keys;
  // MP4, H.264 and HEVC: the units go to the muxer length-prefixed.
  std::unique_ptr<AnnexBUnits> nalUnits;
  std::deque<AvPacketPtr> held;
  // Grows with each held unit and is not lowered when the queue empties; ConstantRate divides it
  // by HeldSeconds to get the stream's rate.
  std::size_t heldBytes = 0;
  AVStream* out = nullptr;
  // Audio changes this to one tick per sample when its first unit is probed, so a frame of 1024
  // samples lasts exactly 1024.
  AVRational timeBase = kVideoTimeBase;
  // The lowest value lets the first audio frame keep its own time in Submit.
  std::int64_t lastDts = std::numeric_limits<std::int64_t>::min();
  // This and shownUntil are in 27 MHz ticks, not in timeBase.
  std::int64_t shownFrom = 0;
  std::optional<std::int64_t> shownUntil;

  ~Stream() { avcodec_parameters_free(&parameters); }
  bool Video() const { return parameters->codec_type == AVMEDIA_TYPE_VIDEO; }
  // Measures from the first held unit's time to the last one's, leaving out the last one's own
  // length: audio at 48000 Hz held from 0 to 48000 gives 1.0, a single unit gives 0.
  double HeldSeconds() const {
    if (held.size() < 2) return 0;
    return static_cast<double>(held.back()->pts - held.front()->pts) * av_q2d(timeBase);
  }
};

McMuxCore::McMuxCore(const McCallbacks* callbacks, Container container)
    : callbacks_(callbacks), container_(container) {}

// The FIFOs keep a raw pointer to their Stream, so they are detached before the streams go. The
// context is freed here in the body, while output_, which owns its pb, still exists as a member.
McMuxCore::~McMuxCore() {
  for (const auto& stream : streams_) {
    stream->fifo->auxInfo = &IgnoreAnnouncement;
    stream->fifo->reserved10 = nullptr;
  }
  avformat_free_context(format_);
  route_.reset();
}

void McMuxCore::SetProgram(int pmtPid, int serviceId, int firstPid) {
  pmtPid_ = pmtPid;
  serviceId_ = serviceId;
  firstPid_ = firstPid;
}

// One output per muxer: a second call answers 1, even when the first could not make its context.
int McMuxCore::InitOutput(BufferStream* output) {
  if (!output || output_) return 1;
  output_ = std::make_unique<McMuxOutput>(output);
  return output_->Context() ? 0 : 1;
}

int McMuxCore::AddStream(std::int32_t streamType, BufferStream* fifoRead) {
  const std::lock_guard guard(lock_);
  const StreamType* type = FindType(streamType);
  // format_ is set as soon as WriteHeader starts, and from then on the container's set of streams
  // is closed.
  if (!fifoRead || !type || !Carries(container_, type->codec) || format_) return 1;
  auto stream = std::make_unique<Stream>();
  stream->core = this;
  stream->fifo = fifoRead;
  stream->parameters = avcodec_parameters_alloc();
  if (!stream->parameters) return 1;
  stream->parameters->codec_type = type->kind;
  stream->parameters->codec_id = type->codec;
  if (type->kind == AVMEDIA_TYPE_VIDEO) {
    stream->order = std::make_unique<McMuxDecodeTimes>(kReorderWindow);
    stream->keys = std::make_unique<McMuxKeyFinder>(type->codec);
  }
  // The pointer is stored before the callback that reads it. It stays good after the move into
  // streams_, because only the unique_ptr moves, not the Stream.
  fifoRead->reserved10 = stream.get();
  fifoRead->auxInfo = &McMuxCore::Announced;
  streams_.push_back(std::move(stream));
  return 0;
}

std::uint32_t McMuxCore::Announced(BufferStream* fifoRead, std::uint32_t, std::uint32_t identifier, void* data,
                                   std::uint32_t size) {
  auto* stream = static_cast<Stream*>(fifoRead->reserved10);
  if (!stream || !data) return 0;
  std::int64_t time = 0;
  std::uint32_t length = 0;
  bool lengthPrefixed = false;
  const std::uint8_t* bytes = nullptr;
  std::optional<std::int64_t> shownFrom;
  std::optional<std::int64_t> shownUntil;
  // The record is copied out with memcpy, so data need not be aligned. An announcement too short
  // for its record, or with another identifier, is answered 0 and ignored.
  if (identifier == McMuxUnitCode && size >= sizeof(McMuxUnitInfo)) {
    McMuxUnitInfo info{};
    std::memcpy(&info, data, sizeof info);
    time = info.start;
    length = info.length;
    if (info.shownFromValid) shownFrom = info.shownFrom;
    if (info.shownUntilValid) shownUntil = info.shownUntil;
    lengthPrefixed = info.lengthPrefixed != 0;
    // When this stays null the unit lies in the FIFO, and Take fetches it.
    bytes = info.data;
  } else if (identifier == McMuxAudioUnitCode && size >= 16) {
    // The audio record has its length in the first four bytes and its time in the eight bytes from
    // offset 8, hence the minimum of 16.
    std::memcpy(&length, data, sizeof length);
    std::memcpy(&time, static_cast<const std::uint8_t*>(data) + 8, sizeof time);
  } else {
    return 0;
  }
  McMuxCore& core = *stream->core;
  const std::lock_guard guard(core.lock_);
  // Stored before the unit is taken, because this very unit may complete the set that makes
  // WriteHeader run, and that reads shownFrom for the file's start.
  if (shownFrom) stream->shownFrom = *shownFrom;
  if (shownUntil) stream->shownUntil = *shownUntil;
  const int taken = bytes ? core.TakeUnit(*stream, time, bytes, length, lengthPrefixed)
                          : core.Take(*stream, time, length, lengthPrefixed);
  // Only failed_ tells a dead muxer from a unit left out, so any non-zero result without it
  // becomes McMuxUnitRefused, including the plain 1 from Hold.
  return taken == 0 ? 0 : core.failed_ ? 1 : McMuxUnitRefused;
}

// The flag is never cleared: TakeUnit turns away everything after it and Done answers 1.
int McMuxCore::Fail(const char* text) {
  if (callbacks_ && callbacks_->err_printf) callbacks_->err_printf(callbacks_->context, "mux: %s", text);
  failed_ = true;
  return 1;
}

int McMuxCore::Refuse(const char* text) {
  if (callbacks_ && callbacks_->err_printf) callbacks_->err_printf(callbacks_->context, "mux: %s", text);
  return static_cast<int>(McMuxUnitRefused);
}

int McMuxCore::Take(Stream& stream, std::int64_t time, std::uint32_t length, bool lengthPrefixed) {
  // The unit leaves the FIFO whatever becomes of it, so the next one starts
  // at its own first byte. One that fits a request is read where it lies.
  BufferStream* fifo = stream.fifo;
  // At least 1, since a chunk size of 0 would keep the gathering loop below from advancing. With a
  // chunk of 4096, a unit of 10000 bytes is read as 4096, 4096 and 1808.
  const std::uint32_t piece = std::max<std::uint32_t>(fifo->chunkSize(fifo), 1);
  const std::uint8_t* unit = nullptr;
  if (length <= piece) {
    unit = fifo->request(fifo, length);
    if (!unit) return Fail("an announced unit is not in its FIFO");
  } else {
    unit_.resize(length);
    for (std::uint32_t done = 0; done < length;) {
      const std::uint32_t bytes = std::min(piece, length - done);
      const std::uint8_t* run = fifo->request(fifo, bytes);
      if (!run) return Fail("an announced unit is not in its FIFO");
      std::memcpy(unit_.data() + done, run, bytes);
      fifo->confirm(fifo, bytes);
      done += bytes;
    }
    unit = unit_.data();
  }
  const int taken = TakeUnit(stream, time, unit, length, lengthPrefixed);
  // Confirmed only now, because TakeUnit was reading the bytes in the FIFO's own memory. The
  // gathered case has already confirmed each piece.
  if (length <= piece) fifo->confirm(fifo, length);
  return taken;
}

int McMuxCore::TakeUnit(Stream& stream, std::int64_t time, const std::uint8_t* unit, std::uint32_t length,
                        bool lengthPrefixed) {
  if (failed_ || done_) return 1;
  // A length-prefixed unit goes to the muxer as it is once the stream's
  // samples are written length-prefixed; the stream's first unit, and any
  // of a stream written in Annex B form, takes that form first.
  if (lengthPrefixed && (!stream.probed || !stream.nalUnits)) {
    // annexB_ is shared by all streams and holds the unit only for this call; the packet below
    // gets its own copy.
    if (!ToAnnexB(stream.parameters->codec_id, unit, length, annexB_))
      return Refuse("a length-prefixed unit does not hold whole NAL units");
    unit = annexB_.data();
    length = static_cast<std::uint32_t>(annexB_.size());
    lengthPrefixed = false;
  }
  if (!stream.probed) {
    if (!ProbeUnit(unit, length, stream.parameters)) return Fail("the stream's first unit tells no format");
    stream.probed = true;
    // The sample rate comes from the probe, so no audio time may be rescaled before this point.
    if (!stream.Video()) stream.timeBase = AVRational{1, stream.parameters->sample_rate};
    // MP4 stores AAC without ADTS headers and describes it once in the track's configuration; the
    // filter strips the headers and supplies that configuration.
    if (container_ == Container::Mp4 && stream.parameters->codec_id == AV_CODEC_ID_AAC && IsAdts(unit, length)) {
      const AVBitStreamFilter* filter = av_bsf_get_by_name("aac_adtstoasc");
      AVBSFContext* bsf = nullptr;
      if (!filter || av_bsf_alloc(filter, &bsf) < 0) return Fail("aac_adtstoasc is missing");
      // Ownership is taken before the setup calls, so a failure in them still frees the filter.
      stream.toAsc.reset(bsf);
      if (avcodec_parameters_copy(bsf->par_in, stream.parameters) < 0 || av_bsf_init(bsf) < 0)
        return Fail("aac_adtstoasc refused the stream");
    }
    if (container_ == Container::Mp4 && stream.Video()) {
      // An empty configuration leaves nalUnits unset, and the stream's units are then written in
      // the form TakeUnit has them.
      std::vector<std::uint8_t> config = Mp4DecoderConfig(*stream.parameters, callbacks_);
      if (!config.empty()) {
        AVCodecParameters& parameters = *stream.parameters;
        av_freep(&parameters.extradata);
        // libavcodec requires zeroed padding behind extradata, and the block must come from its
        // allocator because avcodec_parameters_free releases it.
        parameters.extradata = static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!parameters.extradata) return Fail("out of memory");
        std::memcpy(parameters.extradata, config.data(), config.size());
        parameters.extradata_size = static_cast<int>(config.size());
        stream.nalUnits = std::make_unique<AnnexBUnits>();
      }
    }
  }
  AvPacketPtr packet(av_packet_alloc());
  // A stream's first unit can be converted twice: from lengths to Annex B for the probe, then back
  // here, since nalUnits was created just above.
  const bool split = stream.nalUnits && !lengthPrefixed;
  if (split) stream.nalUnits->Split(unit, length);
  // The size can differ from the input's, as a three-byte start code gives way to a four-byte
  // length.
  const std::size_t size = split ? stream.nalUnits->LengthPrefixedSize() : length;
  if (!packet || size > static_cast<std::size_t>(INT32_MAX) || av_new_packet(packet.get(), static_cast<int>(size)) < 0)
    return Fail("out of memory");
  if (split)
    stream.nalUnits->WriteLengthPrefixed(unit, packet->data);
  else if (length)
    std::memcpy(packet->data, unit, length);
  // A time of 1080000 becomes 3600 for video and 1920 for audio at 48000 Hz.
  packet->pts = av_rescale_q(time, kTicks, stream.timeBase);
  // Audio has no key finder, so each of its packets is marked as a key.
  if (!stream.keys || stream.keys->IsKey(unit, length, lengthPrefixed)) packet->flags |= AV_PKT_FLAG_KEY;
  return Submit(stream, std::move(packet));
}

int McMuxCore::Submit(Stream& stream, AvPacketPtr packet) {
  if (stream.Video()) {
    stream.order->Add(std::move(packet));
    int result = 0;
    // Nothing comes out until more than kReorderWindow units wait, so the 17th unit releases the
    // first. A refusal reported here can therefore concern an earlier unit than the one just
    // added.
    while (AvPacketPtr ready = stream.order->Take(false)) {
      const int held = Hold(stream, std::move(ready));
      if (failed_) return 1;
      if (held != 0) result = held;
    }
    return result;
  }
  packet->duration = stream.parameters->frame_size;
  if (stream.toAsc) {
    // The same packet is used for both calls: sending takes its contents and leaves it blank,
    // receiving fills it with the bare frame.
    if (av_bsf_send_packet(stream.toAsc.get(), packet.get()) < 0 ||
        av_bsf_receive_packet(stream.toAsc.get(), packet.get()) < 0)
      return Refuse("an ADTS frame could not be unwrapped");
    std::size_t extraSize = 0;
    const std::uint8_t* extra = av_packet_get_side_data(packet.get(), AV_PKT_DATA_NEW_EXTRADATA, &extraSize);
    // The configuration has to reach parameters before Hold, because WriteHeader copies them into
    // the output stream.
    if (extra && extraSize > 0 && !stream.parameters->extradata) {
      stream.parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
      if (!stream.parameters->extradata) return Fail("out of memory");
      std::memcpy(stream.parameters->extradata, extra, extraSize);
      stream.parameters->extradata_size = static_cast<int>(extraSize);
    }
  }
  // Audio frames are decoded as they are shown; a repeated time moves on.
  if (packet->pts <= stream.lastDts) packet->pts = stream.lastDts + 1;
  packet->dts = packet->pts;
  stream.lastDts = packet->dts;
  return Hold(stream, std::move(packet));
}

int McMuxCore::Hold(Stream& stream, AvPacketPtr packet) {
  if (headerWritten_) {
    if (!stream.out) {
      if (callbacks_ && callbacks_->err_printf)
        callbacks_->err_printf(callbacks_->context, "mux: a unit of a stream that is not in the file");
      // failed_ stays unset, so only this unit is lost and the other streams go on.
      return 1;
    }
    return Write(stream, std::move(packet));
  }
  stream.heldBytes += static_cast<std::size_t>(packet->size);
  heldBytes_ += static_cast<std::size_t>(packet->size);
  ++heldUnits_;
  stream.held.push_back(std::move(packet));
  // The unit just queued may be the one that completes the set; WriteHeader then writes it along
  // with the rest.
  return HeaderReady() ? WriteHeader() : 0;
}

bool McMuxCore::HeaderReady() const {
  if (heldBytes_ > kHeldBytesLimit || heldUnits_ > kHeldUnitsLimit) return true;
  for (const auto& stream : streams_) {
    if (stream->held.empty()) return false;
    if (constantRate_ && stream->HeldSeconds() < 1.0) return false;
  }
  return true;
}

std::int64_t McMuxCore::ConstantRate() const {
  double bits = 0;
  for (const auto& stream : streams_) {
    if (stream->held.empty()) continue;
    // The floor of 0.04 s avoids dividing by zero for a single held unit: 5000 bytes then count as
    // 1000000 bits per second.
    const double seconds = std::max(stream->HeldSeconds(), 0.04);
    bits += static_cast<double>(stream->heldBytes) * 8.0 / seconds;
  }
  // Rate control lets a second run over its average; the margin keeps the
  // buffers from running dry.
  return static_cast<std::int64_t>(bits * 1.5) + 200000;
}

int McMuxCore::WriteHeader() {
  if (avformat_alloc_output_context2(&format_, nullptr, FormatName(container_), nullptr) < 0 || !format_)
    return Fail("the container is missing");
  route_ = std::make_unique<FfmpegLogRoute>(format_, callbacks_);
  format_->pb = output_ ? output_->Context() : nullptr;
  if (!format_->pb) return Fail("no output");
  // An MP4 sample goes to the writer as it is, not through the context's
  // buffer first; a transport stream's small packets gather there.
  if (container_ == Container::Mp4) format_->pb->direct = 1;
  // Whole buffers go to the writer, which writes them where they lie; a
  // flush after each packet would hand it pieces to gather.
  format_->flush_packets = 0;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  format_->opaque = this;
  // With faststart libavformat reads the file again to move its index to the front, and these
  // callbacks give it a reader on the same output.
  format_->io_open = &McMuxCore::OpenReader;
  format_->io_close2 = &McMuxCore::CloseReader;
  // libavformat counts this in microseconds.
  if (maxDelayMs_ > 0) format_->max_delay = maxDelayMs_ * 1000;
  for (const auto& stream : streams_) {
    if (stream->held.empty()) continue;
    AVStream* out = avformat_new_stream(format_, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, stream->parameters) < 0) return Fail("out of memory");
    // Only a proposal: avformat_write_header may choose another time base, which is why Write
    // rescales each packet.
    out->time_base = stream->timeBase;
    stream->out = out;
  }
  AVDictionary* options = nullptr;
  if (container_ == Container::Mp4 && fastStart_) av_dict_set(&options, "movflags", "+faststart", 0);
  if (container_ == Container::TransportStream) {
    if (constantRate_) av_dict_set_int(&options, "muxrate", ConstantRate(), 0);
    if (pmtPid_ > 0) av_dict_set_int(&options, "mpegts_pmt_start_pid", pmtPid_, 0);
    if (serviceId_ > 0) av_dict_set_int(&options, "mpegts_service_id", serviceId_, 0);
    if (firstPid_ > 0) av_dict_set_int(&options, "mpegts_start_pid", firstPid_, 0);
  }
  // Must be set before the first Write. With the earliest unit at 2700000 and shownFrom at
  // 27000000, the origin is 27000000, and that video unit gets 9000 - 90000 = -81000.
  if (container_ == Container::Mp4) originTicks_ = std::max(EarliestHeldTicks(), ShownFromTicks());
  const int written = avformat_write_header(format_, &options);
  av_dict_free(&options);
  headerWritten_ = true;
  if (written < 0) return Fail("the container header was refused");
  // Streams are emptied one after another; the interleaving queue behind Write sorts their packets
  // by decode time.
  for (const auto& stream : streams_) {
    while (!stream->held.empty()) {
      AvPacketPtr packet = std::move(stream->held.front());
      stream->held.pop_front();
      if (Write(*stream, std::move(packet)) != 0 && failed_) return 1;
    }
  }
  heldBytes_ = heldUnits_ = 0;
  return 0;
}

std::int64_t McMuxCore::EarliestHeldTicks() const {
  std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
  for (const auto& stream : streams_)
    for (const AvPacketPtr& packet : stream->held)
      earliest = std::min(earliest, av_rescale_q(packet->pts, stream->timeBase, kTicks));
  // With nothing held the maximum is still in place, and the answer is 0.
  return earliest == std::numeric_limits<std::int64_t>::max() ? 0 : std::max<std::int64_t>(earliest, 0);
}

std::int64_t McMuxCore::ShownFromTicks() const {
  std::int64_t shownFrom = 0;
  for (const auto& stream : streams_) shownFrom = std::max(shownFrom, stream->shownFrom);
  return shownFrom;
}

int McMuxCore::Write(Stream& stream, AvPacketPtr packet) {
  packet->stream_index = stream.out->index;
  if (originTicks_ > 0) {
    const std::int64_t origin = av_rescale_q(originTicks_, kTicks, stream.timeBase);
    packet->pts -= origin;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= origin;
  }
  av_packet_rescale_ts(packet.get(), stream.timeBase, stream.out->time_base);
  const int written = av_interleaved_write_frame(format_, packet.get());
  // Asked first, because a broken output ends the whole file, while an error with the output
  // intact costs only this unit.
  if (output_->Failed()) return Fail("a write was refused");
  if (written < 0) return Refuse("the container refused a unit");
  return 0;
}

int McMuxCore::Done(int abort) {
  const std::lock_guard guard(lock_);
  if (done_) return 1;
  // TakeUnit checks this and turns later units away; the drain below enters at Hold, which does
  // not.
  done_ = true;
  if (!output_) return Fail("no output");
  if (!failed_) {
    for (const auto& stream : streams_) {
      if (!stream->Video()) continue;
      while (AvPacketPtr ready = stream->order->Take(true))
        if (Hold(*stream, std::move(ready)) != 0 && failed_) break;
    }
  }
  const bool anyHeld = std::any_of(streams_.begin(), streams_.end(), [](const auto& s) { return !s->held.empty(); });
  // Short inputs may end before HeaderReady was satisfied, so the header is written with whatever
  // streams have units. With none held, no header or trailer is written.
  if (!failed_ && !headerWritten_ && anyHeld) WriteHeader();
  if (headerWritten_ && format_ && !failed_) {
    // The order matters: the trailer completes the tracks that EndShownStretch then changes, and
    // the flush pushes out the last bytes before the output is told it is done.
    if (av_write_trailer(format_) < 0 || output_->Failed())
      Fail("the file could not be finished");
    else if (container_ == Container::Mp4 && !EndShownStretch())
      Fail("the file's shown end could not be set");
    avio_flush(format_->pb);
    if (output_->Failed()) Fail("the file could not be finished");
  }
  BufferStream* output = output_->Stream();
  // Reached after a failure too, so the output still learns that no more will come.
  output->done(output, abort);
  return failed_ ? 1 : 0;
}

bool McMuxCore::EndShownStretch() {
  std::vector<std::optional<std::int64_t>> ends(format_->nb_streams);
  bool any = false;
  for (const auto& stream : streams_) {
    if (!stream->out || !stream->shownUntil) continue;
    // Made relative to the file's start: shownUntil 54000000 with an origin of 27000000 gives
    // 27000000, one second. Tracks without an end keep an empty entry.
    ends[static_cast<std::size_t>(stream->out->index)] = *stream->shownUntil - originTicks_;
    any = true;
  }
  if (!any) return true;
  AVIOContext* reader = output_->OpenReader();
  const bool ended = reader && EndShownTracks(reader, format_->pb, ends);
  McMuxOutput::CloseReader(reader);
  return ended && !output_->Failed();
}

int McMuxCore::OpenReader(AVFormatContext* context, AVIOContext** pb, const char*, int flags, AVDictionary**) {
  auto* core = static_cast<McMuxCore*>(context->opaque);
  // Only pure reading is allowed, since the file's one writer is format_->pb. The URL is ignored
  // because there is just one file to open.
  if (!(flags & AVIO_FLAG_READ) || (flags & AVIO_FLAG_WRITE)) return AVERROR(EPERM);
  *pb = core->output_->OpenReader();
  return *pb ? 0 : AVERROR(EIO);
}

int McMuxCore::CloseReader(AVFormatContext*, AVIOContext* pb) {
  McMuxOutput::CloseReader(pb);
  return 0;
}

}  // namespace platform::codecsdk
