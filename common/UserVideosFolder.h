#pragma once
// The user's videos folder as the desktop names it: XDG_VIDEOS_DIR of
// "user-dirs.dirs" in $XDG_CONFIG_HOME (else ~/.config), with $HOME filled
// in. Empty when the file names none, or names the home folder itself,
// which is how a desktop switches the folder off.

#include <string>

std::wstring UserVideosFolder();
