// The file layouts of the MP4 multiplexer: how the file starts, how media
// data boxes are closed, and how each layout is finished with its movie box.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "ZemMuxer/mp4/AvcConfiguration.h"
#include "ZemMuxer/mp4muxer/MP4MuxerEx.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"

namespace UMC {

namespace {

// Copies go in blocks of 1 MiB, and the status callback runs once after each.
constexpr std::uint64_t kCopyBlock = 1 << 20;
// A 32-bit size and the type; the large form adds a 64-bit size behind them.
constexpr std::uint64_t kSmallHeader = 8;
constexpr std::uint64_t kLargeHeader = 16;
constexpr std::uint64_t kLargest32 = 0xFFFFFFFF;
// Seconds from 1904-01-01 to 1970-01-01.
constexpr std::uint64_t kMacEpochOffset = 2082844800;

// Gives the lowest bytes of value, highest first, and cuts off what lies above them:
// BigEndian(1008, 4) is 00 00 03 F0.
std::vector<std::uint8_t> BigEndian(std::uint64_t value, int bytes) {
  std::vector<std::uint8_t> out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  return out;
}

std::vector<std::uint8_t> Text(const char* text) { return std::vector<std::uint8_t>(text, text + std::strlen(text)); }

// PutData reports through count how much it took; a short write counts as a failure.
Status Put(DataWriter& writer, const std::vector<std::uint8_t>& bytes) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  std::int64_t count = size;
  return writer.PutData(bytes.data(), count) == UMC_OK && count == size ? UMC_OK : UMC_ERR_FAILED;
}

// The writer takes the position in two 32-bit halves: 5 GiB goes in as low 0x40000000 and high 1.
// Position joins them again.
Status Seek(DataWriter& writer, std::uint64_t position) {
  const auto low = static_cast<std::uint32_t>(position);
  const auto high = static_cast<std::uint32_t>(position >> 32);
  return writer.SetPosition(low, &high, SeekOrigin::Begin);
}

std::uint64_t Position(DataWriter& writer) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  writer.GetPosition(&low, &high);
  return (std::uint64_t{high} << 32) | low;
}

// Keeps the first failure of a series of steps.
void Keep(Status& first, Status status) {
  if (first == UMC_OK) first = status;
}

std::uint32_t CreationTime() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds) + kMacEpochOffset);
}

// The folder and the name of a path.
std::wstring FolderOf(const std::wstring& path) {
  // "a.mp4" gives ".", "/a.mp4" gives "/" and "/v/a.mp4" gives "/v".
  const std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? L"." : slash == 0 ? L"/" : path.substr(0, slash);
}
std::wstring NameOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Appends media bytes where the layout keeps them: the output, the one temporary file or, once
// fragmented, the temporary file of track index. endPosition is the position behind the bytes in
// that same file, so with a temporary file it is not a position in the output. payload_ is not
// counted here.
Status MP4MuxerEx::PutBytes(std::int32_t index, const std::uint8_t* bytes, std::size_t size,
                            std::uint64_t& endPosition) {
  if (layout_ == Layout::TemporaryFile) {
    File& file = fragmented_ ? *fragmentFiles_[static_cast<std::size_t>(index)] : *temporary_;
    if (file.Write(bytes, 1, size) != size) return UMC_ERR_FAILED;
    endPosition = file.Tell();
    return UMC_OK;
  }
  DataWriter& writer = *params_->dataWriter;
  std::int64_t count = static_cast<std::int64_t>(size);
  const Status status = writer.PutData(bytes, count);
  if (status != UMC_OK || count != static_cast<std::int64_t>(size)) return status != UMC_OK ? status : UMC_ERR_FAILED;
  endPosition = Position(writer);
  return UMC_OK;
}

// The header of a media-data box whose size is filled in at the end. In the
// layouts that never split their media data, an 8-byte free box goes ahead
// of it, so that the two can become one 64-bit header once the data passes
// 4 GiB.
Status MP4MuxerEx::WriteMediaDataHeader(DataWriter* writer, File* file) {
  std::vector<std::uint8_t> header;
  // MovieAtEnd can go on to a further box through CloseMediaDataBox, and a large header has its
  // own 64-bit field, so neither takes a free box. FillMediaDataSize needs this flag to know what
  // stands at headerPosition_.
  freeBoxAhead_ = layout_ != Layout::MovieAtEnd && !largeHeaders_;
  if (freeBoxAhead_) header = {0, 0, 0, 8, 'f', 'r', 'e', 'e'};
  // The x bytes keep the place of the size fields.
  const std::vector<std::uint8_t> placeholder = Text(largeHeaders_ ? "xxxxmdatxxxxxxxx" : "xxxxmdat");
  header.insert(header.end(), placeholder.begin(), placeholder.end());
  if (file != nullptr) return file->Write(header.data(), 1, header.size()) == header.size() ? UMC_OK : UMC_ERR_FAILED;
  return Put(*writer, header);
}

