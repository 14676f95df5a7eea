/*
 * Checks that loading a frame asks an exporter manager for each of its exporters, keeps their menu
 * items, and lets go of them when the frame is deleted. A fake manager hands out one exporter with
 * a menu and one without, and records the names requested. The fixture puts it into the frame
 * through the loader in the environment.
 */
#include <string>
#include <vector>

#include "MainFrameFixture.h"
#include "YolExporterManager.h"
#include "platform/com/ComObject.h"

namespace {

class FakeMenuExporter final : public platform::ComObject<IYolExporterMenu> {
 public:
  INT GetMenuItemCount() noexcept override { return 2; }
  // Each index other than 0 gives the second text. Both are literals, so the pointer stays valid
  // after the return.
  HRESULT GetMenuItemText(INT index, const wchar_t** text) noexcept override {
    *text = index == 0 ? L"Send to archive" : L"Send to PACS";
    return S_OK;
  }
  HRESULT InvokeMenuItem(INT) noexcept override { return S_OK; }
};

// Offers no menu interface, so the frame must create it and then take no items from it.
class FakePlainExporter final : public platform::ComObject<IUnknown> {};

// Two exporters: one with two menu items, one without a menu.
class FakeExporterManager final : public platform::ComObject<IYolExporterManager> {
 public:
  INT GetCount() noexcept override { return 2; }
  HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept override {
    if (!info || index >= 2) return E_FAIL;
    info->name = index == 0 ? L"menu" : L"plain";
    return S_OK;
  }
  HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept override {
    // The name is copied into a string first, so the test on the next line compares text and not
    // pointer addresses.
    created.push_back(name);
    if (created.back() == L"menu") {
      *exporter = static_cast<IYolExporterMenu*>(menuExporter.Get());
    } else {
      *exporter = plainExporter.Get();
    }
    (*exporter)->AddRef();
    return S_OK;
  }

  std::vector<std::wstring> created;
  // The manager keeps its own reference, so the exporter survives the frame and its count can be
  // read afterwards.
  platform::ComPtr<FakeMenuExporter> menuExporter{new FakeMenuExporter()};
  platform::ComPtr<FakePlainExporter> plainExporter{new FakePlainExporter()};
};

class MainFrameExporters : public MainFrameFixture {
 protected:
  // Unqualified calls in this class find this version; a test that wants no manager names the base
  // class instead.
  MainFrameEnvironment Environment() const {
    MainFrameEnvironment environment = MainFrameFixture::Environment();
    environment.loadExporterManager = [this](CExporterUtil& holder, IJovLogWriter*) {
      holder.SetManager(manager_.Get());
      return S_OK;
    };
    return environment;
  }

  platform::ComPtr<FakeExporterManager> manager_{new FakeExporterManager()};
};

TEST_F(MainFrameExporters, EachMenuItemOfEachExporterIsKeptWithItsExporterUntilTheFrameGoes) {
  boxes_.Answer(IDOK);
  auto* frame = new CMainFrame(product_.Get(), log_.Get(), &CountQuit, &quits_, L"VyraBrowser", Environment());
  ASSERT_TRUE(frame->LoadFrame());
  EXPECT_EQ(manager_->created, (std::vector<std::wstring>{L"menu", L"plain"}));
  // This refers to a list inside the frame and must not be used after the frame is deleted.
  const auto& items = frame->ExporterMenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->text, L"Send to archive");
  EXPECT_EQ(items[0]->index, 0);
  EXPECT_EQ(items[1]->text, L"Send to PACS");
  EXPECT_EQ(items[1]->index, 1);
  EXPECT_EQ(items[0]->exporter.Get(), static_cast<IUnknown*>(manager_->menuExporter.Get()));

  delete frame;
  // The test's own reference is the last one left.
  EXPECT_EQ(manager_->menuExporter->AddRef(), 2u);
  // Gives back the reference that the count check took. That count of 2 was the manager's
  // reference plus the check's own, so the frame had left none.
  manager_->menuExporter->Release();
}

TEST_F(MainFrameExporters, WithoutAManagerThereAreNoItems) {
  boxes_.Answer(IDOK);
  auto* frame =
      new CMainFrame(product_.Get(), log_.Get(), &CountQuit, &quits_, L"VyraBrowser", MainFrameFixture::Environment());
  ASSERT_TRUE(frame->LoadFrame());
  EXPECT_TRUE(frame->ExporterMenuItems().empty());
  // The manager exists here but was never handed to the frame, so nothing was requested from it.
  EXPECT_TRUE(manager_->created.empty());
  delete frame;
}

}  // namespace
