// Where the program's folders are: the user's documents folder and the executable's folder.
#pragma once
#include <string>

namespace plat {

// $XDG_DOCUMENTS_DIR when set and not empty, else the home folder ($HOME, else the password
// database) + "/Documents". Nothing is created; no trailing separator.
std::string DocumentsFolder();

// The folder of the running executable (from /proc/self/exe), without a trailing separator;
// "." when the link cannot be read.
std::string ExecutableFolder();

}  // namespace plat
