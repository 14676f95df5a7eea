#pragma once
// The browser's memory holds the settings' password-cipher key text and IV,
// share passwords and the patient values of the command line; a core dump
// would write them to a file (into the working folder, or to the system's
// dump collector). The process is therefore made non-dumpable, as agents
// that hold keys make themselves: no core file is written, and no other
// process of the user can attach to it or read its memory. Crash reports
// stay: the log, the sanitizers' reports on standard error, and a debugger
// that starts the program.

// Call first in main, before any secret is read.
void KeepSecretsOutOfCoreDumps();
