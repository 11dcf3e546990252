#pragma once
// Numbers as text for the machine-read outputs.
#include <string>

namespace sitehull {

// Appends the shortest decimal text that reads back as exactly `value`
// (std::to_chars for float): 163.56749, 1, 0.0061136843, 6.1e-05. Reading it
// as a float, or as a double and rounding to float, gives `value` again.
void AppendFloat(std::string& out, float value);

// Appends the shortest decimal text that reads back as exactly the double
// `value` (std::to_chars for double): 22.956841138659321.
void AppendDouble(std::string& out, double value);

// Appends a whole number in decimal.
void AppendInteger(std::string& out, long long value);

// A float with `decimals` places, for labels that people read (rounded to
// nearest from the exact binary value).
std::string FixedText(double value, int decimals);

}  // namespace sitehull
