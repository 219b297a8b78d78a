#pragma once
// Headers nearly every source file of the game reads: compiled once per module.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Runtime.h"
