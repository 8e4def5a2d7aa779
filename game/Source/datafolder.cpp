// The start's check of the data folder (application.h: checkDataFolder).
#include <filesystem>
#include <string>
#include <system_error>

#include "application.h"
#include "quenlor_exception.h"
#include "quenlor_resourcemanager.h"

namespace Quenlor {

// Returns at once when the file tables hold any archive entry or loose file. Only a wholly empty
// set reaches the message, which says whether the root is missing, is not a folder or is empty,
// and whether an archive named root plus ".dat" lies beside it; then ERR_FILE_NOT_FOUND is thrown.
void checkDataFolder() {
  const CVFS& vfs = CResourceManager::Instance().GetVFS();
  if (!vfs.GetEntries().empty() || !vfs.GetLooseFiles().empty()) return;
  namespace fs = std::filesystem;
  const std::string& root = vfs.GetRootPath();
  std::error_code error;
  std::string shown = fs::absolute(root, error).lexically_normal().string();
  if (error || shown.empty()) shown = root;
  // The trailing separator goes so the archive reads "<folder>.dat", not "<folder>/.dat"; a root
  // of "/" alone keeps it.
  if (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  std::string text = "No game data: ";
  if (!fs::exists(root, error))
    text += "the folder [" + shown + "] does not exist";
  else if (!fs::is_directory(root, error))
    text += "[" + shown + "] is not a folder";
  else
    text += "the folder [" + shown + "] holds no files";
  // The archive's own fault is in the log already.
  const std::string archive = shown + ".dat";
  text += fs::exists(root + ".dat", error) ? " and the archive [" + archive + "] beside it holds none it can use"
                                          : " and there is no archive [" + archive + "] beside it";
  QUENLOR_EXCEPT(ERR_FILE_NOT_FOUND, text, "checkDataFolder");
}

}  // namespace Quenlor
