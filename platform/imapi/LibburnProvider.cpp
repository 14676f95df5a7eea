/*
 * Serves the image-mastering interfaces from libburn. The provider hands out a master, which scans
 * for drives and keeps their addresses, and recorders, each of which owns one grabbed drive until
 * it is destroyed. Data and erase formats start without a drive and fail their medium calls until
 * PutRecorder binds one; they share ownership of the recorder, so the drive stays grabbed as long
 * as a format is bound to it. The library is started once, and one process-wide lock is held while
 * scanning, querying the medium and erasing.
 */
#include "platform/imapi/LibburnProvider.h"

#include <libburn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/text/Utf.h"

// libburn declares itself inside a namespace when compiled as C++.
using namespace burn;

namespace platform::imapi {

namespace {

// libburn is one library state per process.
std::mutex& BurnLock() {
  // The mutex isn't recursive, so a method that holds it must not call another that takes it.
  static std::mutex lock;
  return lock;
}

bool BurnReady() {
  // The start runs once per process and its outcome is kept: after a failure, later calls return
  // false without trying again.
  static const bool ready = [] {
    if (!burn_initialize()) return false;
    // libburn's own messages would go to the standard error of the browser.
    burn_msgs_set_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"), const_cast<char*>(""));
    return true;
  }();
  return ready;
}

std::wstring Trimmed(const char* text) {
  std::string value(text);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return Utf8ToWide(value);
}

// Mount points of the drive's device, from the mount table.
std::vector<std::wstring> MountPointsOf(const std::string& device);

class BurnRecorder final : public DiscRecorder {
 public:
  // Takes over info, whose drive must already be grabbed; the destructor releases both.
  BurnRecorder(std::wstring id, burn_drive_info* info) : id_(std::move(id)), info_(info) {}
  ~BurnRecorder() override {
    std::lock_guard<std::mutex> held(BurnLock());
    if (info_) {
      // The drive pointer is read out of info_, so the release has to come before the free.
      burn_drive_release(info_->drive, eject_ ? 1 : 0);
      burn_drive_info_free(info_);
    }
  }

  std::wstring UniqueId() const override { return id_; }
  HRESULT SupportedProfiles(std::vector<LONG>& profiles) override {
    int count = 0;
    int numbers[64] = {};
    // The call also marks which profiles are current; those marks are dropped and only the profile
    // numbers are passed on.
    char current[64] = {};
    if (burn_drive_get_all_profiles(info_->drive, &count, numbers, current) <= 0) return E_FAIL;
    profiles.assign(numbers, numbers + count);
    return S_OK;
  }
  HRESULT VolumePathNames(std::vector<std::wstring>& paths) override {
    paths = MountPointsOf(WideToUtf8(id_));
    return S_OK;
  }
  // A grabbed drive is already held by this process alone.
  HRESULT AcquireExclusiveAccess(bool, const std::wstring& clientName) override {
    owner_ = clientName;
    return S_OK;
  }
  HRESULT ReleaseExclusiveAccess() override {
    owner_.clear();
    return S_OK;
  }
  // Gives the name from the last AcquireExclusiveAccess, or empty text before the first one and
  // after a release.
  HRESULT ExclusiveAccessOwner(std::wstring& owner) override {
    owner = owner_;
    return S_OK;
  }
  // libburn ejects when it releases the drive.
  HRESULT EjectMedia() override {
    // Only a flag is set here. Bound formats share this recorder, so the eject waits until they
    // have let go of it too.
    eject_ = true;
    return S_OK;
  }
  HRESULT CloseTray() override { return burn_drive_grab(info_->drive, 1) > 0 ? S_OK : E_FAIL; }
  HRESULT EnableMcn() override { return S_OK; }
  HRESULT DisableMcn() override { return S_OK; }
  HRESULT LegacyDeviceNumber(LONG& number) override {
    number = 0;
    return S_OK;
  }
  HRESULT ProductId(std::wstring& text) override {
    text = Trimmed(info_->product);
    return S_OK;
  }
  HRESULT ProductRevision(std::wstring& text) override {
    text = Trimmed(info_->revision);
    return S_OK;
  }
  HRESULT VendorId(std::wstring& text) override {
    text = Trimmed(info_->vendor);
    return S_OK;
  }
  HRESULT VolumeName(std::wstring& text) override {
    text = id_;
    return S_OK;
  }

  burn_drive* Drive() const { return info_->drive; }