// Chooses the layout and writes the first media-data header. Room is reserved only when the movie
// goes first, the reserve flag is set and a frame count is expected; any other movie-first file
// collects its media data in a temporary file.
Status MP4MuxerEx::StartLayout() {
  const MP4MuxerExParams& params = Params();
  largeHeaders_ = (params.extraFlags & kMp4LargeMediaHeaders) != 0;
  payload_ = 0;
  const bool movieFirst = (params.flags & kMp4MovieFirst) != 0;
  DataWriter& writer = *params.dataWriter;
  if (movieFirst && (params.extraFlags & kMp4ReservedSpace) != 0 && params.expectedFrameCount != 0) {
    layout_ = Layout::ReservedSpace;
    // For 1000 expected frames and no extra reserve this is 72000 + 2048 = 74048 bytes; with
    // chapters on and 10 already added, 1120 more. Chapters added later are not counted. If the
    // room proves too small, FinishReservedSpace turns to Rewrite.
    std::int64_t reserve = std::int64_t{params.extraReserve} + 72 * std::int64_t{params.expectedFrameCount} + 2048;
    if (chapters_.TrackId() != 0) reserve += 80 * static_cast<std::int64_t>(chapters_.Count()) + 320;
    // The sum is signed, so a result below zero becomes no room instead of a huge unsigned size.
    reserved_ = static_cast<std::uint64_t>(std::max<std::int64_t>(reserve, 0));
    // The room is skipped here, not written; it gets its content when the file is finished.
    if (Write_ftyp(writer) != UMC_OK || Seek(writer, kFileTypeBoxSize + reserved_) != UMC_OK) return UMC_ERR_FAILED;
    headerPosition_ = kFileTypeBoxSize + reserved_;
    return WriteMediaDataHeader(&writer, nullptr);
  }
  if (movieFirst) {
    layout_ = Layout::TemporaryFile;
    // The movie box with the tables as they stand now gives the starting size that FragmentDue
    // compares with its threshold.
    BuildMovie(0);
    headerEstimate_ = ComputeMovieSize(movie_);
    temporary_ = File::OpenTemporary(params.outputPath.empty() ? std::wstring() : FolderOf(params.outputPath));
    if (!temporary_) return UMC_ERR_FAILED;
    // In this layout headerPosition_ counts within the temporary file, not in the output.
    headerPosition_ = 0;
    return WriteMediaDataHeader(nullptr, temporary_.get());
  }
  layout_ = Layout::MovieAtEnd;
  if (Write_ftyp(writer) != UMC_OK) return UMC_ERR_FAILED;
  headerPosition_ = Position(writer);
  return WriteMediaDataHeader(&writer, nullptr);
}

// Ends the current box and opens the next one right behind it. This fits the plain 8-byte header
// without a free box ahead: for a header at 40 and 1000 payload bytes, 1008 is written at 40 and
// the next header goes to 1048.
Status MP4MuxerEx::CloseMediaDataBox() {
  DataWriter& writer = *params_->dataWriter;
  const std::uint64_t position = Position(writer);
  // The writer has to return to the end of the data, or the next header would overwrite the bytes
  // behind the size field.
  if (Seek(writer, headerPosition_) != UMC_OK || Put(writer, BigEndian(payload_ + kSmallHeader, 4)) != UMC_OK ||
      Seek(writer, position) != UMC_OK) {
    return UMC_ERR_FAILED;
  }
  headerPosition_ += payload_ + kSmallHeader;
  payload_ = 0;
  return WriteMediaDataHeader(&writer, nullptr);
}

// The size fields of the current media-data box, written through write(at,
// bytes).
static Status FillMediaDataSize(std::uint64_t at, std::uint64_t payload, bool freeBoxAhead, bool largeHeaders,
                                std::uint64_t limit,
                                const std::function<Status(std::uint64_t, const std::vector<std::uint8_t>&)>& write) {
  if (freeBoxAhead) {
    if (payload + kSmallHeader <= limit) return write(at + 8, BigEndian(payload + kSmallHeader, 4));
    // Size 1 says that the true size follows the type in 64 bits. These 16 bytes replace the free
    // box and the small header exactly, so the media data keeps its place and the sample offsets
    // stay valid: 5000000000 payload bytes give the size 5000000016.
    std::vector<std::uint8_t> header = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
    const std::vector<std::uint8_t> size = BigEndian(payload + kLargeHeader, 8);
    header.insert(header.end(), size.begin(), size.end());
    return write(at, header);
  }
  if (!largeHeaders) return write(at, BigEndian(payload + kSmallHeader, 4));
  const std::uint64_t total = payload + kLargeHeader;
  // While the total fits 32 bits, the first field holds it directly. The eight bytes behind the
  // type then count as box content, which is why the total includes them.
  if (total <= kLargest32) {
    if (const Status status = write(at, BigEndian(total, 4)); status != UMC_OK) return status;
    return write(at + 8, BigEndian(total, 8));
  }
  std::vector<std::uint8_t> header = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
  const std::vector<std::uint8_t> size = BigEndian(total, 8);
  header.insert(header.end(), size.begin(), size.end());
  return write(at, header);
}

