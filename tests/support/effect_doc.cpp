/*
 * Collects the body of every fenced block tagged fx in the effect format document, in document
 * order.
 */
#include "effect_doc.h"

#include <regex>

#include "temp_dir.h"

namespace testsupport {

std::vector<std::string> EffectDocExamples() {
  std::string doc = ReadFile(QUENLOR_EFFECT_DOC);
  std::regex block("```fx\n([\\s\\S]*?)```");
  std::vector<std::string> examples;
  // The lazy match stops each body at the next closing fence, so neighbouring blocks stay apart;
  // group 1 is the body without fences.
  for (std::sregex_iterator it(doc.begin(), doc.end(), block), end; it != end; ++it) examples.push_back((*it)[1].str());
  return examples;
}

}  // namespace testsupport
