/*
 * Stands in for the IMAPI disc interfaces with plain records in memory. FakeImapi owns one
 * FakeDrive for each id and creates master, recorder, data and erase objects; all but the master
 * work directly on a drive's record. A test therefore sets flags and reads counters through the
 * reference it got from Add, while the code under test goes through the interfaces. The data and
 * erase objects need PutRecorder first, because until then they have no drive.
 */
#include "FakeImapi.h"

namespace {

using namespace platform::imapi;

// Refers to the drive's record without owning it, so the FakeImapi that holds the record must
// outlive every recorder.
class Recorder final : public DiscRecorder {
 public:
  explicit Recorder(FakeDrive& drive) : drive_(drive) {}
  FakeDrive& Drive() const { return drive_; }

  std::wstring UniqueId() const override { return drive_.id; }
  HRESULT SupportedProfiles(std::vector<LONG>& profiles) override {
    profiles = drive_.profiles;
    return S_OK;
  }
  HRESULT VolumePathNames(std::vector<std::wstring>& paths) override {
    paths = drive_.volumePaths;
    return S_OK;
  }
  // Exclusivity is not enforced: each call succeeds and is counted, so a test can compare acquired
  // with released.
  HRESULT AcquireExclusiveAccess(bool, const std::wstring& clientName) override {
    ++drive_.exclusiveAcquired;
    drive_.lastClientName = clientName;
    return S_OK;
  }
  HRESULT ReleaseExclusiveAccess() override {
    ++drive_.exclusiveReleased;
    return S_OK;
  }
  HRESULT ExclusiveAccessOwner(std::wstring& owner) override {
    // The last name stays here after a release, as nothing clears it.
    owner = drive_.lastClientName;
    return S_OK;
  }
  HRESULT EjectMedia() override {
    ++drive_.ejects;
    return S_OK;
  }
  HRESULT CloseTray() override { return S_OK; }
  HRESULT EnableMcn() override { return S_OK; }
  HRESULT DisableMcn() override { return S_OK; }
  HRESULT LegacyDeviceNumber(LONG& number) override {
    number = 1;
    return S_OK;
  }
  HRESULT ProductId(std::wstring& text) override {
    text = drive_.product;
    return S_OK;
  }
  HRESULT ProductRevision(std::wstring& text) override {
    text = L"1.00";
    return S_OK;
  }
  HRESULT VendorId(std::wstring& text) override {
    text = L"VENDOR";
    return S_OK;
  }
  HRESULT VolumeName(std::wstring& text) override {
    text = drive_.id;
    return S_OK;
  }

 private:
  FakeDrive& drive_;
};

// Copies the ids and the failure flag when created, so drives added or flags changed later show
// only in a new master.
class Master final : public DiscMaster {
 public:
  Master(const std::vector<std::wstring>& ids, bool itemFails) : ids_(ids), itemFails_(itemFails) {}
  HRESULT IsSupportedEnvironment(bool& supported) override {
    supported = true;
    return S_OK;
  }
  HRESULT Count(LONG& count) override {
    count = static_cast<LONG>(ids_.size());
    return S_OK;
  }
  HRESULT Item(LONG index, std::wstring& id) override {
    if (itemFails_) return E_FAIL;
    // An index out of range throws std::out_of_range instead of returning an error code.
    id = ids_.at(static_cast<size_t>(index));
    return S_OK;
  }

 private:
  std::vector<std::wstring> ids_;
  bool itemFails_;
};

template <typename Base>
class Format : public Base {
 public:
  HRESULT IsRecorderSupported(DiscRecorder& recorder, bool& supported) override {
    supported = dynamic_cast<Recorder*>(&recorder) != nullptr;
    return S_OK;
  }
  HRESULT PutRecorder(std::shared_ptr<DiscRecorder> recorder) override {
    // Works only with recorders made by this fake; any other type would give a null pointer here.
    // Just the drive's address is kept, not the recorder.
    drive_ = &std::dynamic_pointer_cast<Recorder>(recorder)->Drive();
    return S_OK;
  }
  HRESULT PutClientName(const std::wstring& name) override {
    drive_->lastClientName = name;
    return S_OK;
  }

 protected:
  FakeDrive* drive_ = nullptr;
};

class Data final : public Format<DiscFormatData> {
 public:
  HRESULT CurrentPhysicalMediaType(LONG& type) override {
    // Without a medium the call fails and leaves the type as the caller had it.
    if (!drive_->hasMedia) return static_cast<HRESULT>(0xC0AA0202);
    type = drive_->mediaType;
    return S_OK;
  }
  HRESULT CurrentMediaStatus(LONG& state) override {
    if (drive_->statusFails) return E_FAIL;
    // A fake disc is either blank or finalized, with no state in between.
    state = drive_->blank ? kMediaStateBlank : kMediaStateFinal;
    return S_OK;
  }
  HRESULT MediaHeuristicallyBlank(bool& blank) override {
    blank = drive_->blank;
    return S_OK;
  }
  HRESULT FreeSectorsOnMedia(LONG& sectors) override {
    // Zero even for a blank disc, so tests of free space need another source for it.
    sectors = 0;
    return S_OK;
  }
  HRESULT TotalSectorsOnMedia(LONG& sectors) override {
    sectors = 2295104;
    return S_OK;
  }
};

class Erase final : public Format<DiscFormatErase> {
 public:
  HRESULT EraseMedia() override {
    // A failed erase changes neither the counter nor the blank flag.
    if (drive_->eraseFails) return E_FAIL;
    ++drive_->erases;
    // A status query after the erase now reports a blank disc through the same record.
    drive_->blank = true;
    return S_OK;
  }
};

}  // namespace

FakeDrive& FakeImapi::Add(const std::wstring& id, std::vector<LONG> profiles, std::vector<std::wstring> volumePaths) {
  // Keeps the order of adding for the master's index. Add each id once: a repeat would list it
  // twice and replace the record behind the earlier reference.
  order_.push_back(id);
  auto& stored = drives_[id];
  stored = std::make_unique<FakeDrive>();
  stored->id = id;
  stored->profiles = std::move(profiles);
  stored->volumePaths = std::move(volumePaths);
  return *stored;
}

HRESULT FakeImapi::CreateDiscMaster(std::unique_ptr<DiscMaster>& out) {
  // The failure comes before out is touched, so the caller's pointer stays as it was.
  if (masterFails) return static_cast<HRESULT>(0x80040154);
  out = std::make_unique<Master>(order_, itemFails);
  return S_OK;
}

HRESULT FakeImapi::InitializeDiscRecorder(const std::wstring& uniqueId, std::shared_ptr<DiscRecorder>& out) {
  const auto found = drives_.find(uniqueId);
  // A drive with initializeFails is still listed by the master but cannot be opened, just like an
  // unknown id.
  if (found == drives_.end() || found->second->initializeFails) return E_FAIL;
  out = std::make_shared<Recorder>(*found->second);
  return S_OK;
}

HRESULT FakeImapi::CreateDiscFormatData(std::unique_ptr<DiscFormatData>& out) {
  out = std::make_unique<Data>();
  return S_OK;
}

HRESULT FakeImapi::CreateDiscFormatErase(std::unique_ptr<DiscFormatErase>& out) {
  out = std::make_unique<Erase>();
  return S_OK;
}
