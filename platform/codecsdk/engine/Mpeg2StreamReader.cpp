#include "platform/codecsdk/engine/Mpeg2StreamReader.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/codecsdk/engine/ImportPacketTable.h"
#include "platform/codecsdk/engine/Mpeg2StreamTable.h"
#include "platform/codecsdk/engine/UnreferencedPictures.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};
constexpr int kHdmvHeaderBytes = 4;
// A search by time stamp starts 1, 4, 16, 64 and 256 seconds before the
// target (a seek to the target itself may land after its key picture),
// then at the start of the file.
constexpr int kTimeSearchSteps = 5;
constexpr int kStartCodeSlack = 1;
// How far before the packet a seek by the index finds a parser begins to
// read, in bytes and in packets of its stream, so that it has found its way
// when the packet comes.
constexpr std::int64_t kRunUpBytes = 16 << 10;
constexpr int kRunUpPackets = 3;
// How far a leader reads its own packets ahead for its follower, and how
// many packets a follower keeps waiting, before the follower reads on its
// own: a stream that pauses must not make the other one's packets pile up.
constexpr std::size_t kMaxAheadBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxOffered = 4096;
constexpr int kReadTooFarAhead = 1;
// How many packets a reference picture without a time looks ahead for the
// next reference picture.
constexpr std::size_t kMaxLookahead = 64;

void FreePacket(AVPacket* packet) { av_packet_free(&packet); }

}  // namespace

Mpeg2StreamReader::Mpeg2StreamReader(Source source, std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                     AVPacket* packet)
    : source_(std::move(source)), index_(std::move(index)), hdmvHeader_(hdmvHeader), packet_(packet) {}

Mpeg2StreamReader::~Mpeg2StreamReader() {
  Unlink();
  ClearOffered();
  ClearAhead();
  ClearLookahead();
  av_packet_free(&packet_);
}

HRESULT Mpeg2StreamReader::OpenInput(const Source& source, int alsoKeep, std::unique_ptr<ExternalIoInput>& input,
                                     int* stream, int* also) {
  HRESULT hr =
      ExternalIoInput::Open(source.io, source.path.c_str(), kMpeg2Formats, source.interrupt, source.readFailure, input);
  if (FAILED(hr)) return hr;
  AVFormatContext* format = input->Format();
  // The streams must be numbered as the demuxer's open numbered them.
  if (avformat_find_stream_info(format, nullptr) < 0) return E_FAIL;
  *stream = -1;
  *also = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const bool kept = format->streams[i]->id == source.keep && *stream < 0;
    const bool alsoKept = alsoKeep >= 0 && format->streams[i]->id == alsoKeep && *also < 0;
    if (kept) *stream = static_cast<int>(i);
    if (alsoKept) *also = static_cast<int>(i);
    format->streams[i]->discard = kept || alsoKept ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
  if (*stream < 0) return E_INVALIDARG;
  // From the first packet, as finding the stream information read ahead.
  return av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0 ? E_FAIL : S_OK;
}

HRESULT Mpeg2StreamReader::Open(const ExternalIo& io, const wchar_t* path, int keep,
                                std::shared_ptr<const ImportPacketTable> index, bool hdmvHeader,
                                AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                std::unique_ptr<Mpeg2StreamReader>& out) {
  return GuardResult([&] {
    Source source{io, path, keep, interrupt, readFailure};
    std::unique_ptr<ExternalIoInput> input;
    int stream = -1;
    int unused = -1;
    const HRESULT hr = OpenInput(source, -1, input, &stream, &unused);
    if (FAILED(hr)) return hr;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return E_OUTOFMEMORY;
    std::unique_ptr<Mpeg2StreamReader> parser(
        new (std::nothrow) Mpeg2StreamReader(std::move(source), std::move(index), hdmvHeader, packet));
    if (!parser) {
      av_packet_free(&packet);
      return E_OUTOFMEMORY;
    }
    parser->input_ = std::move(input);
    parser->stream_ = stream;
    out = std::move(parser);
    return S_OK;
  });
}

