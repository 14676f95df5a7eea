/*
 * Looks the setting up again on every call and caches nothing.
 */
#include "PaxContentParser/cipher/ContentKeyText.h"

#include <cstdlib>

std::string ContentKeyText() {
  const char* setting = std::getenv("PAX_CONTENT_KEY_TEXT");
  if (setting && *setting) return setting;
  return "Tulip7Marsh9Gate";
}