// Builds movie_ anew from the tracks' tables, with the sample offsets moved by shift. Nothing of
// the previous movie is kept, the chapter track included, so PlaceChapters has to run again after
// each build that is to have chapters.
void MP4MuxerEx::BuildMovie(std::int64_t shift) {
  movie_ = MP4MovieBoxes{};
  movie_.timeScale = timeScale_;
  movie_.creationTime = CreationTime();
  // UINT32_MAX stands for a track without a start time, and remains here only if no track has one.
  std::uint32_t earliest = UINT32_MAX;
  for (const auto& track : tracks_) earliest = std::min(earliest, track->table.StartTime());
  // Seconds become time-scale units, rounded by the added half: 1.5 s at 90000 gives 135000. The
  // upper bound keeps the conversion to 32 bits in range.
  const double shownFrom = static_cast<double>(timeScale_) * shownFromSeconds_ + 0.5;
  const bool startsLate =
      shownFromSeconds_ > 0 && earliest != UINT32_MAX && shownFrom > earliest && shownFrom < 4294967296.0;
  // The shown start becomes the movie's zero point, from which the tracks' delays and skipped
  // parts are counted.
  if (startsLate) earliest = static_cast<std::uint32_t>(shownFrom);
  const double shownUntil = static_cast<double>(timeScale_) * shownUntilSeconds_ + 0.5;
  const bool endsEarly =
      shownUntilSeconds_ > 0 && earliest != UINT32_MAX && shownUntil > earliest && shownUntil < 4294967296.0;
  // Measured from the zero point: an end at 10 s gives 900000 - 135000 = 765000. Zero means that
  // nothing is cut.
  const std::uint32_t shownLength = endsEarly ? static_cast<std::uint32_t>(shownUntil) - earliest : 0;
  bool largeOffsets = false;
  for (std::size_t index = 0; index < tracks_.size(); ++index) {
    Track& track = *tracks_[index];
    MP4TrackBoxes& boxes = track.boxes;
    track.table.BuildTables(boxes, static_cast<std::uint64_t>(shift),
                            (Params().extraFlags & kMp4NoCompositionOffsets) != 0);
    boxes.mediaTimeScale = timeScale_;
    if (track.video) {
      if (boxes.entry.kind == MP4SampleEntryKind::Avc1) {
        // Made from the sets gathered so far, so a movie box built at the first fragment boundary
        // describes only those.
        boxes.entry.configuration =
            BuildAvcConfiguration(track.videoAdapter.SequenceParameterSets(), track.videoAdapter.PictureParameterSets(),
                                  *params_->tracks[index].videoInfo);
      } else {
        boxes.entry.configuration = track.videoAdapter.Configuration();
      }
    } else {
      boxes.entry.configuration = track.audioAdapter.Configuration();
      // With zero channels the adapter has no values to offer, and the entry keeps the ones it
      // has.
      if (track.audioAdapter.Channels() != 0) {
        boxes.entry.channels = static_cast<std::uint16_t>(track.audioAdapter.Channels());
        boxes.entry.sampleSize = static_cast<std::uint16_t>(track.audioAdapter.SampleSize());
        boxes.entry.samplingRate = static_cast<std::uint32_t>(track.audioAdapter.SamplingRate());
      }
    }
    const std::uint32_t start = track.table.StartTime();
    // At most one of the two is non-zero. With the zero point at 135000, a track starting at
    // 180000 is delayed by 45000, and one starting at 90000 skips its first 45000 units.
    boxes.startDelay = start != UINT32_MAX && start > earliest ? start - earliest : 0;
    boxes.mediaStart = start != UINT32_MAX && start < earliest ? earliest - start : 0;
    boxes.compositionShift = (Params().extraFlags & kMp4NoCompositionOffsets) != 0 ? 0 : track.table.CompositionShift();
    boxes.trackDuration = boxes.mediaDuration + (boxes.startDelay > 0 ? boxes.startDelay + boxes.compositionShift : 0);
    // The skipped part comes off the duration; the minimum keeps the unsigned difference from
    // wrapping when the skip is longer than the media.
    if (boxes.mediaStart > 0)
      boxes.trackDuration =
          boxes.mediaDuration + boxes.compositionShift - std::min(boxes.mediaStart, boxes.mediaDuration);
    // A track shown past the end is cut there by its edit.
    const std::uint32_t edited =
        boxes.mediaDuration + boxes.compositionShift - std::min(boxes.mediaStart, boxes.mediaDuration);
    boxes.shownDuration = 0;
    // With 765000 units shown, a track of 955000 edited units and no delay shows 765000. One
    // delayed by 45000 shows 720000, and its track duration, which includes the delay, is 765000
    // again. A shownLength of zero never passes the first test.
    if (shownLength > boxes.startDelay && shownLength - boxes.startDelay < edited) {
      boxes.shownDuration = shownLength - boxes.startDelay;
      boxes.trackDuration = shownLength;
    }
    // The movie lasts as long as its tracks are shown: a track shown from
    // within its media or cut before its end counts by its edit.
    movie_.duration = std::max(
        movie_.duration, boxes.mediaStart > 0 || boxes.shownDuration > 0 ? boxes.trackDuration : boxes.mediaDuration);
    // One offset beyond the limit gives all media tracks 64-bit offsets. That enlarges the movie
    // box and may move the offsets further, which is why the callers build through Settle.
    for (const std::uint64_t offset : boxes.chunkOffsets) largeOffsets = largeOffsets || offset > mediaDataLimit_;
    boxes.chapterTrackId = 0;
    movie_.tracks.push_back(boxes);
  }
  for (MP4TrackBoxes& boxes : movie_.tracks) boxes.largeOffsets = largeOffsets;
  movie_.nextTrackId = static_cast<std::uint32_t>(tracks_.size()) + 1;
}

