#pragma once
// Marks a deliverable's export. Everything else is hidden.
#define PLATFORM_EXPORT extern "C" __attribute__((visibility("default")))
