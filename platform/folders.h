// Where the program's folders are: the user's documents folder and the executable's folder.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The documents folder as the desktop's user folders name it: $XDG_DOCUMENTS_DIR when set and
// not empty; else the XDG_DOCUMENTS_DIR line of $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when
// that is unset, empty or relative), a double-quoted "$HOME/..." or absolute path; else the home
// folder ($HOME, else the password database) + "/Documents". The file is read as data, never
// evaluated: a line that is malformed, relative or names another variable is left out, and why
// goes into `ignored` ("[file] line N: ..."), as does a file that cannot be read. Nothing is
// created; no trailing separator.
std::string DocumentsFolder(std::vector<std::string>* ignored = nullptr);

// The folder of the running executable (from /proc/self/exe), without a trailing separator;
// "." when the link cannot be read.
std::string ExecutableFolder();

}  // namespace plat
