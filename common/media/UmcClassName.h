#pragma once
// Class identification of the media framework. Each class has one function
// that returns its name. TryCast compares the address of such a function
// with the class's own and its bases'; IsKindOf compares the name it returns.
// Libraries that compile the same class each have their own function, so
// only IsKindOf recognises an object made by another library.

#include <cstring>

namespace UMC {

using ClassNameFunction = const char* (*)();

inline bool SameClassName(ClassNameFunction name, const char* own) {
  return name != nullptr && std::strcmp(name(), own) == 0;
}

}  // namespace UMC