void Mpeg2StreamReader::Sleep() {
  av_packet_unref(packet_);
  pending_ = false;
  current_ = -1;
  lost_ = false;
  LeaveFollowing();
  ownStale_ = false;
  ClearAhead();
  ClearLookahead();
  if (follower_) follower_->LeaveFollowing();
  input_.reset();
}

void* Mpeg2StreamReader::ReadHandle() const {
  if (following_ && leader_) return leader_->ReadHandle();
  return input_ ? input_->ReadHandle() : nullptr;
}

HRESULT Mpeg2StreamReader::EnsureInput() {
  if (input_) return S_OK;
  return GuardResult([&] {
    std::unique_ptr<ExternalIoInput> input;
    int stream = -1;
    int also = -1;
    const HRESULT hr = OpenInput(source_, follower_ ? follower_->source_.keep : -1, input, &stream, &also);
    if (FAILED(hr)) return hr;
    input_ = std::move(input);
    stream_ = stream;
    followerStream_ = also;
    return S_OK;
  });
}

HRESULT Mpeg2StreamReader::Follow(Mpeg2StreamReader& leader) {
  if (&leader == this || !index_ || !leader.index_ || leader_ || follower_ || leader.leader_ || leader.follower_ ||
      &source_.io != &leader.source_.io || source_.path != leader.source_.path) {
    return E_INVALIDARG;
  }
  const HRESULT opened = leader.EnsureInput();
  if (FAILED(opened)) return opened;
  AVFormatContext* format = leader.input_->Format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (format->streams[i]->id != source_.keep) continue;
    format->streams[i]->discard = AVDISCARD_DEFAULT;
    leader.followerStream_ = static_cast<int>(i);
    leader.follower_ = this;
    leader_ = &leader;
    return S_OK;
  }
  return E_INVALIDARG;
}

void Mpeg2StreamReader::Unlink() {
  if (leader_) {
    leader_->follower_ = nullptr;
    leader_->followerStream_ = -1;
    leader_ = nullptr;
  }
  if (follower_) {
    follower_->LeaveFollowing();
    follower_->leader_ = nullptr;
    follower_ = nullptr;
  }
}

void Mpeg2StreamReader::ClearOffered() {
  for (auto& offered : offered_) FreePacket(offered.second);
  offered_.clear();
}

void Mpeg2StreamReader::ClearAhead() {
  for (AVPacket* packet : ahead_) FreePacket(packet);
  ahead_.clear();
  aheadBytes_ = 0;
}

void Mpeg2StreamReader::ClearLookahead() {
  for (AVPacket* packet : lookahead_) FreePacket(packet);
  lookahead_.clear();
  referenceShown_ = AV_NOPTS_VALUE;
}

void Mpeg2StreamReader::LeaveFollowing() {
  following_ = false;
  ClearOffered();
}

void Mpeg2StreamReader::Offer(AVPacket* packet) {
  const std::int32_t entry = index_->Matches(lastOffered_ + 1, *packet) ? lastOffered_ + 1 : index_->Identify(*packet);
  lastOffered_ = entry;
  if (!following_) {
    // Packets this parser has read itself already.
    if (entry < 0 || entry <= current_) {
      FreePacket(packet);
      return;
    }
    if (offered_.size() >= kMaxOffered) {
      FreePacket(offered_.front().second);
      offered_.pop_front();
    }
  }
  offered_.emplace_back(entry, packet);
  if (!following_) {
    TryJoin();
  } else if (offered_.size() > kMaxOffered) {
    LeaveFollowing();
  }
}

void Mpeg2StreamReader::TryJoin() {
  while (!offered_.empty() && offered_.front().first <= current_) {
    FreePacket(offered_.front().second);
    offered_.pop_front();
  }
  if (offered_.empty() || lost_ || offered_.front().first != current_ + 1) return;
  following_ = true;
  ownStale_ = true;
}

int Mpeg2StreamReader::ReadLeading() {
  if (!ahead_.empty()) {
    AVPacket* next = ahead_.front();
    ahead_.pop_front();
    aheadBytes_ -= static_cast<std::size_t>(next->size);
    av_packet_unref(packet_);
    av_packet_move_ref(packet_, next);
    FreePacket(next);
    return 0;
  }
  AVFormatContext* format = input_->Format();
  for (;;) {
    av_packet_unref(packet_);
    const int result = av_read_frame(format, packet_);
    if (result < 0 || packet_->stream_index == stream_) return result;
    if (packet_->stream_index != followerStream_) continue;
    AVPacket* handed = av_packet_alloc();
    if (!handed) return AVERROR(ENOMEM);
    av_packet_move_ref(handed, packet_);
    follower_->Offer(handed);
  }
}

