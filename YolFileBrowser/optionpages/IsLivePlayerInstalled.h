#pragma once
// Whether the live player program is installed: its installation key in the
// machine's registry names a folder and a program file, and that file exists.

bool IsLivePlayerInstalled();
