// For the seed makers: reading a source file whole and writing seed files.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fuzzsupport {

inline std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Every file of `from` whose name ends in `extension`, as a seed named "demo_" + its name.
inline void CopyDemoSeeds(const std::string& from, const std::string& extension, const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(from))
    if (entry.path().extension() == extension)
      WriteSeed(folder, "demo_" + entry.path().filename().string(), ReadWhole(entry.path().string()));
}

}  // namespace fuzzsupport