// Makes the chapter track and its data for a place at base in the finished file. BuildMovie has to
// run first, as the chapters need the movie's duration. A second call with another base is fine:
// the resize drops the chapter track of the earlier one.
void MP4MuxerEx::PlaceChapters(std::uint64_t base) {
  movie_.tracks.resize(tracks_.size());
  movie_.writeChapterList = false;
  movie_.chapterList.clear();
  chapterData_.clear();
  MP4TrackBoxes chapterTrack;
  const double seconds = timeScale_ != 0 ? static_cast<double>(movie_.duration) / timeScale_ : 0;
  if (!chapters_.Build(seconds, base, chapterTrack, chapterData_, movie_.chapterList)) return;
  for (std::size_t index = 0; index < tracks_.size(); ++index) {
    if (tracks_[index]->video) movie_.tracks[index].chapterTrackId = chapterTrack.trackId;
  }
  movie_.tracks.push_back(std::move(chapterTrack));
  movie_.writeChapterList = chapters_.ChapterList();
  movie_.nextTrackId = static_cast<std::uint32_t>(tracks_.size()) + 2;
}

// Builds the movie until its size settles: the shift of the sample offsets
// and the chapter data's place may depend on the movie box's size, which
// depends on whether 64-bit offsets are needed.
static std::uint64_t Settle(const std::function<void(std::uint64_t)>& build,
                            const std::function<std::uint64_t()>& size) {
  // For example, guess 0 gives 5000, guess 5000 gives 5400 because an offset now needs 64 bits,
  // and guess 5400 gives 5400 and ends the loop. The last build then used the true size and leaves
  // movie_ and chapterData_ ready to be written. Four passes are the upper bound.
  std::uint64_t guess = 0;
  for (int pass = 0; pass < 4; ++pass) {
    build(guess);
    const std::uint64_t now = size();
    if (now == guess) break;
    guess = now;
  }
  return guess;
}

Status MP4MuxerEx::Finish() {
  // The tables are brought up to date before a layout reads them; CutFragment does the same before
  // the first cut.
  for (const auto& track : tracks_) track->table.Update();
  switch (layout_) {
    case Layout::ReservedSpace:
      return FinishReservedSpace();
    case Layout::TemporaryFile:
      return FinishTemporaryFile();
    case Layout::MovieAtEnd:
      break;
  }
  return FinishMovieAtEnd();
}

// The media data stays where it was written, so the shift is 0; only the chapter data, which
// follows the movie box, has a place that depends on the box's size. A failed step does not stop
// the later ones: the first failure is returned, and the writer is closed either way.
Status MP4MuxerEx::FinishMovieAtEnd() {
  DataWriter& writer = *params_->dataWriter;
  Status first = writer.SetPosition(0, nullptr, SeekOrigin::End);
  const std::uint64_t end = Position(writer);
  const std::uint64_t movieSize = Settle(
      [&](std::uint64_t guess) {
        BuildMovie(0);
        PlaceChapters(end + guess);
      },
      [&] { return ComputeMovieSize(movie_); });
  (void)movieSize;
  if (const Status status = Write_moov(writer, movie_); status != UMC_OK) {
    platform::WriteDebugOutput(L"Write_moov failed\n");
    Keep(first, status);
  }
  if (!chapterData_.empty() && Put(writer, chapterData_) != UMC_OK) {
    platform::WriteDebugOutput(L"WriteChapterMdat failed\n");
    Keep(first, UMC_ERR_FAILED);
  }
  // Only the last media-data box still lacks its size; earlier ones got theirs in
  // CloseMediaDataBox. Its header lies ahead of the movie box, so this comes after everything that
  // is appended.
  const Status sized = FillMediaDataSize(headerPosition_, payload_, freeBoxAhead_, largeHeaders_, mediaDataLimit_,
                                         [&](std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
                                           return Seek(writer, at) == UMC_OK ? Put(writer, bytes) : UMC_ERR_FAILED;
                                         });
  if (sized != UMC_OK) platform::WriteDebugOutput(L"WriteMdatSize failed\n");
  Keep(first, sized);
  Keep(first, writer.Close());
  return first;
}

