// The ".fx" examples of docs/effect-format.md, which tests and the fuzz seeds run.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

std::vector<std::string> EffectDocExamples();

}  // namespace testsupport
