#include "JovExEncode/presetenum/CEncoderSettingEnumerator.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "JovExEncode/presetenum/PresetFolder.h"
#include "JovExEncode/presetfile/LoadEncoderPresetFile.h"
#include "platform/text/Path.h"

namespace {

// Changes only A to Z, so the order does not depend on the locale.
constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Bytes compared unsigned, so that names outside ASCII come after it.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(LowerAscii(x)) < static_cast<unsigned char>(LowerAscii(y));
  });
}

// The folder's names in the order the Windows system lists them: letter
// case ignored, then byte order between names that differ only in case.
bool ListingOrder(const std::filesystem::path& a, const std::filesystem::path& b) {
  const std::string nameA = a.filename().string();
  const std::string nameB = b.filename().string();
  // Trying both directions finds names that are equal apart from case. The byte comparison then
  // settles them, "A.xml" before "a.xml", so the result does not depend on how the directory was
  // listed.
  if (LessIgnoringCase(nameA, nameB)) return true;
  if (LessIgnoringCase(nameB, nameA)) return false;
  return std::lexicographical_compare(nameA.begin(), nameA.end(), nameB.begin(), nameB.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

CEncoderSettingEnumerator::CEncoderSettingEnumerator(IJovProductPlayerSetting* product, ITeskLogger* logger)
    : product_(product), logger_(logger) {}

HRESULT CEncoderSettingEnumerator::CreateInstance(IJovProductPlayerSetting* product, ITeskLogger* logger,
                                                  ITeskDBEncoderSettingEnumerator** out) {
  if (!product || !logger) return E_POINTER;
  return platform::CreateComObject<CEncoderSettingEnumerator, ITeskDBEncoderSettingEnumerator>(
      out, [](CEncoderSettingEnumerator& enumerator) { return enumerator.Scan(); }, product, logger);
}

HRESULT CEncoderSettingEnumerator::Get(INT index, ITeskDBEncoderSetting** preset) noexcept {
  if (!preset) return E_POINTER;
  if (static_cast<UINT>(index) >= presets_.size()) return E_INVALIDARG;
  presets_[static_cast<std::size_t>(index)].CopyTo(preset);
  return S_OK;
}

HRESULT CEncoderSettingEnumerator::Scan() {
  const std::filesystem::path folder = EncodePresetFolder(*product_.Get());
  const std::wstring folderText = platform::WideFromPath(folder);
  logger_->InfoLog(L"enum encoder preset : %s", folderText.c_str());

  std::error_code error;
  if (std::filesystem::status(folder, error).type() == std::filesystem::file_type::not_found || error)
    logger_->WarnLog(L"encoder preset not found");

  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator listing(folder, error);
  for (; !error && listing != std::filesystem::directory_iterator(); listing.increment(error))
    if (IsPresetFileName(listing->path())) files.push_back(listing->path());
  if (files.empty()) return E_FAIL;
  std::sort(files.begin(), files.end(), ListingOrder);

  for (const auto& file : files) {
    if (std::filesystem::is_directory(file, error)) continue;
    const std::wstring name = platform::WideFromPath(file.filename());
    logger_->InfoLog(L"xml file found : %s", name.c_str());
    platform::ComPtr<ITeskDBEncoderSetting> preset;
    if (FAILED(LoadEncoderPresetFile(logger_.Get(), platform::WideFromPath(file), preset.ReleaseAndGetAddressOf()))) {
      logger_->InfoLog(L"xml file parse failed");
      continue;
    }
    logger_->InfoLog(L"xml file parse succeeded");
    presets_.push_back(std::move(preset));
  }
  // Stable: presets of equal priority keep the folder's order.
  std::stable_sort(presets_.begin(), presets_.end(), [](const auto& a, const auto& b) {
    INT priorityA = 0;
    INT priorityB = 0;
    // Each refuses only a null pointer.
    (void)a->GetDisplayPriority(&priorityA);
    (void)b->GetDisplayPriority(&priorityB);
    return priorityA < priorityB;
  });
  return S_OK;
}