bool MP4MuxerEx::FragmentDue(std::int32_t index, std::int32_t pictureType) const {
  const std::uint32_t flags = params_->flags;
  if (layout_ != Layout::TemporaryFile || pictureType != I_PICTURE) return false;
  if ((flags & kMp4FragmentAtKeyPictures) != 0 && tracks_[static_cast<std::size_t>(index)]->table.Count() > 10) {
    return true;
  }
  // The first movie box may grow larger than the later fragment boxes. With two tracks, 56 bytes
  // are added to the estimate, so the first cut is due once headerEstimate_ reaches 999944 and a
  // later one at 199944.
  const std::uint64_t threshold = fragmented_ ? 200000 : 1000000;
  return (flags & kMp4FragmentBySize) != 0 && headerEstimate_ + 28 * tracks_.size() >= threshold;
}

Status MP4MuxerEx::OpenFragmentFiles() {
  const std::wstring& output = Params().outputPath;
  // The files follow the order of tracks_, as PutBytes picks them by track index. Clearing the
  // list gives up the previous fragment's files, so their bytes have to be in the output by now.
  fragmentFiles_.clear();
  for (std::size_t index = 0; index < tracks_.size(); ++index) {
    fragmentFiles_.push_back(File::OpenTemporary(output.empty() ? std::wstring() : FolderOf(output)));
    if (!fragmentFiles_.back()) return UMC_ERR_FAILED;
  }
  return UMC_OK;
}

// The first boundary ends the single movie: what was written so far becomes
// a complete movie that announces fragments; later boundaries write the
// samples since the last one as a movie fragment.
Status MP4MuxerEx::CutFragment() {
  Status first = UMC_OK;
  if (!fragmented_) {
    for (const auto& track : tracks_) track->table.Update();
    first = FinishTemporaryFile(true);
    fragmented_ = true;
  } else {
    first = WriteFragment();
  }
  // The tables may start anew only after the samples are written out, because WriteFragment takes
  // its runs from them.
  for (const auto& track : tracks_) track->table.StartFragment();
  payload_ = 0;
  std::vector<MP4FragmentRun> empty;
  for (const auto& track : tracks_) empty.push_back({track->boxes.trackId, {}, {}});
  // The estimate starts again from the size of a fragment box without samples.
  headerEstimate_ = MovieFragmentBoxSize(empty);
  Keep(first, OpenFragmentFiles());
  return first;
}

// Appends one movie fragment: the fragment box, then a media-data box with the tracks' files one
// after the other, in the same order as the runs. Samples of 3000 bytes in one track and 1000 in
// the other give a box size of 4008.
Status MP4MuxerEx::WriteFragment() {
  DataWriter& writer = *params_->dataWriter;
  std::vector<MP4FragmentRun> runs;
  std::uint64_t data = 0;
  for (const auto& track : tracks_) {
    runs.push_back(track->table.FragmentRun(track->boxes.trackId));
    for (const std::uint32_t size : runs.back().sizes) data += size;
  }
  Status first = writer.SetPosition(0, nullptr, SeekOrigin::End);
  Keep(first, Write_moof(writer, ++fragmentSequence_, runs));
  std::vector<std::uint8_t> header = BigEndian(data + kSmallHeader, 4);
  header.insert(header.end(), {'m', 'd', 'a', 't'});
  Keep(first, Put(writer, header));
  for (const std::unique_ptr<File>& file : fragmentFiles_) {
    if (first != UMC_OK) break;
    // Seeking to the end makes Tell the file's length; CopyToWriter goes back to the start itself.
    file->Seek(0, SeekOrigin::End);
    Keep(first, CopyToWriter(writer, *file, 0, file->Tell()));
  }
  return first;
}

