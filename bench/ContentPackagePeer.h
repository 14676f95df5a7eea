#pragma once
// What the content importer must do for each package found, done with the
// plain library calls: the content file's size and last write, its XML read
// by libxml2, and the head of every movie file it names opened, read and
// hashed (the importer's checksum of a version-1 package).

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>

namespace bench {

namespace detail {

inline bool HashFileHead(const std::filesystem::path& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  struct stat facts {};
  std::array<unsigned char, 4096> head{};
  const ssize_t got = ::fstat(descriptor, &facts) == 0 ? ::read(descriptor, head.data(), head.size()) : -1;
  ::close(descriptor);
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  if (got > 0) SHA256(head.data(), static_cast<std::size_t>(got), digest.data());
  return got > 0;
}

// The movie files named under node, hashed; false when one could not be
// read.
inline bool HashNamedMovies(const xmlNode* node, const std::filesystem::path& folder, int& hashed) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "movieFile") == 0) {
      xmlChar* name = xmlNodeGetContent(node);
      const bool read = name && HashFileHead(folder / reinterpret_cast<const char*>(name));
      xmlFree(name);
      if (!read) return false;
      ++hashed;
    } else if (!HashNamedMovies(node->children, folder, hashed)) {
      return false;
    }
  }
  return true;
}

}  // namespace detail

// The number of movie files hashed for the package, or -1 when a step
// failed.
inline int CheckPackage(const std::filesystem::path& contentFile) {
  struct stat facts {};
  if (::stat(contentFile.c_str(), &facts) != 0 || facts.st_size == 0) return -1;
  xmlDoc* document = xmlReadFile(contentFile.c_str(), nullptr, XML_PARSE_NONET);
  if (!document) return -1;
  int hashed = 0;
  const bool read = detail::HashNamedMovies(xmlDocGetRootElement(document), contentFile.parent_path(), hashed);
  xmlFreeDoc(document);
  return read ? hashed : -1;
}

}  // namespace bench
