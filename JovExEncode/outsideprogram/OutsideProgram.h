#pragma once
// The outside programs the exporter hands its results to (the smart
// renderer, the content installer). Their paths come from the registry
// store, so a path is taken only when it names a program nobody else could
// have put there; a program is started with an argument vector, never
// through a shell, with what it must not show on its command line on its
// standard input.

#include <sys/types.h>

#include <string>
#include <vector>

// Whether path is an absolute path to a regular file (a link is followed)
// that this user may run, owned by this user or by root, and that neither
// its group nor others may change.
bool IsTrustedProgramFile(const std::wstring& path);

// Starts arguments[0] with the arguments, in a process group of its own,
// with the desktop session's environment only, input on its standard input
// (nothing when empty) and its output and errors discarded. The child's
// process id, or the errno of the start as a negative value.
pid_t StartOutsideProgram(const std::vector<std::string>& arguments, const std::string& input);

// Collects the child's exit on a thread of its own, for a program the
// exporter does not wait for.
void ReapWhenDone(pid_t child);
