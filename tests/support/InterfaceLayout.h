#pragma once
// Layout tests of interfaces that other components call by slot number: a
// method that moves breaks them although every caller still compiles.
//
//   ExpectSlotsInOrder({{"IYolClipInfo", {Slot("QueryInterface", &IYolClipInfo::QueryInterface), ...}}});

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// The vtable slot a pointer to a virtual member function names. Under the
// Itanium C++ ABI such a pointer holds one plus the method's byte offset in
// the vtable; a member that is not virtual fails the test and gives SIZE_MAX.
template <typename Member>
std::size_t SlotOf(Member member) {
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t));
  std::uintptr_t words[2];
  std::memcpy(words, &member, sizeof words);
  const bool isVirtual = words[0] % sizeof(void*) == 1;
  EXPECT_TRUE(isVirtual) << "not a virtual member";
  return isVirtual ? (words[0] - 1) / sizeof(void*) : std::numeric_limits<std::size_t>::max();
}

struct SlotEntry {
  std::string name;
  std::size_t slot;
};

template <typename Member>
SlotEntry Slot(std::string name, Member member) {
  return {std::move(name), SlotOf(member)};
}

struct InterfaceSlots {
  std::string name;
  std::vector<SlotEntry> methods;  // in slot order from 0
};

inline void ExpectSlotsInOrder(const std::vector<InterfaceSlots>& interfaces) {
  for (const InterfaceSlots& face : interfaces)
    for (std::size_t slot = 0; slot < face.methods.size(); ++slot)
      EXPECT_EQ(face.methods[slot].slot, slot) << face.name << "::" << face.methods[slot].name;
}
