#pragma once
// The machine's IPv4 addresses as the job row records where a job came
// from.

#include <string>

#include "TeskDBJobRegister/jobregister/DeferredLog.h"

// Every IPv4 address of the machine's interfaces but 127.0.0.1, in the
// system's order, joined by ";"; empty when they cannot be read (logged as
// an error). Each address is logged at the info level.
std::wstring MachineAddressText(DeferredLog& log);
