#pragma once
// The share layer is one shared library in the process, whatever library
// calls it: the sessions and the thread that calls libsmbclient must be one
// per process. Only what is marked here leaves it.

#define PLATFORM_SMB_API __attribute__((visibility("default")))
