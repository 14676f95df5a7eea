#include "common/content/ContentPathRules.h"

#include <vector>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

bool HasDrive(const std::wstring& path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// The parts of path between separators, from start on.
std::vector<std::wstring> SplitParts(const std::wstring& path, size_t start) {
  std::vector<std::wstring> parts;
  std::wstring part;
  for (size_t i = start; i < path.size(); ++i) {
    if (IsSeparator(path[i])) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += path[i];
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

void Apply(std::vector<std::wstring>& parts, const std::vector<std::wstring>& more) {
  for (const std::wstring& part : more) {
    if (part == L".") continue;
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
}

}  // namespace

bool IsAbsoluteContentPath(const std::wstring& path) {
  return (!path.empty() && IsSeparator(path[0])) || HasDrive(path);
}

std::wstring CombineContentPath(const std::wstring& folder, const std::wstring& relative) {
  std::wstring root;
  wchar_t separator = L'/';
  std::vector<std::wstring> parts;
  if (HasDrive(folder)) {
    root = folder.substr(0, 2) + L'\\';
    separator = L'\\';
    Apply(parts, SplitParts(folder, 2));
  } else if (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\') {
    // The server and the share of a UNC path are its root.
    const std::vector<std::wstring> unc = SplitParts(folder, 2);
    root = L"\\\\";
    for (size_t i = 0; i < unc.size() && i < 2; ++i) root += unc[i] + L'\\';
    separator = L'\\';
    if (unc.size() > 2) Apply(parts, std::vector<std::wstring>(unc.begin() + 2, unc.end()));
  } else {
    if (!folder.empty() && IsSeparator(folder[0])) root = L"/";
    Apply(parts, SplitParts(folder, 0));
  }
  Apply(parts, SplitParts(relative, 0));
  std::wstring result = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += separator;
    result += parts[i];
  }
  return result;
}

std::wstring ContentPathFolder(const std::wstring& path) {
  for (size_t i = path.size(); i > 0; --i)
    if (IsSeparator(path[i - 1])) return path.substr(0, i - 1 == 0 ? 1 : i - 1);
  return std::wstring();
}
