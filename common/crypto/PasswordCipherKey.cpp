#include "common/crypto/PasswordCipherKey.h"

#include <span>
#include <stdexcept>
#include <string>

#include "common/files/CNamedFileMutexLock.h"
#include "platform/crypto/Cipher.h"
#include "platform/crypto/Random.h"
#include "platform/win/Registry.h"

namespace {

constexpr std::size_t kLength = 16;
constexpr char kFirstPrintable = '!';
constexpr unsigned kPrintableCount = '~' - '!' + 1;

bool IsPrintableValue(const std::wstring& value) {
  if (value.size() != kLength) return false;
  for (wchar_t c : value)
    if (c < kFirstPrintable || c > L'~') return false;
  return true;
}

void CopyBytes(const std::wstring& value, std::array<std::uint8_t, 16>& bytes) {
  for (std::size_t i = 0; i < kLength; ++i) bytes[i] = static_cast<std::uint8_t>(value[i]);
}

// Uniform over the printable characters: bytes past the last whole multiple
// of their count are drawn again.
HRESULT RandomPrintable(std::wstring& value) {
  value.clear();
  std::uint8_t bytes[64];
  while (value.size() < kLength) {
    if (!platform::crypto::RandomBytes(bytes)) return E_FAIL;
    for (std::uint8_t byte : bytes) {
      if (byte >= 2 * kPrintableCount || value.size() == kLength) continue;
      value += static_cast<wchar_t>(kFirstPrintable + byte % kPrintableCount);
    }
  }
  platform::crypto::Wipe(bytes);
  return S_OK;
}

void WipeText(std::wstring& text) {
  platform::crypto::Wipe({reinterpret_cast<std::uint8_t*>(text.data()), text.size() * sizeof(wchar_t)});
}

[[nodiscard]] HRESULT Make(PasswordCipherKey& pair) {
  std::wstring key;
  std::wstring iv;
  HRESULT hr = RandomPrintable(key);
  if (SUCCEEDED(hr)) hr = RandomPrintable(iv);
  platform::RegistryKey store;
  if (SUCCEEDED(hr))
    hr = platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store);
  if (SUCCEEDED(hr)) hr = store.SetString(kPasswordCipherKeyValue, key);
  if (SUCCEEDED(hr)) hr = store.SetString(kPasswordCipherIvValue, iv);
  if (SUCCEEDED(hr)) {
    CopyBytes(key, pair.key);
    CopyBytes(iv, pair.iv);
  }
  WipeText(key);
  WipeText(iv);
  return hr;
}

[[nodiscard]] HRESULT LoadLocked(PasswordCipherKey& pair) {
  const HRESULT notFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  platform::RegistryKey store;
  HRESULT hr = platform::RegistryKey::Open(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store);
  if (hr == notFound) return Make(pair);
  if (FAILED(hr)) return hr;
  std::wstring key;
  std::wstring iv;
  const HRESULT keyRead = store.GetString(kPasswordCipherKeyValue, key);
  const HRESULT ivRead = store.GetString(kPasswordCipherIvValue, iv);
  if (keyRead == notFound && ivRead == notFound) return Make(pair);
  hr = SUCCEEDED(keyRead) && SUCCEEDED(ivRead) && IsPrintableValue(key) && IsPrintableValue(iv) ? S_OK : E_FAIL;
  if (SUCCEEDED(hr)) {
    CopyBytes(key, pair.key);
    CopyBytes(iv, pair.iv);
  }
  WipeText(key);
  WipeText(iv);
  return hr;
}

}  // namespace

PasswordCipherKey::~PasswordCipherKey() {
  platform::crypto::Wipe(key);
  platform::crypto::Wipe(iv);
}

HRESULT LoadPasswordCipherKey(PasswordCipherKey& pair) {
  try {
    const CNamedFileMutexLock lock(kPasswordCipherRegistryKey);
    return LoadLocked(pair);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::runtime_error&) {
    return E_FAIL;
  }
}
