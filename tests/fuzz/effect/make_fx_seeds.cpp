// Writes every example of the effect format document into the folder given, and a few numbers
// the parser must refuse (not-a-number in each place a number is converted).
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream doc(QUENLOR_EFFECT_DOC);
  std::stringstream text;
  text << doc.rdbuf();
  std::string all = text.str();
  std::regex block("```fx\n([\\s\\S]*?)```");
  int n = 0;
  for (std::sregex_iterator it(all.begin(), all.end(), block), end; it != end; ++it) {
    std::ofstream out(std::string(argv[1]) + "/example" + std::to_string(n++) + ".fx", std::ios::binary);
    out << (*it)[1].str();
  }
  const char* const refused[] = {
      "dword D = +nan;\n",
      "technique T { pass { AlphaRef = -nan; } }\n",
      "technique T { pass { ColorOp[+nan] = Modulate; } }\n",
      "float F = nan; technique T { pass { AlphaRef = +inf; } }\n",
  };
  int k = 0;
  for (const char* text : refused) {
    std::ofstream out(std::string(argv[1]) + "/refused" + std::to_string(k++) + ".fx", std::ios::binary);
    out << text;
  }
  return n > 0 ? 0 : 1;
}