int Mpeg2StreamReader::ReadAheadForFollower() {
  if (!input_) return kReadTooFarAhead;
  AVFormatContext* format = input_->Format();
  for (;;) {
    if (aheadBytes_ > kMaxAheadBytes) return kReadTooFarAhead;
    AVPacket* packet = av_packet_alloc();
    if (!packet) return AVERROR(ENOMEM);
    const int result = av_read_frame(format, packet);
    if (result < 0 || (packet->stream_index != stream_ && packet->stream_index != followerStream_)) {
      FreePacket(packet);
      if (result < 0) return result;
      continue;
    }
    if (packet->stream_index == followerStream_) {
      follower_->Offer(packet);
      return 0;
    }
    aheadBytes_ += static_cast<std::size_t>(packet->size);
    ahead_.push_back(packet);
  }
}

int Mpeg2StreamReader::ResumeOwnInput(std::int32_t entry) {
  AVFormatContext* format = input_->Format();
  const AVRational timeBase = format->streams[stream_]->time_base;
  // Past the last entry: to the last one, so the next read comes after it.
  const std::int32_t target = std::min(entry, index_->Count() - 1);
  if (target < 0) return AVERROR(EIO);
  if (!ReadFromPosition(target) && !ReadToPacket(format, stream_, timeBase, *index_, target, false, packet_)) {
    return AVERROR(EIO);
  }
  if (target == entry) return 0;
  current_ = target;
  return ReadStreamPacket(format, stream_, packet_);
}

int Mpeg2StreamReader::NextPacket(std::int32_t& entry) {
  entry = -1;
  if (following_ && offered_.empty()) {
    const int read = leader_->ReadAheadForFollower();
    if (read == kReadTooFarAhead) {
      LeaveFollowing();
    } else if (read < 0) {
      return read;
    }
  }
  if (following_) {
    if (!offered_.empty() && offered_.front().first == current_ + 1) {
      auto [number, packet] = offered_.front();
      offered_.pop_front();
      av_packet_unref(packet_);
      av_packet_move_ref(packet_, packet);
      FreePacket(packet);
      entry = number;
      return 0;
    }
    LeaveFollowing();
  }
  if (ownStale_) {
    ownStale_ = false;
    const std::int32_t next = current_ + 1;
    const int resumed = ResumeOwnInput(next);
    if (resumed == 0 && next < index_->Count()) entry = next;
    return resumed;
  }
  if (follower_) return ReadLeading();
  if (!lookahead_.empty()) {
    AVPacket* next = lookahead_.front();
    lookahead_.pop_front();
    av_packet_unref(packet_);
    av_packet_move_ref(packet_, next);
    FreePacket(next);
    return 0;
  }
  return ReadStreamPacket(input_->Format(), stream_, packet_);
}

std::int64_t Mpeg2StreamReader::Ticks(std::int64_t time) const {
  return time == AV_NOPTS_VALUE ? -1 : av_rescale_q(time, input_->Format()->streams[stream_]->time_base, kTicks27MHz);
}

std::int64_t Mpeg2StreamReader::Native(std::int64_t ticks) const {
  return av_rescale_q(ticks, kTicks27MHz, input_->Format()->streams[stream_]->time_base);
}

