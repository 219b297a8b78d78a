#pragma once
// Readable names for the cases of parameterised tests.
#include <sstream>
#include <string>

namespace scope::test {

// A number as a piece of a case name, which may hold only letters, digits and '_':
// 2.5 -> "2_5", -1 -> "Minus1", 0.02 -> "0_02".
inline std::string caseNumber(double v) {
    std::ostringstream s;
    s << v;
    std::string out;
    for (char c : s.str()) {
        if (c == '.') out += '_';
        else if (c == '-') out += "Minus";
        else if (c != '+') out += c;
    }
    return out;
}

}  // namespace scope::test
