// Reads a file on a loopback Samba share that is not mounted through the
// generic file reader (CreateRovaGenericFileReader, over the process's SMB
// session), beside libsmbclient's own read loop in the same process with its
// own context and the same credentials: the whole file in order in 1 MiB
// reads; reads of 1 MiB, 64 KiB and 4 KiB at offsets picked at random with a
// fixed seed, as a demuxer probing a file makes them; the first 16 MiB in
// order in 4 KiB reads; and opens of the file that take its size, each with
// its close. Both sides' bytes are summed and compared. The sides alternate
// over several rounds; each row gives the median of the rounds with the
// fastest and slowest, in wall time and in processor time (ours with the
// share host's, which reads for it). Goal: at least 0.9 of the peer's rate
// (a wall-time ratio of at most 1.11). The file size in MiB is the optional
// argument (1024).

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
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/smb/SmbSessions.h"
#include "support/SambaServer.h"

namespace {

constexpr size_t kBlock = 1024 * 1024;
constexpr int kOpens = 256;
constexpr int kRounds = 5;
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
// the hosts read for the share layer.
double CpuMs() {
  timespec own{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
  double ms = static_cast<double>(own.tv_sec) * 1e3 + static_cast<double>(own.tv_nsec) / 1e6;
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
    for (const auto& task : std::filesystem::directory_iterator(entry.path() / "task", error)) {
      // The first figure is the time on a processor, in ns.
      double ns = 0;
      std::ifstream(task.path() / "schedstat") >> ns;
      ms += ns / 1e6;
    }
  }
  return ms;
}

// Wall and processor milliseconds of one run of the work.
struct Timed {
  double wallMs;
  double cpuMs;
};

template <typename Work>
Timed Time(Work&& work) {
  const double cpuBegin = CpuMs();
  const double wallMs = bench::TimedMs(work);
  return {wallMs, CpuMs() - cpuBegin};
}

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
    if (context_) smbc_free_context(context_, 1);
  }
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
  static void Authenticate(const char*, const char*, char* workgroup, int workgroupSize, char* user, int userSize,
                           char* password, int passwordSize) {
    std::snprintf(workgroup, static_cast<size_t>(workgroupSize), "%s", "127.0.0.1");
    std::snprintf(user, static_cast<size_t>(userSize), "%s", "nobody");
    std::snprintf(password, static_cast<size_t>(passwordSize), "%s", SambaServer::Password());
  }

  SMBCCTX* context_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  if (mib < 2) return std::fprintf(stderr, "the file must have at least 2 MiB\n"), 1;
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
  const char* url = "smb://127.0.0.1/writable/bench.bin";

  std::vector<char> buffer(kBlock);
  // Reads of one size, each at its offset: the reader moves only when a read
  // does not begin where the one before it ended.
  struct Reads {
    size_t size;
    std::vector<int64_t> offsets;
  };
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

  uint64_t oursSum = 0;
  uint64_t peerSum = 0;
  const auto oursSequential = [&] {
    return Time([&] {
      if (reader->Open(L"//127.0.0.1/writable/bench.bin") != S_OK) return;
      oursSum = 0;
      for (UINT got = 0;; oursSum ^= Sum(buffer.data(), got)) {
        if (reader->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(kBlock), &got) != S_OK || got == 0)
          break;
      }
      (void)reader->Close();  // on the way out; the sum is what is judged
    });
  };
  const auto peerSequential = [&] {
    return Time([&] {
      SMBCFILE* file = peer.Open(url);
      if (!file) return;
      peerSum = 0;
      for (ssize_t got = 0;; peerSum ^= Sum(buffer.data(), static_cast<size_t>(got))) {
        got = peer.Read(file, buffer.data(), kBlock);
        if (got <= 0) break;
      }
      peer.Close(file);
    });
  };
  const auto oursReads = [&](const Reads& reads) {
    return [&] {
      return Time([&] {
        if (reader->Open(L"//127.0.0.1/writable/bench.bin") != S_OK) return;
        oursSum = 0;
        int64_t position = 0;
        for (const int64_t offset : reads.offsets) {
          UINT got = 0;
          if ((offset != position && reader->SetFilePosition(offset, nullptr, FILE_BEGIN) != S_OK) ||
              reader->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(reads.size), &got) != S_OK)
            break;
          position = offset + got;
          oursSum ^= Sum(buffer.data(), got);
        }
        (void)reader->Close();  // on the way out; the sum is what is judged
      });
    };
  };
  const auto peerReads = [&](const Reads& reads) {
    return [&] {
      return Time([&] {
        SMBCFILE* file = peer.Open(url);
        if (!file) return;
        peerSum = 0;
        int64_t position = 0;
        for (const int64_t offset : reads.offsets) {
          size_t got = 0;
          if (offset != position && !peer.Seek(file, static_cast<off_t>(offset))) break;
          while (got < reads.size) {
            const ssize_t read = peer.Read(file, buffer.data() + got, reads.size - got);
            if (read <= 0) break;
            got += static_cast<size_t>(read);
          }
          position = offset + static_cast<int64_t>(got);
          peerSum ^= Sum(buffer.data(), got);
        }
        peer.Close(file);
      });
    };
  };
  const auto oursOpens = [&] {
    return Time([&] {
      oursSum = 0;
      for (int i = 0; i < kOpens; ++i) {
        if (reader->Open(L"//127.0.0.1/writable/bench.bin") != S_OK) return;
        oursSum += static_cast<uint64_t>(reader->GetFileSize());
        (void)reader->Close();  // on the way out; the sum is what is judged
      }
    });
  };
  const auto peerOpens = [&] {
    return Time([&] {
      peerSum = 0;
      for (int i = 0; i < kOpens; ++i) {
        SMBCFILE* file = peer.Open(url);
        if (!file) return;
        peerSum += static_cast<uint64_t>(peer.Size(file));
        peer.Close(file);
      }
    });
  };

  std::printf("%zu MiB on a loopback Samba share\n", mib);
  const bench::RoundsTable table("ms", kRounds);
  bool same = true;
  const auto row = [&](const std::string& what, auto ours, auto theirs) {
    bench::Rounds cpu;
    // Once both sides ran in a round, their sums must agree.
    const auto compare = [&] {
      if (cpu.ours.size() == cpu.peer.size()) same = same && oursSum == peerSum;
    };
    const bench::Rounds wall = bench::Alternate(
        kRounds,
        [&] {
          const Timed timed = ours();
          cpu.ours.push_back(timed.cpuMs);
          compare();
          return timed.wallMs;
        },
        [&] {
          const Timed timed = theirs();
          cpu.peer.push_back(timed.cpuMs);
          compare();
          return timed.wallMs;
        });
    const bool met = !wall.Failed() && wall.Ratio().median <= 1.0 / kLeastRate;
    table.Row(
        what + ", wall", wall, "libsmbclient read loop",
        std::string(met ? "goal >= 0.9x rate: met" : "goal >= 0.9x rate: MISSED") + (same ? "" : "; BYTES DIFFER"));
    table.Row(what + ", processor", cpu, "libsmbclient read loop");
  };
  row("whole file in order, 1 MiB reads", oursSequential, peerSequential);
  const Reads random1MiB = atRandom(kBlock, 256);
  row("256 reads of 1 MiB at random offsets", oursReads(random1MiB), peerReads(random1MiB));
  const Reads random64KiB = atRandom(64 * 1024, 1024);
  row("1024 reads of 64 KiB at random offsets", oursReads(random64KiB), peerReads(random64KiB));
  const Reads random4KiB = atRandom(4 * 1024, 1024);
  row("1024 reads of 4 KiB at random offsets", oursReads(random4KiB), peerReads(random4KiB));
  const Reads inOrder4KiB = inOrder(4 * 1024, std::min<size_t>(16, mib) * kBlock);
  row("first 16 MiB in order, 4 KiB reads", oursReads(inOrder4KiB), peerReads(inOrder4KiB));
  row(std::to_string(kOpens) + " opens with the size, and closes", oursOpens, peerOpens);
  smb_sessions::CloseAll();
  std::filesystem::remove(local);
  return same ? 0 : 1;
}