HRESULT Mpeg2StreamReader::ReadSample(Mpeg2Sample& sample) {
  const HRESULT opened = EnsureInput();
  if (FAILED(opened)) return opened;
  if (!pending_) {
    std::int32_t entry = -1;
    const int read = NextPacket(entry);
    if (read == AVERROR_EOF) return S_FALSE;
    if (read == AVERROR_EXIT) return E_ABORT;
    if (read < 0) return E_FAIL;
    if (index_) {
      if (entry < 0) entry = index_->Matches(current_ + 1, *packet_) ? current_ + 1 : index_->Identify(*packet_);
      current_ = entry;
      lost_ = entry < 0;
      if (!following_ && !offered_.empty()) TryJoin();
    }
  }
  pending_ = false;
  std::int64_t time = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
  // The index knows the times the stream leaves out.
  if (index_ && current_ >= 0) time = index_->Packets()[static_cast<std::size_t>(current_)].pts;
  if (!index_) time = PresentationTimeWithoutIndex();
  const int skip = hdmvHeader_ ? kHdmvHeaderBytes : 0;
  if (packet_->size < skip) return E_FAIL;
  sample = {packet_->data + skip, static_cast<std::uint32_t>(packet_->size - skip), Ticks(time),
            (packet_->flags & AV_PKT_FLAG_KEY) != 0, packet_->pos};
  return S_OK;
}

std::int64_t Mpeg2StreamReader::PresentationTimeWithoutIndex() {
  const std::int64_t pts = packet_->pts;
  const std::int64_t dts = packet_->dts;
  const AVCodecID codec = input_->Format()->streams[stream_]->codecpar->codec_id;
  if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO) return pts != AV_NOPTS_VALUE ? pts : dts;
  const bool bidirectional =
      IsBidirectionalMpegPicture({packet_->data, static_cast<std::size_t>(std::max(packet_->size, 0))});
  std::int64_t& lead = shownAfterDecoding_[bidirectional ? 1 : 0];
  std::int64_t shown = pts;
  if (pts != AV_NOPTS_VALUE) {
    if (dts != AV_NOPTS_VALUE) lead = pts - dts;
  } else if (dts != AV_NOPTS_VALUE) {
    shown = bidirectional || lead <= 0 ? AV_NOPTS_VALUE : ReferenceShownTime(dts);
    if (shown == AV_NOPTS_VALUE) shown = dts + lead;
  }
  if (!bidirectional) referenceShown_ = shown;
  return shown;
}

std::int64_t Mpeg2StreamReader::ReferenceShownTime(std::int64_t dts) {
  const AVStream& stream = *input_->Format()->streams[stream_];
  std::int64_t shownBefore = referenceShown_;
  for (std::size_t i = 0;; ++i) {
    if (i == lookahead_.size()) {
      if (i == kMaxLookahead) return AV_NOPTS_VALUE;
      AVPacket* packet = av_packet_alloc();
      if (!packet) return AV_NOPTS_VALUE;
      const int read = ReadStreamPacket(input_->Format(), stream_, packet);
      if (read < 0) {
        FreePacket(packet);
        if (read != AVERROR_EOF) return AV_NOPTS_VALUE;
        break;
      }
      lookahead_.push_back(packet);
    }
    const AVPacket& later = *lookahead_[i];
    if (later.dts != AV_NOPTS_VALUE && later.dts > dts &&
        !IsBidirectionalMpegPicture({later.data, static_cast<std::size_t>(std::max(later.size, 0))})) {
      return later.dts;
    }
    const std::int64_t laterShown = later.pts != AV_NOPTS_VALUE ? later.pts : later.dts;
    if (laterShown != AV_NOPTS_VALUE)
      shownBefore = shownBefore == AV_NOPTS_VALUE ? laterShown : std::max(shownBefore, laterShown);
  }
  // The last reference picture of the stream.
  AVRational rate = stream.avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = stream.r_frame_rate;
  if (shownBefore == AV_NOPTS_VALUE || rate.num <= 0 || rate.den <= 0) return AV_NOPTS_VALUE;
  return shownBefore + av_rescale_q(1, av_inv_q(rate), stream.time_base);
}

HRESULT Mpeg2StreamReader::Seek(std::int64_t target, bool video, std::int64_t* reference) {
  if (!reference) return E_POINTER;
  const HRESULT opened = EnsureInput();
  if (FAILED(opened)) return opened;
  pending_ = false;
  current_ = -1;
  lost_ = false;
  // The own input is moved; what was read ahead belongs to the old place.
  LeaveFollowing();
  ownStale_ = false;
  ClearAhead();
  ClearLookahead();
  if (follower_) follower_->LeaveFollowing();
  return index_ ? SeekByIndex(target, video, reference) : SeekByTime(target, video, reference);
}

