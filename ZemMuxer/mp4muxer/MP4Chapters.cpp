/*
 * Collects chapter marks and turns them into a text track's tables, the mdat box with its samples,
 * and the chapter list. Enable must come first with a nonzero track id, since 0 means no chapters.
 * Add keeps the entries sorted by time; Build then completes the titles and lays out samples and
 * tables in that order.
 */
#include "ZemMuxer/mp4muxer/MP4Chapters.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace UMC {

namespace {

constexpr std::size_t kMaxTitle = 1023;
constexpr std::size_t kMaxListTitle = 255;
constexpr std::uint64_t kSampleOverhead = 14;  // the 16-bit length and the encd box

// At most limit bytes of UTF-8 text, never ending inside a character.
std::string CutAtCharacter(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The text is longer than limit here, so text[end] exists. With limit 255 and a three-byte
  // character at bytes 254 to 256, the cut moves back to 254 and drops the whole character.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Fractions are cut off: 1.9996 s gives 1999. Negative values and NaN give 0.
std::uint64_t Milliseconds(double seconds) { return seconds > 0 ? static_cast<std::uint64_t>(seconds * 1000) : 0; }

}  // namespace

void MP4Chapters::Enable(std::uint32_t trackId, bool chapterList) {
  trackId_ = trackId;
  chapterList_ = chapterList;
  entries_.clear();
}

void MP4Chapters::Add(double seconds, std::wstring_view title) {
  if (trackId_ == 0 || !std::isfinite(seconds) || seconds < 0) return;
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), seconds,
                                   [](const Entry& entry, double time) { return entry.seconds < time; });
  // For two marks at exactly the same time, the first title stays.
  if (at != entries_.end() && at->seconds == seconds) return;
  entries_.insert(at, Entry{seconds, CutAtCharacter(platform::WideToUtf8(title), kMaxTitle), false});
}

void MP4Chapters::Prepare() {
  // Text samples follow one another by duration alone, so without an entry at 0 a first chapter at
  // 5 s would show from the start.
  if (!entries_.empty() && entries_.front().seconds != 0) entries_.insert(entries_.begin(), Entry{0, "", false});
  int number = 1;
  for (Entry& entry : entries_) {
    // Numbers count positions, titled chapters included: an untitled third entry becomes "Chapter
    // 3". Generated titles are renumbered on a later call, as entries may have been added in
    // between.
    if (entry.title.empty() || entry.generated) {
      entry.title = platform::WideToUtf8(platform::FormatWide(L"Chapter %d", number));
      entry.generated = true;
    }
    ++number;
  }
}

std::uint64_t MP4Chapters::SampleDataSize() const {
  // Starts with the 8-byte mdat header. Titles count as they stand, so Prepare must have run for
  // the size to match what Build writes.
  std::uint64_t size = 8;
  for (const Entry& entry : entries_) size += entry.title.size() + kSampleOverhead;
  return size;
}

bool MP4Chapters::Build(double movieSeconds, std::uint64_t base, MP4TrackBoxes& track,
                        std::vector<std::uint8_t>& sampleData, std::vector<MP4ChapterListEntry>& list) {
  if (trackId_ == 0) return false;
  if (entries_.empty()) {
    trackId_ = 0;
    return false;
  }
  Prepare();
  track = MP4TrackBoxes{};
  track.kind = MP4TrackKind::Chapter;
  track.trackId = trackId_;
  track.entry.kind = MP4SampleEntryKind::Text;
  track.mediaTimeScale = 1000;
  const std::uint64_t movieMs = Milliseconds(movieSeconds);
  track.trackDuration = track.mediaDuration = static_cast<std::uint32_t>(movieMs);

  const std::uint64_t total = SampleDataSize();
  sampleData.clear();
  sampleData.reserve(total);
  for (const std::uint32_t value : {static_cast<std::uint32_t>(total), 0x6D646174u}) {  // size, "mdat"
    for (int shift = 24; shift >= 0; shift -= 8) sampleData.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  list.clear();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    const std::uint64_t end = i + 1 < entries_.size() ? Milliseconds(entries_[i + 1].seconds) : movieMs;
    const std::uint64_t start = Milliseconds(entry.seconds);
    // The last chapter runs to the movie's end: from 50000 ms in a 60000 ms movie it lasts 10000.
    // Starting at or past the end gives 0, where the unsigned subtraction would wrap.
    const std::uint64_t duration = i + 1 < entries_.size()
                                       ? static_cast<std::uint64_t>((entries_[i + 1].seconds - entry.seconds) * 1000)
                                       : (end > start ? end - start : 0);
    track.timeToSample.push_back({1, static_cast<std::uint32_t>(duration)});
    track.sampleSizes.push_back(static_cast<std::uint32_t>(entry.title.size() + kSampleOverhead));
    // Taken before the sample's bytes are added; base is where the mdat box begins, so the first
    // sample lies at base + 8.
    track.chunkOffsets.push_back(base + sampleData.size());
    const auto length = static_cast<std::uint32_t>(entry.title.size());
    // Two bytes suffice, as titles are cut to 1023 bytes (03 FF).
    sampleData.push_back(static_cast<std::uint8_t>(length >> 8));
    sampleData.push_back(static_cast<std::uint8_t>(length));
    sampleData.insert(sampleData.end(), entry.title.begin(), entry.title.end());
    // These 12 bytes and the 2-byte length are what kSampleOverhead counts; changing one without
    // the other breaks the mdat size and sampleSizes.
    sampleData.insert(sampleData.end(), {0, 0, 0, 12, 'e', 'n', 'c', 'd', 0, 0, 1, 0});
    list.push_back({start, CutAtCharacter(entry.title, kMaxListTitle)});
  }
  return true;
}

}  // namespace UMC