// Writes the file type box, movie box, chapter data and then the whole temporary file to the
// output. With fragmentsFollow the chapters are left out and the movie is marked as fragmented.
Status MP4MuxerEx::FinishTemporaryFile(bool fragmentsFollow) {
  DataWriter& writer = *params_->dataWriter;
  Status first = Seek(writer, 0);
  Keep(first, Write_ftyp(writer));
  const std::uint64_t movieSize = Settle(
      [&](std::uint64_t guess) {
        std::uint64_t chapterSize = 0;
        // The first build and placement only find out the size of the chapter data, which lies
        // ahead of the media data. The second build wipes the movie, so the chapters are placed
        // once more. With a movie box of 5000 bytes and 600 bytes of chapter data, media offsets
        // move by kFileTypeBoxSize + 5600.
        BuildMovie(0);
        if (!fragmentsFollow) PlaceChapters(kFileTypeBoxSize + guess);
        chapterSize = chapterData_.size();
        BuildMovie(static_cast<std::int64_t>(kFileTypeBoxSize + guess + chapterSize));
        if (!fragmentsFollow) PlaceChapters(kFileTypeBoxSize + guess);
        // Set in each pass, since BuildMovie starts from an empty movie_, and before the size is
        // computed.
        movie_.fragmented = fragmentsFollow;
      },
      [&] { return ComputeMovieSize(movie_); });
  (void)movieSize;
  if (const Status status = Write_moov(writer, movie_); status != UMC_OK) {
    platform::WriteDebugOutput(L"Write_moov failed\n");
    Keep(first, status);
  }
  if (!chapterData_.empty() && Put(writer, chapterData_) != UMC_OK) {
    platform::WriteDebugOutput(L"WriteChapterMdat failed\n");
    Keep(first, UMC_ERR_FAILED);
  }
  File& file = *temporary_;
  // The size goes into the temporary file before that is copied, so the output receives a finished
  // box.
  const Status sized = FillMediaDataSize(headerPosition_, payload_, freeBoxAhead_, largeHeaders_, mediaDataLimit_,
                                         [&](std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
                                           const bool ok =
                                               file.Seek(static_cast<std::int64_t>(at), SeekOrigin::Begin) == 0 &&
                                               file.Write(bytes.data(), 1, bytes.size()) == bytes.size();
                                           return ok ? UMC_OK : UMC_ERR_FAILED;
                                         });
  if (sized != UMC_OK) platform::WriteDebugOutput(L"WriteMdatSize failed\n");
  Keep(first, sized);
  file.Seek(0, SeekOrigin::End);
  const std::uint64_t size = file.Tell();
  Keep(first, CopyToWriter(writer, file, 0, size));
  temporary_.reset();
  return first;
}

// Puts the movie box into the room at the front, the chapter data behind it if both fit, and
// closes the rest with a skip box, so the media data need not move. Where the box does not fit or
// the rest cannot be closed, the work passes to Rewrite.
Status MP4MuxerEx::FinishReservedSpace() {
  DataWriter& writer = *params_->dataWriter;
  Status first = writer.SetPosition(0, nullptr, SeekOrigin::End);
  const std::uint64_t end = Position(writer);
  Keep(first, Seek(writer, 0));
  Keep(first, Write_ftyp(writer));
  const std::uint64_t room = reserved_;
  bool chaptersAfterMovie = true;
  const std::uint64_t movieSize = Settle(
      [&](std::uint64_t guess) {
        BuildMovie(0);
        // The first placement tells the size of the chapter data; the second gives its real place,
        // behind the movie box or at the present end of the file.
        PlaceChapters(0);
        chaptersAfterMovie = guess + chapterData_.size() <= room;
        PlaceChapters(chaptersAfterMovie ? kFileTypeBoxSize + guess : end);
      },
      [&] { return ComputeMovieSize(movie_); });
  const std::uint64_t chapterSize = chapterData_.size();
  const std::uint64_t headerSize = (freeBoxAhead_ ? 8 : 0) + (largeHeaders_ ? kLargeHeader : kSmallHeader);
  // The first media byte, behind the free box, if there is one, and the media-data header.
  const std::uint64_t dataStart = headerPosition_ + headerSize;
  if (room < movieSize) return Rewrite(dataStart, end);

  // The movie box fits at this point, and the chapter data is taken off only if it fits behind it,
  // so the difference does not wrap. A room of 74048, a movie box of 60000 and 2000 chapter bytes
  // leave 12048.
  const std::uint64_t gap = room - movieSize - (chaptersAfterMovie ? chapterSize : 0);
  const bool needsLargeHeader = freeBoxAhead_ && payload_ + kSmallHeader > mediaDataLimit_;
  // A gap too small for a skip box of its own is closed by a skip box that
  // also covers the free box, which only a 64-bit header would need.
  if (gap > 0 && gap < kSkipHeaderSize && (!freeBoxAhead_ || needsLargeHeader)) return Rewrite(dataStart, end);

  Keep(first, Seek(writer, kFileTypeBoxSize));
  if (const Status status = Write_moov(writer, movie_); status != UMC_OK) {
    platform::WriteDebugOutput(L"Write_moov failed\n");
    Keep(first, status);
  }
  if (chaptersAfterMovie && chapterSize > 0 && Put(writer, chapterData_) != UMC_OK) {
    platform::WriteDebugOutput(L"Write pChapterMdat failed\n");
    Keep(first, UMC_ERR_FAILED);
  }
  bool freeBoxAhead = freeBoxAhead_;
  if (gap >= kSkipHeaderSize) {
    Keep(first, WriteSkip(&writer, gap));
  } else if (gap > 0) {
    // The skip box takes in the 8-byte free box: a gap of 3 becomes a box of 11 bytes that ends
    // where the small media-data header begins.
    Keep(first, WriteSkip(&writer, gap + 8));
    freeBoxAhead = false;
  }
  // FillMediaDataSize expects the position of the free box where one is left, else that of the
  // media-data header, which stands 8 bytes later once the free box is gone.
  const std::uint64_t header = freeBoxAhead || !freeBoxAhead_ ? headerPosition_ : headerPosition_ + 8;
  const Status sized = FillMediaDataSize(header, payload_, freeBoxAhead, largeHeaders_, mediaDataLimit_,
                                         [&](std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
                                           return Seek(writer, at) == UMC_OK ? Put(writer, bytes) : UMC_ERR_FAILED;
                                         });
  if (sized != UMC_OK) platform::WriteDebugOutput(L"WriteMdatSize failed\n");
  Keep(first, sized);
  // The chapter offsets were made for the old end of the file, and filling the room at the front
  // has not moved that end.
  if (!chaptersAfterMovie && chapterSize > 0) {
    if (writer.SetPosition(0, nullptr, SeekOrigin::End) != UMC_OK || Put(writer, chapterData_) != UMC_OK) {
      platform::WriteDebugOutput(L"Write pChapterMdat failed\n");
      Keep(first, UMC_ERR_FAILED);
    }
  }
  Keep(first, writer.Close());
  return first;
}