HRESULT Mpeg2StreamReader::KeyTime(std::int64_t target, std::int64_t* reference) const {
  if (!reference) return E_POINTER;
  if (!index_ || !input_) return S_FALSE;
  const std::int32_t found = IndexEntryFor(target, true);
  if (found < 0) return E_FAIL;
  *reference = Ticks(index_->Packets()[static_cast<std::size_t>(found)].pts);
  return S_OK;
}

const std::vector<std::int64_t>& Mpeg2StreamReader::ShownTimes() const {
  if (!shownTimes_.empty()) return shownTimes_;
  for (const ImportPacketMark& mark : index_->Packets())
    if (mark.pts != AV_NOPTS_VALUE) shownTimes_.push_back(Ticks(mark.pts));
  std::sort(shownTimes_.begin(), shownTimes_.end());
  return shownTimes_;
}

HRESULT Mpeg2StreamReader::ShownTime(std::int64_t target, std::int64_t* shown) const {
  if (!shown) return E_POINTER;
  if (!index_ || !input_) return S_FALSE;
  const std::vector<std::int64_t>& times = ShownTimes();
  if (times.empty()) return E_FAIL;
  const auto after = std::upper_bound(times.begin(), times.end(), target);
  *shown = after == times.begin() ? times.front() : *(after - 1);
  return S_OK;
}

HRESULT Mpeg2StreamReader::CountShown(std::int64_t from, std::int64_t to, std::int64_t* count) const {
  if (!count) return E_POINTER;
  if (!index_ || !input_) return S_FALSE;
  const std::vector<std::int64_t>& times = ShownTimes();
  *count = std::max<std::int64_t>(
      std::lower_bound(times.begin(), times.end(), to) - std::lower_bound(times.begin(), times.end(), from), 0);
  return S_OK;
}

std::int32_t Mpeg2StreamReader::IndexEntryFor(std::int64_t target, bool video) const {
  const std::int64_t aim = Native(target);
  const std::vector<ImportPacketMark>& packets = index_->Packets();
  // A picture shown before its key picture (an open group's leading
  // picture) needs the key picture before that one.
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < index_->Count(); ++i) {
    const ImportPacketMark& mark = packets[static_cast<std::size_t>(i)];
    if (video && !mark.key) continue;
    if (mark.pts <= aim) {
      found = i;
    } else if (found < 0 && video) {
      // The target lies before the first key picture: decoding can only
      // start there.
      return i;
    }
  }
  return found;
}

bool Mpeg2StreamReader::ReadFromPosition(std::int32_t entry) {
  const std::vector<ImportPacketMark>& packets = index_->Packets();
  const auto positionOf = [&](std::int32_t i) { return packets[static_cast<std::size_t>(i)].position; };
  // A packet without a position begins inside the container packet of one
  // before it: the last one with a position.
  std::int32_t anchor = entry;
  while (anchor >= 0 && positionOf(anchor) < 0) --anchor;
  if (anchor < 0) return false;
  const std::int64_t position = positionOf(anchor);
  // That container packet may begin with the tail of the packet before,
  // which a parser starting there takes for a packet of its own, giving the
  // next ones other sizes (a start code its leading zero byte, an audio
  // frame its place until it finds its way again): reading starts where a
  // packet with a position some way before it begins.
  std::int64_t from = position;
  int passed = 0;
  for (std::int32_t i = anchor - 1; i >= 0 && (passed < kRunUpPackets || from > position - kRunUpBytes); --i) {
    if (positionOf(i) < 0 || positionOf(i) >= from) continue;
    from = positionOf(i);
    ++passed;
  }
  AVFormatContext* format = input_->Format();
  if (av_seek_frame(format, -1, from, AVSEEK_FLAG_BYTE) < 0) return false;
  // Once one packet is known the ones after it follow in order; a packet
  // from a later position means the entry was missed.
  std::int32_t next = -1;
  while (ReadStreamPacket(format, stream_, packet_) == 0 && packet_->pos <= position) {
    const std::int32_t read = index_->Matches(next, *packet_) ? next : index_->Identify(*packet_);
    if (read >= entry) return read == entry;
    next = read < 0 ? -1 : read + 1;
  }
  return false;
}

