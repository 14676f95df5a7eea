// Prints the device numbers the encode exporter's hardware page offers as
// "h264 <devices> / hevc <devices> / enabled|disabled", for the data folder
// given, with the product features given after it switched on.

#include <QApplication>
#include <QComboBox>
#include <cstdio>
#include <string>

#include "JovExEncode/exporter/CJovExEncode.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"

namespace {

std::string Devices(const QComboBox& box) {
  std::string devices;
  for (int i = 0; i < box.count(); ++i) devices += " " + std::to_string(box.itemData(i).toInt());
  return devices;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const auto product = FakeProduct::Create(platform::WideFromPath(argv[1]));
  for (int i = 2; i < argc; ++i) product->playerFeatures.insert(std::stoi(argv[i]));
  platform::ComPtr<IJovExporterPropPage> pages;
  const auto init = [](CJovExEncode& object) { return object.Init(); };
  if (FAILED((platform::CreateComObject<CJovExEncode, IJovExporterPropPage>(
          pages.ReleaseAndGetAddressOf(), init, product.Get(), nullptr, EncodeEngineNames{}))))
    return 1;
  QWidget* page = nullptr;
  if (FAILED(pages->CreatePage(1, &page)) || !page) return 1;
  page->show();
  const auto* h264 = page->findChild<QComboBox*>(QStringLiteral("6028"));
  const auto* hevc = page->findChild<QComboBox*>(QStringLiteral("6029"));
  if (!h264 || !hevc) return 1;
  std::printf("h264%s / hevc%s / %s\n", Devices(*h264).c_str(), Devices(*hevc).c_str(),
              hevc->isEnabled() ? "enabled" : "disabled");
  return pages->DestroyPage(page) == S_OK ? 0 : 1;
}
