#pragma once
// Inside the import library stand-in: how a file is read (ImportFileAccess)
// and what its open learnt by reading every packet once (ImportFileIndex).

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/ImportPacketTable.h"
#include "platform/codecsdk/engine/ImportReadBound.h"
#include "platform/codecsdk/engine/ImportSharedInput.h"
#include "platform/codecsdk/engine/ImportStreamInput.h"
#include "platform/codecsdk/formats/PictureGrid.h"
#include "platform/codecsdk/records/ImportRecords.h"

namespace platform::codecsdk {

constexpr AVRational kImportTicks = {1, 27000000};

// A stream that holds an input; sleeping makes it let go.
class ImportInputHolder {
 public:
  virtual ~ImportInputHolder() = default;
  virtual void ReleaseInput() = 0;
};

struct ImportStreamEntry;

struct ImportFileAccess {
  const McCallbacks* callbacks = nullptr;
  ImportCancelPoll cancel;
  std::wstring path;
  ExternalIo io{};
  bool opening = false;
  std::set<ImportInputHolder*> holders;
  // The index pass's input, over its bound, while no stream has taken it:
  // opening a container can cost as much as reading the file's index, which
  // a fragmented MP4 spreads over the whole file. Given to the first stream
  // input asked for; dropped when the file sleeps.
  std::unique_ptr<ImportReadBound> spareBound;
  std::unique_ptr<ExternalIoInput> spareInput;
  // An MP4's streams all share one input instead: the index pass's
  // (over spareBound), or after a sleep one the first stream to read opens.
  bool sharesInput = false;
  std::shared_ptr<ImportSharedInput> sharedInput;
  // The file's streams may read at once, and each opens its input at its
  // first read: the spare and the shared input go to one of them.
  std::mutex inputLock;

  // A demuxer context over the file with only `keep` read (-1: all), read
  // through `through` (which must outlive it) rather than io: the spare
  // input when there is one, else a fresh one.
  [[nodiscard]] HRESULT OpenInput(int keep, std::unique_ptr<ExternalIoInput>& out, const ExternalIo* through = nullptr);
  // The input entry's stream reads its packets, listed in table, from.
  [[nodiscard]] HRESULT OpenStreamInput(const ImportStreamEntry& entry, const ImportPacketTable& table,
                                        std::unique_ptr<ImportStreamInput>& out);
};

struct ImportVideoTrack {
  ImportPacketTable packets;  // in decode order
  // Pictures in presentation order: their time stamps and packets.
  std::vector<std::int64_t> pts;
  std::vector<std::int32_t> packetOfPicture;
  std::int64_t frameDuration = 0;  // in the stream's time base
  // The key picture at or before each picture, in presentation order.
  std::vector<std::int32_t> keyOfPicture;
  // The stream's frames, which the index positions count.
  PictureGrid grid;
  // Whether the last packet read was cut short by the end of the file.
  bool endsCut = false;
};

struct ImportAudioTrack {
  ImportPacketTable packets;
  std::int64_t startPts = AV_NOPTS_VALUE;  // of the first sample decoded
  std::int64_t endPts = AV_NOPTS_VALUE;
  int outputBits = 16;
};

struct ImportStreamEntry {
  ImportStreamInfo info;
  int avIndex = -1;
  AVRational timeBase{1, 1};
  std::shared_ptr<AVCodecParameters> parameters;
  ImportVideoTrack video;
  ImportAudioTrack audio;
};

struct ImportFileIndex {
  ImportContainerInfo container;
  std::vector<ImportStreamEntry> streams;
  std::optional<ImportTimecode> timecode;
};

// Reads path through the settings' record (or the local file system) and
// indexes it; E_ABORT when the cancel poll answered.
HRESULT OpenImportFile(ImportFileAccess& access, const wchar_t* path, const ImportOpenSettings& settings,
                       ImportFileIndex& index);
// Closes every input of the file; the next read opens its own again.
void ReleaseImportInputs(ImportFileAccess& access);

// Reads the whole file once; E_ABORT when the cancel poll answered.
HRESULT BuildImportIndex(ImportFileAccess& access, ImportFileIndex& index);

std::unique_ptr<ImportStream> NewImportVideoStream(ImportFileAccess& access, const ImportStreamEntry& entry);
std::unique_ptr<ImportStream> NewImportAudioStream(ImportFileAccess& access, const ImportStreamEntry& entry);
// Either of the two by the entry's type; null for a stream that cannot be
// decoded or is neither video nor audio.
std::unique_ptr<ImportStream> NewImportStream(ImportFileAccess& access, const ImportStreamEntry& entry);

}  // namespace platform::codecsdk
