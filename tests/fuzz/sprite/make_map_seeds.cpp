// Writes a few valid sprite sheets into the folder given.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  // Without a folder argument it returns 2 and prints nothing.
  if (argc < 2) return 2;
  // The three sheets differ in separator (# or !), line ending (LF, CRLF or none) and rate (whole
  // or fractional).
  const char* sheets[] = {
      "# 4 # burst.dds # 20 # 64 64\n0 0 0.25 0.25\n0.25 0 0.5 0.25\n0.5 0 0.75 0.25\n0.75 0 1 0.25\n",
      "! 1 ! star.png ! 10 ! 32 32 0 0 1 1",
      "# 2 # e01_delete.dds # 12.5 # 55 55\r\n0 0 0.5 1\r\n0.5 0 1 1\r\n",
  };
  int n = 0;
  for (const char* sheet : sheets) {
    std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(n++) + ".map", std::ios::binary);
    out << sheet;
  }
  return 0;
}
