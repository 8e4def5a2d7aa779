// Numbers that data files state outside what their readers can use: each reader takes a default
// instead and says so in one WARN line naming the file, the value and what it took.
#pragma once
#include <string>

namespace Quenlor {

// "<file>: <what> [<value>] outside <low> to <high>, <taken> taken"
void WarnOutOfRange(const std::string& file, const std::string& what, const std::string& value, double low,
                    double high, const std::string& taken);

// Whether `value` lies in [low, high]; when not, the WARN line above and `value` = `fallback`.
bool CheckRange(const std::string& file, const std::string& what, double& value, double low, double high,
                double fallback);
bool CheckRange(const std::string& file, const std::string& what, float& value, double low, double high,
                double fallback);
bool CheckRange(const std::string& file, const std::string& what, int& value, double low, double high,
                double fallback);

// A number as a data file would write it: whole numbers in full, others with 9 digits.
std::string NumberText(double value);

}  // namespace Quenlor
