#pragma once
// The reference of every registered behaviour type for people writing scene data: its
// fields with their types, units, ranges and defaults, and its operations. `scopeline
// --list-types` prints it, and docs/FIELDS.md holds a copy.
#include <string>

namespace scope {

std::string fieldReference();

}  // namespace scope
