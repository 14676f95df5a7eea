// Reads a file on a loopback Samba share that is not mounted through the
// generic file reader (CreateRovaGenericFileReader, over the process's SMB
// session), beside libsmbclient's own read loop in the same process with its
// own context and the same credentials: the whole file in order in 1 MiB
// reads; reads of 1 MiB, 64 KiB and 4 KiB at offsets picked at random with a
// fixed seed, as a demuxer probing a file makes them; the first 16 MiB in
// order in 4 KiB reads; and opens of the file that take its size, each with
// its close. Each side opens the file once for a row of reads. A row's work
// is cut into blocks that both sides do alike, over the same offsets, in the
// order ours, peer, peer, ours for each two blocks: a round is two blocks,
// so that each side reads one of them first and one after the other, and a
// drift of the machine's load touches both sides alike. Both sides' bytes
// are summed and compared block by block. Each row gives the median of the
// rounds with the fastest and slowest, in wall time and in processor time
// (ours with the share host's, which reads for it). Goal: at least 0.9 of
// the peer's rate (a wall-time ratio of at most 1.11). The file size in MiB
// is the optional argument (1024).

#include <fcntl.h>
#include <libsmbclient.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/smb/SmbSessions.h"
#include "support/SambaServer.h"

namespace {

constexpr size_t kBlock = 1024 * 1024;
// Each row's rounds; a round is two blocks of its work.
constexpr int kRounds = 64;
constexpr int kBlocks = 2 * kRounds;
constexpr double kLeastRate = 0.9;

// A sum of the words, which tells the bytes apart from other bytes at a
// small part of the reading's cost, so that the rows time the reads.
uint64_t Sum(const char* bytes, size_t size) {
  uint64_t sum = 0;
  size_t i = 0;
  for (; i + sizeof sum <= size; i += sizeof sum) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + i, sizeof word);
    sum = sum * 31 + word;
  }
  for (; i < size; ++i) sum = sum * 31 + static_cast<unsigned char>(bytes[i]);
  return sum;
}

// Processor time of this process and of the share hosts it started, in ms:
// the hosts read for the share layer. The hosts' threads are looked up
// again only once one of them has gone, so that a short block of work does
// not pay for a walk of /proc.
class ProcessorClock {
 public:
  double Ms() {
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    const double ms = static_cast<double>(own.tv_sec) * 1e3 + static_cast<double>(own.tv_nsec) / 1e6;
    std::optional<double> hosts = HostsMs();
    if (!hosts) {
      FindHostThreads();
      hosts = HostsMs();
    }
    return ms + hosts.value_or(0);
  }

 private:
  std::optional<double> HostsMs() const {
    if (threads_.empty()) return std::nullopt;
    double ms = 0;
    for (const std::filesystem::path& thread : threads_) {
      // The first figure is the time on a processor, in ns.
      double ns = 0;
      if (!(std::ifstream(thread) >> ns)) return std::nullopt;
      ms += ns / 1e6;
    }
    return ms;
  }

  void FindHostThreads() {
    threads_.clear();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const size_t close = line.rfind(')');
      if (close == std::string::npos || line.find("(vyra-share-host)") == std::string::npos) continue;
      char state = 0;
      long parent = 0;
      std::istringstream(line.substr(close + 1)) >> state >> parent;
      if (parent != ::getpid()) continue;
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator(entry.path() / "task", error))
        threads_.push_back(task.path() / "schedstat");
    }
  }

  std::vector<std::filesystem::path> threads_;
};

// Must name the same account as Peer::Authenticate, or the two sides would not read under equal
// terms.
SmbCredentials Credentials() {
  SmbCredentials credentials;
  credentials.domain = "127.0.0.1";
  credentials.user = "nobody";
  credentials.password = SambaServer::Password();
  return credentials;
}

// The peer: libsmbclient called directly, as a program of its own would.
class Peer {
 public:
  // The callback and options are set before smbc_init_context, which completes the context. If
  // that fails the context is freed and left null, which Open checks.
  Peer() {
    context_ = smbc_new_context();
    smbc_setFunctionAuthData(context_, &Peer::Authenticate);
    smbc_setOptionUseKerberos(context_, 0);
    smbc_setOptionNoAutoAnonymousLogin(context_, 1);
    if (!smbc_init_context(context_)) {
      smbc_free_context(context_, 1);
      context_ = nullptr;
    }
  }
  ~Peer() {
    // The 1 shuts the context down even if files or connections are still open.
    if (context_) smbc_free_context(context_, 1);
  }
  // A copy would free the same context a second time.
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  SMBCFILE* Open(const char* url) const {
    return context_ ? smbc_getFunctionOpen(context_)(context_, url, O_RDONLY, 0) : nullptr;
  }
  int64_t Size(SMBCFILE* file) const {
    struct stat status {};
    return smbc_getFunctionFstat(context_)(context_, file, &status) == 0 ? status.st_size : -1;
  }
  ssize_t Read(SMBCFILE* file, char* buffer, size_t size) const {
    return smbc_getFunctionRead(context_)(context_, file, buffer, size);
  }
  bool Seek(SMBCFILE* file, off_t offset) const {
    return smbc_getFunctionLseek(context_)(context_, file, offset, SEEK_SET) == offset;
  }
  void Close(SMBCFILE* file) const { smbc_getFunctionClose(context_)(context_, file); }