 private:
  std::wstring id_;
  burn_drive_info* info_;
  std::wstring owner_;
  bool eject_ = false;
};

class BurnMaster final : public DiscMaster {
 public:
  HRESULT IsSupportedEnvironment(bool& supported) override {
    supported = BurnReady();
    return S_OK;
  }
  HRESULT Count(LONG& count) override {
    // Each Count scans afresh and replaces the addresses that Item reads, so Item finds nothing
    // until Count has been called.
    HRESULT result = Scan();
    count = static_cast<LONG>(ids_.size());
    return result;
  }
  HRESULT Item(LONG index, std::wstring& uniqueId) override {
    if (index < 0 || static_cast<size_t>(index) >= ids_.size()) return E_INVALIDARG;
    uniqueId = ids_[static_cast<size_t>(index)];
    return S_OK;
  }

 private:
  HRESULT Scan() {
    if (!BurnReady()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    burn_drive_info* infos = nullptr;
    unsigned int found = 0;
    while (!burn_drive_scan(&infos, &found)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ids_.clear();
    for (unsigned int i = 0; i < found; ++i) {
      char address[BURN_DRIVE_ADR_LEN] = {};
      // A drive without an address is left out, so positions in ids_ can differ from those in
      // infos. With three drives found and one skipped, Count gives 2 and Item accepts 0 and 1.
      if (burn_drive_get_adr(&infos[i], address) > 0) ids_.push_back(Utf8ToWide(address));
    }
    // The addresses have been copied into ids_, so the whole scan result can go.
    if (infos) burn_drive_info_free(infos);
    return S_OK;
  }

  std::vector<std::wstring> ids_;
};

class BurnFormat {
 protected:
  HRESULT Bind(std::shared_ptr<DiscRecorder> recorder) {
    // A null recorder or one from another provider casts to null. That also drops the recorder
    // bound before, and the medium calls then return E_FAIL.
    recorder_ = std::dynamic_pointer_cast<BurnRecorder>(std::move(recorder));
    return recorder_ ? S_OK : E_INVALIDARG;
  }
  burn_drive* Drive() const { return recorder_ ? recorder_->Drive() : nullptr; }

  std::shared_ptr<BurnRecorder> recorder_;
};

class BurnFormatData final : public DiscFormatData, BurnFormat {
 public:
  HRESULT IsRecorderSupported(DiscRecorder& recorder, bool& supported) override {
    supported = dynamic_cast<BurnRecorder*>(&recorder) != nullptr;
    return S_OK;
  }
  HRESULT PutRecorder(std::shared_ptr<DiscRecorder> recorder) override { return Bind(std::move(recorder)); }
  HRESULT PutClientName(const std::wstring&) override { return S_OK; }
  HRESULT CurrentPhysicalMediaType(LONG& type) override {
    if (!Drive()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    int profile = 0;
    char name[80] = {};
    // Profile 0 means no usable medium and is a failure. A profile that MediaTypeOfProfile doesn't
    // know still succeeds, with type 0.
    if (burn_disc_get_profile(Drive(), &profile, name) <= 0 || profile == 0) return E_FAIL;
    type = MediaTypeOfProfile(profile);
    return S_OK;
  }
  HRESULT CurrentMediaStatus(LONG& state) override {
    if (!Drive()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    switch (burn_disc_get_status(Drive())) {
      case BURN_DISC_BLANK:
        state = kMediaStateBlank;
        return S_OK;
      case BURN_DISC_APPENDABLE:
        state = kMediaStateAppendable;
        return S_OK;
      case BURN_DISC_FULL:
        state = kMediaStateFinal;
        return S_OK;
      case BURN_DISC_UNSUITABLE:
        state = kMediaStateUnsupported;
        return S_OK;
      default:
        return E_FAIL;
    }
  }
  HRESULT MediaHeuristicallyBlank(bool& blank) override {
    LONG state = 0;
    // CurrentMediaStatus takes the lock itself, so it must not be held here.
    if (HRESULT result = CurrentMediaStatus(state); FAILED(result)) return result;
    blank = state == kMediaStateBlank;
    return S_OK;
  }
  HRESULT FreeSectorsOnMedia(LONG& sectors) override {
    if (!Drive()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    // libburn answers in bytes and a data sector holds 2048 of them: 734003200 bytes give 358400
    // sectors.
    sectors = static_cast<LONG>(burn_disc_available_space(Drive(), nullptr) / 2048);
    return S_OK;
  }
  HRESULT TotalSectorsOnMedia(LONG& sectors) override {
    if (!Drive()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    int start = 0;
    int next = 0;
    if (burn_drive_get_start_end_lba(Drive(), &start, &next, 0) <= 0) return E_FAIL;
    sectors = next - start;
    return S_OK;
  }
};

class BurnFormatErase final : public DiscFormatErase, BurnFormat {
 public:
  HRESULT IsRecorderSupported(DiscRecorder& recorder, bool& supported) override {
    supported = dynamic_cast<BurnRecorder*>(&recorder) != nullptr;
    return S_OK;
  }
  HRESULT PutRecorder(std::shared_ptr<DiscRecorder> recorder) override { return Bind(std::move(recorder)); }
  HRESULT PutClientName(const std::wstring&) override { return S_OK; }
  HRESULT EraseMedia() override {
    if (!Drive()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    if (!burn_disc_erasable(Drive())) return E_FAIL;
    // The erase, quick because of the 1, goes on in the background after this call returns. The
    // loop below waits for the drive to fall idle, since the outcome can't be asked for earlier;
    // the lock stays held, so other locked calls wait as well.
    burn_disc_erase(Drive(), 1);
    burn_progress progress{};
    while (burn_drive_get_status(Drive(), &progress) != BURN_DRIVE_IDLE)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return burn_drive_wrote_well(Drive()) ? S_OK : E_FAIL;
  }
};

class Burn final : public Provider {
 public:
  HRESULT CreateDiscMaster(std::unique_ptr<DiscMaster>& out) override {
    out = std::make_unique<BurnMaster>();
    return S_OK;
  }
  HRESULT InitializeDiscRecorder(const std::wstring& uniqueId, std::shared_ptr<DiscRecorder>& out) override {
    if (!BurnReady()) return E_FAIL;
    std::lock_guard<std::mutex> held(BurnLock());
    // libburn takes a writable char pointer, so the address needs a string of its own.
    std::string address = WideToUtf8(uniqueId);
    burn_drive_info* info = nullptr;
    if (burn_drive_scan_and_grab(&info, address.data(), 0) <= 0 || !info) return E_FAIL;
    out = std::make_shared<BurnRecorder>(uniqueId, info);
    return S_OK;
  }
  HRESULT CreateDiscFormatData(std::unique_ptr<DiscFormatData>& out) override {
    out = std::make_unique<BurnFormatData>();
    return S_OK;
  }
  HRESULT CreateDiscFormatErase(std::unique_ptr<DiscFormatErase>& out) override {
    out = std::make_unique<BurnFormatErase>();
    return S_OK;
  }
};

// The mount table writes space, tab, newline and backslash as octal escapes.
std::string Unescaped(const char* field) {
  std::string text;
  for (const char* c = field; *c; ++c) {
    // A first digit of at most 3 keeps the value within a byte. The tests run left to right and
    // stop at the terminator, so a short tail such as a lone backslash is never read past its end
    // and is copied as it is.
    if (c[0] == '\\' && c[1] >= '0' && c[1] <= '3' && c[2] >= '0' && c[2] <= '7' && c[3] >= '0' && c[3] <= '7') {
      // For \040 this is 0 + 32 + 0 = 32, a space; for \134 it is 64 + 24 + 4 = 92, the backslash.
      text.push_back(static_cast<char>((c[1] - '0') * 64 + (c[2] - '0') * 8 + (c[3] - '0')));
      // Skips the three digits; the loop's own step passes the backslash.
      c += 3;
    } else {
      text.push_back(*c);
    }
  }
  return text;
}

std::vector<std::wstring> MountPointsOf(const std::string& device) {
  std::vector<std::wstring> paths;
  FILE* mounts = std::fopen("/proc/self/mounts", "re");
  // An unreadable mount table gives the same empty list as a drive that isn't mounted.
  if (!mounts) return paths;
  char source[4096];
  char target[4096];
  while (std::fscanf(mounts, "%4095s %4095s %*[^\n]", source, target) == 2)
    if (device == Unescaped(source)) paths.push_back(Utf8ToWide(Unescaped(target)));
  std::fclose(mounts);
  return paths;
}

}  // namespace

// The provider is made on first use and holds no state of its own; callers borrow it and must not
// delete it.
Provider& LibburnProvider() {
  static Burn provider;
  return provider;
}

}  // namespace platform::imapi
