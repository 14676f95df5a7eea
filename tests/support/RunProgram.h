#pragma once
// Runs an outside program for a test with a fixed argument vector (no shell)
// and collects what it printed.

#include <string>
#include <vector>

struct ProgramResult {
  // The exit status; -1 when the program could not be started or was killed.
  int exitCode = -1;
  std::string output;
  std::string errors;
};

// arguments[0] is the program, looked up through PATH. Standard input is
// /dev/null. Waits for the program to end.
ProgramResult RunProgram(const std::vector<std::string>& arguments);