 private:
  // Static because libsmbclient takes a plain function pointer. It ignores the server and share
  // names and gives the same answer for any; snprintf keeps within the buffer sizes passed in.
  static void Authenticate(const char*, const char*, char* workgroup, int workgroupSize, char* user, int userSize,
                           char* password, int passwordSize) {
    std::snprintf(workgroup, static_cast<size_t>(workgroupSize), "%s", "127.0.0.1");
    std::snprintf(user, static_cast<size_t>(userSize), "%s", "nobody");
    std::snprintf(password, static_cast<size_t>(passwordSize), "%s", SambaServer::Password());
  }

  SMBCCTX* context_ = nullptr;
};

// Reads of one size, each at its offset, made kBlocks blocks of alike: the
// reader moves only when a read does not begin where the one before it
// ended.
struct Reads {
  size_t size;
  std::vector<int64_t> offsets;

  size_t PerBlock() const { return offsets.size() / kBlocks; }
};

// The figures of one side's block of work; sum is what it read, summed.
struct Measured {
  double wallMs = -1;
  double cpuMs = 0;
  uint64_t sum = 0;
};

// The work of one block (its index), which sums what it reads into sum, or
// answers false once a step failed.
template <typename Work>
Measured Measure(ProcessorClock& clock, Work&& work, int block) {
  Measured measured;
  const double cpuBegin = clock.Ms();
  bool done = false;
  const double wallMs = bench::TimedMs([&] { done = work(block, measured.sum); });
  measured.cpuMs = clock.Ms() - cpuBegin;
  if (done) measured.wallMs = wallMs;
  return measured;
}

// Both sides' rounds of one row, in wall and processor time, and whether
// they read the same bytes in every block.
struct RowRounds {
  bench::Rounds wall;
  bench::Rounds cpu;
  bool same = true;
};

