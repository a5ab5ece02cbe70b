#pragma once
// Where the program keeps its data: the user's data folder (XDG) and a folder in it.

#include <filesystem>

namespace kwq {

// $XDG_DATA_HOME/kwquery when that is an absolute path, else ~/.local/share/kwquery
// (on Windows %LOCALAPPDATA%\kwquery). Empty when no home folder is known.
std::filesystem::path ProgramDataFolder();

}  // namespace kwq