HRESULT Mpeg2StreamReader::SeekByIndex(std::int64_t target, bool video, std::int64_t* reference) {
  const std::int32_t found = IndexEntryFor(target, video);
  if (found < 0) return E_FAIL;
  // Straight to the packet's bytes, as the index knows them; a search by
  // time stamp when the file disagrees.
  if (!ReadFromPosition(found) &&
      !ReadToPacket(input_->Format(), stream_, input_->Format()->streams[stream_]->time_base, *index_, found, false,
                    packet_)) {
    return E_FAIL;
  }
  current_ = found;
  pending_ = true;
  *reference = Ticks(index_->Packets()[static_cast<std::size_t>(found)].pts);
  return S_OK;
}

HRESULT Mpeg2StreamReader::SeekByTime(std::int64_t target, bool video, std::int64_t* reference) {
  AVFormatContext* format = input_->Format();
  const std::int64_t aim = Native(target);
  const std::int64_t second = av_rescale_q(1, {1, 1}, format->streams[stream_]->time_base);
  // Further back each time no packet to start from was found.
  for (int step = 0; step <= kTimeSearchSteps; ++step) {
    const bool fromStart = step == kTimeSearchSteps;
    const std::int64_t from = aim - (second << (2 * step));
    if (fromStart || av_seek_frame(format, stream_, from, AVSEEK_FLAG_BACKWARD) < 0) {
      if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) return E_FAIL;
    }
    // The last packet decoding can start from that is shown at or before
    // the target. None decoded after the target is shown before it.
    bool found = false;
    std::int64_t position = -1;
    // Where the packet before the one found begins, and where the search
    // began reading.
    std::int64_t resumeFrom = -1;
    std::int64_t firstPosition = -1;
    std::int64_t lastPosition = -1;
    std::int64_t time = AV_NOPTS_VALUE;
    int size = 0;
    int read = 0;
    while ((read = ReadStreamPacket(format, stream_, packet_)) == 0) {
      const std::int64_t decoded = packet_->dts != AV_NOPTS_VALUE ? packet_->dts : packet_->pts;
      if (decoded != AV_NOPTS_VALUE && decoded > aim) break;
      const std::int64_t before = lastPosition;
      if (packet_->pos >= 0) lastPosition = packet_->pos;
      if (firstPosition < 0) firstPosition = lastPosition;
      if ((video && !(packet_->flags & AV_PKT_FLAG_KEY)) || packet_->pts == AV_NOPTS_VALUE || packet_->pts > aim ||
          packet_->pos < 0) {
        continue;
      }
      found = true;
      position = packet_->pos;
      resumeFrom = before >= 0 && before < position ? before : position;
      time = packet_->pts;
      size = packet_->size;
    }
    if (read == AVERROR_EXIT) return E_ABORT;
    if (!found) {
      if (fromStart) return E_FAIL;
      continue;
    }
    // Back to that packet, from where the one before it begins: the pack
    // the packet begins in may end the one before, and a parser starting
    // there takes that tail for a packet of its own, stamped with this
    // one's time, and cuts the packets after it elsewhere. An audio parser
    // may need more than one frame to find its way again; reading from
    // where the search began gives the packets it gave.
    if (!ReadBackTo(resumeFrom, position, time, size) &&
        (firstPosition == resumeFrom || !ReadBackTo(firstPosition, position, time, size))) {
      return E_FAIL;
    }
    pending_ = true;
    *reference = Ticks(time);
    return S_OK;
  }
  return E_FAIL;
}

bool Mpeg2StreamReader::ReadBackTo(std::int64_t from, std::int64_t position, std::int64_t time, int size) {
  AVFormatContext* format = input_->Format();
  if (from < 0 || av_seek_frame(format, -1, from, AVSEEK_FLAG_BYTE) < 0) return false;
  // The parser may give a start code's leading zero byte to either
  // picture, so sizes may differ by it.
  while (ReadStreamPacket(format, stream_, packet_) == 0 && packet_->pos <= position) {
    if (packet_->pts == time && std::abs(packet_->size - size) <= kStartCodeSlack) return true;
  }
  return false;
}

}  // namespace platform::codecsdk