// Blocks 2r and 2r + 1 make round r: ours, the peer, the peer, ours. A
// failed block fails the row.
template <typename Ours, typename Theirs>
RowRounds Interleave(ProcessorClock& clock, Ours&& ours, Theirs&& theirs) {
  RowRounds rounds;
  for (int round = 0; round < kRounds; ++round) {
    const int first = 2 * round;
    const Measured oursFirst = Measure(clock, ours, first);
    const Measured peerFirst = Measure(clock, theirs, first);
    const Measured peerSecond = Measure(clock, theirs, first + 1);
    const Measured oursSecond = Measure(clock, ours, first + 1);
    if (oursFirst.wallMs < 0 || peerFirst.wallMs < 0 || peerSecond.wallMs < 0 || oursSecond.wallMs < 0) return {};
    rounds.same = rounds.same && oursFirst.sum == peerFirst.sum && oursSecond.sum == peerSecond.sum;
    rounds.wall.ours.push_back(oursFirst.wallMs + oursSecond.wallMs);
    rounds.wall.peer.push_back(peerFirst.wallMs + peerSecond.wallMs);
    rounds.cpu.ours.push_back(oursFirst.cpuMs + oursSecond.cpuMs);
    rounds.cpu.peer.push_back(peerFirst.cpuMs + peerSecond.cpuMs);
  }
  return rounds;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  // The whole file is read in kBlocks blocks of whole 1 MiB reads.
  if (mib < kBlocks || mib % kBlocks != 0)
    return std::fprintf(stderr, "the file must have a multiple of %d MiB\n", kBlocks), 1;
  const auto size = static_cast<int64_t>(mib * kBlock);
  SambaServer server(445);
  // A machine that cannot serve on the default port skips the figure rather
  // than stop the other benchmarks.
  if (!server.Failure().empty()) return std::printf("skipped, no Samba server: %s\n", server.Failure().c_str()), 0;
  const std::filesystem::path local = std::filesystem::path(server.WritableFolder()) / "bench.bin";
  {
    std::ofstream out(local, std::ios::binary);
    std::mt19937_64 random(7);
    std::vector<uint64_t> block(kBlock / 8);
    for (size_t i = 0; i < mib; ++i) {
      for (uint64_t& word : block) word = random();
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kBlock));
    }
  }
  if (smb_sessions::Connect("//127.0.0.1/writable", Credentials()) != 0)
    return std::fprintf(stderr, "no session to the share\n"), 1;
  IRovaGenericFileReader* raw = nullptr;
  if (CreateRovaGenericFileReader(&raw, nullptr) != S_OK) return 1;
  const auto reader = platform::ComPtr<IRovaGenericFileReader>::Adopt(raw);
  const Peer peer;
  const wchar_t* const path = L"//127.0.0.1/writable/bench.bin";
  const char* const url = "smb://127.0.0.1/writable/bench.bin";
  ProcessorClock clock;

  std::vector<char> buffer(kBlock);
  const auto atRandom = [&](size_t readSize, int count) {
    Reads reads{readSize, {}};
    std::mt19937_64 pick(11);
    for (int i = 0; i < count; ++i)
      reads.offsets.push_back(
          static_cast<int64_t>(pick() % static_cast<uint64_t>(size - static_cast<int64_t>(kBlock))));
    return reads;
  };
  const auto inOrder = [](size_t readSize, size_t bytes) {
    Reads reads{readSize, {}};
    for (size_t at = 0; at < bytes; at += readSize) reads.offsets.push_back(static_cast<int64_t>(at));
    return reads;
  };

  std::printf("%zu MiB on a loopback Samba share\n", mib);
  const bench::RoundsTable table("ms", kRounds);
  bool same = true;
  const auto row = [&](const std::string& what, auto ours, auto theirs) {
    const RowRounds rounds = Interleave(clock, ours, theirs);
    same = same && rounds.same;
    const bool met = !rounds.wall.Failed() && rounds.wall.Ratio().median <= 1.0 / kLeastRate;
    table.Row(what + ", wall", rounds.wall, "libsmbclient read loop",
              std::string(met ? "goal >= 0.9x rate: met" : "goal >= 0.9x rate: MISSED") +
                  (rounds.same ? "" : "; BYTES DIFFER"));
    table.Row(what + ", processor", rounds.cpu, "libsmbclient read loop");
  };
  // Each side has the file open for the whole row.
  const auto readsRow = [&](const std::string& what, const Reads& reads) {
    bench::Require(reader->Open(path), "our open");
    SMBCFILE* const file = peer.Open(url);
    bench::Require(file != nullptr, "the peer's open");
    int64_t oursAt = 0;
    int64_t peerAt = 0;
    const size_t perBlock = reads.PerBlock();
    const auto first = [perBlock](int block) { return static_cast<size_t>(block) * perBlock; };
    const auto ours = [&](int block, uint64_t& sum) {
      for (size_t i = first(block); i < first(block + 1); ++i) {
        const int64_t offset = reads.offsets[i];
        UINT got = 0;
        if ((offset != oursAt && reader->SetFilePosition(offset, nullptr, FILE_BEGIN) != S_OK) ||
            reader->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(reads.size), &got) != S_OK ||
            got != reads.size)
          return false;
        oursAt = offset + got;
        sum ^= Sum(buffer.data(), got);
      }
      return true;
    };
    const auto theirs = [&](int block, uint64_t& sum) {
      for (size_t i = first(block); i < first(block + 1); ++i) {
        const int64_t offset = reads.offsets[i];
        if (offset != peerAt && !peer.Seek(file, static_cast<off_t>(offset))) return false;
        size_t got = 0;
        while (got < reads.size) {
          const ssize_t read = peer.Read(file, buffer.data() + got, reads.size - got);
          if (read <= 0) return false;
          got += static_cast<size_t>(read);
        }
        peerAt = offset + static_cast<int64_t>(got);
        sum ^= Sum(buffer.data(), got);
      }
      return true;
    };
    row(what, ours, theirs);
    peer.Close(file);
    (void)reader->Close();  // on the way out; the sums are what is judged
  };
  readsRow("whole file in order, 1 MiB reads", inOrder(kBlock, mib * kBlock));
  readsRow("1024 reads of 1 MiB at random offsets", atRandom(kBlock, 1024));
  readsRow("4096 reads of 64 KiB at random offsets", atRandom(64 * 1024, 4096));
  readsRow("8192 reads of 4 KiB at random offsets", atRandom(4 * 1024, 8192));
  readsRow("first 16 MiB in order, 4 KiB reads", inOrder(4 * 1024, std::min<size_t>(16, mib) * kBlock));
  constexpr int kOpensPerBlock = 8;
  const auto oursOpens = [&](int, uint64_t& sum) {
    for (int i = 0; i < kOpensPerBlock; ++i) {
      if (reader->Open(path) != S_OK) return false;
      sum += static_cast<uint64_t>(reader->GetFileSize());
      (void)reader->Close();  // on the way out; the sum is what is judged
    }
    return true;
  };
  const auto peerOpens = [&](int, uint64_t& sum) {
    for (int i = 0; i < kOpensPerBlock; ++i) {
      SMBCFILE* file = peer.Open(url);
      if (!file) return false;
      sum += static_cast<uint64_t>(peer.Size(file));
      peer.Close(file);
    }
    return true;
  };
  row(std::to_string(kOpensPerBlock * kBlocks) + " opens with the size, and closes", oursOpens, peerOpens);
  smb_sessions::CloseAll();
  std::filesystem::remove(local);
  return same ? 0 : 1;
}