// The movie box did not fit its room: the file is written again as ftyp,
// moov, chapter data and media data into a new file of a unique name in
// the same folder, which replaces the output only once it is complete.
Status MP4MuxerEx::Rewrite(std::uint64_t oldDataStart, std::uint64_t oldEnd) {
  const std::wstring& path = Params().outputPath;
  DataWriter& oldWriter = *params_->dataWriter;
  // Closed first, so that the bytes written so far are in the file when it is opened again for
  // reading below.
  const Status closed = oldWriter.Close();
  if (path.empty() || closed != UMC_OK) {
    platform::WriteDebugOutput(L"Rewrite failed: the file written so far has no name or was not kept\n");
    return UMC_ERR_FAILED;
  }
  std::wstring newPath;
  std::unique_ptr<File> newFile = File::CreateUnique(FolderOf(path), L"." + NameOf(path) + L".", newPath);
  if (!newFile) return UMC_ERR_FAILED;
  const std::string newName = platform::WideToUtf8(newPath);
  struct stat original {};
  // The new file takes over the permission bits of the one it replaces.
  if (::stat(platform::WideToUtf8(path).c_str(), &original) == 0)
    ::fchmod(newFile->Descriptor(), original.st_mode & 0777);

  const std::uint64_t payload = oldEnd - oldDataStart;
  // The payload size is known by now, so the header is written once in its final form and needs no
  // free box ahead.
  const bool large = largeHeaders_ || payload + kSmallHeader > mediaDataLimit_;
  const std::uint64_t headerSize = large ? kLargeHeader : kSmallHeader;
  std::uint64_t movieSize = Settle(
      [&](std::uint64_t guess) {
        BuildMovie(0);
        PlaceChapters(kFileTypeBoxSize + guess);
        const std::uint64_t newDataStart = kFileTypeBoxSize + guess + chapterData_.size() + headerSize;
        // The tables hold positions in the old file, so the shift is the distance between the two
        // data starts. It is negative when the new file has less ahead of its media data.
        BuildMovie(static_cast<std::int64_t>(newDataStart) - static_cast<std::int64_t>(oldDataStart));
        PlaceChapters(kFileTypeBoxSize + guess);
      },
      [&] { return ComputeMovieSize(movie_); });
  (void)movieSize;

  CFileCacheWriter writer;
  Status first = writer.Attach(std::move(newFile));
  Keep(first, Write_ftyp(writer));
  Keep(first, Write_moov(writer, movie_));
  if (!chapterData_.empty()) Keep(first, Put(writer, chapterData_));
  std::vector<std::uint8_t> header;
  if (large) {
    header = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
    const std::vector<std::uint8_t> size = BigEndian(payload + kLargeHeader, 8);
    header.insert(header.end(), size.begin(), size.end());
    // The same form that FillMediaDataSize gives a large header whose total fits 32 bits: the size
    // in the first field and again, in 64 bits, behind the type.
    if (payload + kLargeHeader <= kLargest32 && largeHeaders_) {
      header = BigEndian(payload + kLargeHeader, 4);
      header.insert(header.end(), {'m', 'd', 'a', 't'});
      header.insert(header.end(), size.begin(), size.end());
    }
  } else {
    header = BigEndian(payload + kSmallHeader, 4);
    header.insert(header.end(), {'m', 'd', 'a', 't'});
  }
  Keep(first, Put(writer, header));
  std::unique_ptr<File> old = File::Open(path, "rb");
  if (!old) Keep(first, UMC_ERR_FAILED);
  // Only the media bytes are taken over; the old file type box, reserved room and media-data
  // header stay behind.
  if (first == UMC_OK) Keep(first, CopyToWriter(writer, *old, oldDataStart, oldEnd));
  old.reset();
  Keep(first, writer.Close());
  // rename replaces the output in one step but works only within one file system, which the common
  // folder serves. The close comes before it, so an error in writing the last bytes still leaves
  // the old file in place.
  if (first == UMC_OK && ::rename(newName.c_str(), platform::WideToUtf8(path).c_str()) == 0) return UMC_OK;
  // The output has only been read since it was closed, so it can still be finished where it is.
  // The status returned is then that of this second way.
  platform::WriteDebugOutput(L"Rewrite failed; the movie box goes to the end of the file as written\n");
  ::unlink(newName.c_str());
  return FinishInPlaceAtEnd(oldEnd);
}

