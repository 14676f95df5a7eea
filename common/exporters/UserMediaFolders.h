#pragma once
// The user's videos and pictures folders as the desktop names them:
// XDG_VIDEOS_DIR and XDG_PICTURES_DIR of "user-dirs.dirs" in
// $XDG_CONFIG_HOME (else ~/.config), with $HOME filled in. Empty when the
// file names none, or names the home folder itself, which is how a desktop
// switches the folder off.

#include <string>

std::wstring UserVideosFolder();
std::wstring UserPicturesFolder();
