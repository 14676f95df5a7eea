#include "platform/hw/GpuAdapters.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/hw/EmulatedGpuDriver.h"
#include "platform/text/Utf.h"

namespace platform::hw {

std::vector<GpuAdapter> EnumerateGpuAdapters() {
  std::vector<GpuAdapter> adapters;
  std::error_code error;
  std::vector<std::filesystem::path> cards;
  // With the error code, a missing directory gives an empty range instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
    const std::string name = entry.path().filename().string();
    // card0, card1, ...: not their connectors (card0-HDMI-A-1).
    if (name.rfind("card", 0) == 0 && name.find('-') == std::string::npos) cards.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting is by text, so card10 comes before card2.
  std::sort(cards.begin(), cards.end());
  for (const auto& card : cards) {
    std::ifstream vendorFile(card / "device" / "vendor");
    std::string vendor;
    // Cards without a readable PCI vendor are left out.
    if (!(vendorFile >> vendor)) continue;
    // Base 16 accepts the 0x prefix: "0x10de" becomes 4318.
    const auto id = static_cast<UINT>(std::stoul(vendor, nullptr, 16));
    adapters.push_back({Utf8ToWide(card.filename().string() + " (PCI vendor " + vendor + ")"), id});
  }
  if (EmulatedGpuSwitchedOn()) adapters.push_back({L"Emulated NVDEC device", kNvidiaVendorId});
  return adapters;
}

}  // namespace platform::hw
