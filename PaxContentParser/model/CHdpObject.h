#pragma once

#include "platform/com/ServerObject.h"

// A COM object of the content parser: it keeps the server loaded while it
// lives.
//
// No exception leaves a method: the ones that can allocate run through
// platform::GuardResult, most of them inside the helpers they are made of
// (HdpSetText and HdpSetFixedText, CHdpList::Add, CHdpTextList), so a
// refused allocation gives E_OUTOFMEMORY.
template <typename Primary, typename... Others>
using CHdpObject = platform::ServerObject<Primary, Others...>;
