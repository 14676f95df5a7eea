// Reads a file on a loopback Samba share that is not mounted through the
// generic file reader (CreateRovaGenericFileReader, over the process's SMB
// session), beside libsmbclient's own read loop in the same process with its
// own context and the same credentials: the whole file in order in 1 MiB
// reads, then 256 reads of 1 MiB at offsets picked at random with a fixed
// seed. Both sides' bytes are summed and compared; each side's fastest of
// three runs counts. Goal: at least 0.9 of the peer's rate (a time ratio of
// at most 1.11). The file size in MiB is the optional argument (1024).

#include <fcntl.h>
#include <libsmbclient.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchTable.h"
#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/smb/SmbSessions.h"
#include "support/SambaServer.h"

namespace {

constexpr size_t kBlock = 1024 * 1024;
constexpr int kRandomReads = 256;
constexpr double kLeastRate = 0.9;

uint64_t Sum(const char* bytes, size_t size) {
  uint64_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = sum * 31 + static_cast<unsigned char>(bytes[i]);
  return sum;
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
  std::vector<int64_t> offsets;
  std::mt19937_64 pick(11);
  for (int i = 0; i < kRandomReads; ++i)
    offsets.push_back(static_cast<int64_t>(pick() % static_cast<uint64_t>(size - static_cast<int64_t>(kBlock))));

  uint64_t oursSum = 0;
  uint64_t peerSum = 0;
  const auto oursSequential = [&] {
    return bench::TimedMs([&] {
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
    return bench::TimedMs([&] {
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
  const auto oursRandom = [&] {
    return bench::TimedMs([&] {
      if (reader->Open(L"//127.0.0.1/writable/bench.bin") != S_OK) return;
      oursSum = 0;
      for (const int64_t offset : offsets) {
        UINT got = 0;
        if (reader->SetFilePosition(offset, nullptr, FILE_BEGIN) != S_OK ||
            reader->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(kBlock), &got) != S_OK)
          break;
        oursSum ^= Sum(buffer.data(), got);
      }
      (void)reader->Close();  // on the way out; the sum is what is judged
    });
  };
  const auto peerRandom = [&] {
    return bench::TimedMs([&] {
      SMBCFILE* file = peer.Open(url);
      if (!file) return;
      peerSum = 0;
      for (const int64_t offset : offsets) {
        size_t got = 0;
        if (!peer.Seek(file, static_cast<off_t>(offset))) break;
        while (got < kBlock) {
          const ssize_t read = peer.Read(file, buffer.data() + got, kBlock - got);
          if (read <= 0) break;
          got += static_cast<size_t>(read);
        }
        peerSum ^= Sum(buffer.data(), got);
      }
      peer.Close(file);
    });
  };

  std::printf("%zu MiB on a loopback Samba share, reads of 1 MiB\n", mib);
  const bench::Table table("ms");
  bool same = true;
  const auto row = [&](const char* what, auto ours, auto theirs) {
    const double oursMs = bench::FastestMs(3, ours);
    const double peerMs = bench::FastestMs(3, theirs);
    same = same && oursSum == peerSum;
    const bool met = bench::Ratio(oursMs, peerMs) <= 1.0 / kLeastRate;
    table.Row(what, oursMs, peerMs, "libsmbclient read loop",
              std::string(met ? "goal >= 0.9x rate: met" : "goal >= 0.9x rate: MISSED") +
                  (oursSum == peerSum ? "" : "; BYTES DIFFER"));
  };
  row("whole file in order", oursSequential, peerSequential);
  row("256 reads at random offsets", oursRandom, peerRandom);
  smb_sessions::CloseAll();
  std::filesystem::remove(local);
  return same ? 0 : 1;
}
