#include "platform/codecsdk/engine/ImportSharedInput.h"

#include <algorithm>
#include <new>

namespace platform::codecsdk {
namespace {

// What a packet held costs: its data and what holds it.
std::size_t HeldCost(const AVPacket& packet) {
  return static_cast<std::size_t>(packet.size) + sizeof(AVPacket) + AV_INPUT_BUFFER_PADDING_SIZE;
}

}  // namespace

void ImportSharedInput::Join(const void* reader, int stream, AVRational timeBase, const ImportPacketTable& table) {
  const std::lock_guard hold(lock_);
  Reader& joined = readers_.emplace_back();
  joined.id = reader;
  joined.stream = stream;
  joined.timeBase = timeBase;
  joined.table = &table;
}

void ImportSharedInput::Leave(const void* reader) {
  const std::lock_guard hold(lock_);
  readers_.remove_if([reader](const Reader& each) { return each.id == reader; });
}

ImportSharedInput::Reader& ImportSharedInput::Find(const void* id) {
  return *std::find_if(readers_.begin(), readers_.end(), [id](const Reader& each) { return each.id == id; });
}

void ImportSharedInput::Lose(Reader& reader) {
  reader.step = Step::Lost;
  reader.held.clear();
  reader.bytes = 0;
}

void ImportSharedInput::ChooseStreamsRead() {
  AVFormatContext* format = Format();
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const bool read = std::any_of(readers_.begin(), readers_.end(), [i](const Reader& each) {
      return static_cast<unsigned>(each.stream) == i && each.step != Step::Lost;
    });
    format->streams[i]->discard = read ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
  }
}

template <typename Move>
bool ImportSharedInput::MoveFor(Reader& reader, std::int32_t next, Move move) {
  for (Reader& each : readers_) {
    if (each.step == Step::Lost && &each != &reader) continue;
    each.step = Step::Returning;
    each.held.clear();
    each.bytes = 0;
  }
  // The streams of those returning are read during the move as well, though
  // what it reads of them is lost to them: what the seek marks on a stream's
  // first packet (the samples an edit list skips) then goes with that
  // packet, not with a later one that a reader could take as its own.
  ChooseStreamsRead();
  const bool moved = move();
  reader.step = moved ? Step::InStep : Step::Lost;
  reader.held.clear();
  reader.bytes = 0;
  reader.next = next;
  return moved;
}

bool ImportSharedInput::ReadTo(const void* id, std::int32_t start, bool fromStart, AVPacket* packet) {
  const std::lock_guard hold(lock_);
  Reader& reader = Find(id);
  return MoveFor(reader, start + 1, [&] {
    return ReadToPacket(Format(), reader.stream, reader.timeBase, *reader.table, start, fromStart, packet);
  });
}

int ImportSharedInput::ReadNext(const void* id, std::int32_t next, AVPacket* packet) {
  const std::lock_guard hold(lock_);
  Reader& reader = Find(id);
  // Its readers take nothing past the table's last packet, so a reader at
  // its end does not read on through the others' packets.
  if (next >= reader.table->Count()) return AVERROR_EOF;
  if (next != reader.next) Lose(reader);
  while (reader.step != Step::Lost) {
    if (!reader.held.empty()) {
      av_packet_unref(packet);
      av_packet_move_ref(packet, reader.held.front().get());
      reader.held.pop_front();
      reader.bytes -= HeldCost(*packet);
      reader.next = next + 1;
      return 0;
    }
    ChooseStreamsRead();
    av_packet_unref(packet);
    const int read = av_read_frame(Format(), packet);
    // Every packet of a stream in step has been handed out; a returning
    // reader's own may lie behind.
    if (read == AVERROR_EOF && reader.step == Step::InStep) return read;
    if (read == AVERROR_EOF) break;
    if (read < 0) {
      for (Reader& each : readers_) Lose(each);
      return read;
    }
    if (Hand(reader, packet)) {
      reader.next = next + 1;
      return 0;
    }
  }
  const bool found = MoveFor(reader, next + 1, [&] {
    return ReturnToPacket(Format(), reader.stream, reader.timeBase, *reader.table, next, packet);
  });
  return found ? 0 : AVERROR_INVALIDDATA;
}

bool ImportSharedInput::Hand(Reader& reader, AVPacket* packet) {
  bool mine = false;
  // Every taker but the last holds a reference; the last takes the packet
  // itself, unless reader does.
  Reader* pending = nullptr;
  for (Reader& each : readers_) {
    if (each.stream != packet->stream_index || each.step == Step::Lost) continue;
    if (each.step == Step::Returning && !BringsBack(each, *packet)) continue;
    if (&each == &reader && each.held.empty()) {
      mine = true;
      continue;
    }
    if (pending) Hold(*pending, packet, false);
    pending = &each;
  }
  if (pending) Hold(*pending, packet, !mine);
  if (!mine) av_packet_unref(packet);
  return mine;
}

bool ImportSharedInput::BringsBack(Reader& reader, const AVPacket& packet) {
  const ImportPacketTable& table = *reader.table;
  const std::int32_t index = table.Matches(reader.next, packet) ? reader.next : table.Identify(packet);
  if (index == reader.next) {
    reader.step = Step::InStep;
    reader.bytes = 0;
    return true;
  }
  // Its packets before its own pass by; a later one, or one the table does
  // not know, says its own went by unread.
  if (index >= 0 && index < reader.next) {
    reader.bytes += static_cast<std::size_t>(packet.size);
    if (reader.bytes <= mostHeldBytes_) return false;
  }
  Lose(reader);
  return false;
}

void ImportSharedInput::Hold(Reader& reader, AVPacket* packet, bool last) {
  AvPacketPtr held(av_packet_alloc());
  bool kept = held != nullptr;
  if (kept && last) {
    av_packet_move_ref(held.get(), packet);
  } else if (kept) {
    kept = av_packet_ref(held.get(), packet) == 0;
  }
  if (kept) {
    reader.bytes += HeldCost(*held);
    try {
      reader.held.push_back(std::move(held));
    } catch (const std::bad_alloc&) {
      kept = false;
    }
  }
  if (!kept || reader.bytes > mostHeldBytes_) Lose(reader);
}

}  // namespace platform::codecsdk