// The file as written, finished with its movie box at the end: the reserved
// room becomes a skip box, so the file plays whatever became of the rewrite.
Status MP4MuxerEx::FinishInPlaceAtEnd(std::uint64_t end) {
  // This mode allows writing without emptying the file, which holds the media data.
  std::unique_ptr<File> file = File::Open(Params().outputPath, "r+b");
  if (!file) return UMC_ERR_FAILED;
  CFileCacheWriter writer;
  Status first = writer.Attach(std::move(file));
  Keep(first, Seek(writer, kFileTypeBoxSize));
  // headerPosition_ lies directly behind the reserved room, so the box covers exactly that room.
  Keep(first, WriteSkip(&writer, headerPosition_ - kFileTypeBoxSize));
  Keep(first, FillMediaDataSize(headerPosition_, payload_, freeBoxAhead_, largeHeaders_, mediaDataLimit_,
                                [&](std::uint64_t at, const std::vector<std::uint8_t>& bytes) {
                                  return Seek(writer, at) == UMC_OK ? Put(writer, bytes) : UMC_ERR_FAILED;
                                }));
  // Rewrite left movie_ with offsets for the new file. Building with shift 0 brings back those of
  // the file as it stands.
  Settle(
      [&](std::uint64_t guess) {
        BuildMovie(0);
        PlaceChapters(end + guess);
      },
      [&] { return ComputeMovieSize(movie_); });
  Keep(first, Seek(writer, end));
  Keep(first, Write_moov(writer, movie_));
  if (!chapterData_.empty()) Keep(first, Put(writer, chapterData_));
  Keep(first, writer.Close());
  return first;
}

Status MP4MuxerEx::CopyToWriter(DataWriter& writer, File& file, std::uint64_t start, std::uint64_t end) {
  if (file.Seek(static_cast<std::int64_t>(start), SeekOrigin::Begin) != 0) return UMC_ERR_FAILED;
  std::vector<std::uint8_t> block(kCopyBlock);
  const MP4MuxerExParams& params = Params();
  const auto kib = static_cast<std::uint32_t>((end - start) >> 10);
  std::uint32_t index = 0;
  for (std::uint64_t at = start; at < end; ++index) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kCopyBlock, end - at));
    if (file.Read(block.data(), want) != want) return UMC_ERR_FAILED;
    // Put writes the whole vector, so it is cut to the bytes read and widened again for the next
    // block.
    block.resize(want);
    if (Put(writer, block) != UMC_OK) return UMC_ERR_FAILED;
    block.resize(kCopyBlock);
    at += want;
    if (params.statusCallback != nullptr) {
      const MP4MuxStatusRecord record{2, params.outputPath.c_str(), params.callbackContext, index, kib, {0, 0}};
      params.statusCallback(&record);
    }
  }
  return UMC_OK;
}

Status MP4MuxerEx::Close() {
  Status result = UMC_OK;
  if (initialised_) {
    // Runs before the file is finished, because the movie box has to describe whatever samples
    // this still adds.
    Keep(result, MuxData(true));
    // A fragmented file ends with the fragment of its last samples.
    if (layoutStarted_) Keep(result, fragmented_ ? WriteFragment() : Finish());
  }
  // The reset comes after finishing, which needs the tracks and temporary files, and takes place
  // whether or not that succeeded.
  initialised_ = layoutStarted_ = keyPictureSeen_ = fragmented_ = false;
  fragmentSequence_ = 0;
  fragmentFiles_.clear();
  tracks_.clear();
  temporary_.reset();
  chapterData_.clear();
  movie_ = MP4MovieBoxes{};
  payload_ = 0;
  const Status base = Muxer::Close();
  // A failure of the base class is reported ahead of one from finishing the file.
  return base != UMC_OK ? base : result;
}

}  // namespace UMC
