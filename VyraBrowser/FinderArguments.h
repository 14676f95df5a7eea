#pragma once
// The values of "-finder <item> <value>" are patient data (a name, an ID),
// and the argument vector is readable by every local user for as long as
// the program runs (/proc/<pid>/cmdline). Once the command line has been
// taken, those values are overwritten in place with zero bytes. The option
// and the item stay, as does every other argument.

// argv as main received it; the value is the argument two after a
// "-finder" (matched without regard to case), as the command line's log
// names them.
void BlankFinderValues(int argc, char** argv);
