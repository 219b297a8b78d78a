#pragma once
// Error thrown by the navigation module for bad input (geometry, settings, agent parameters)
// or a build that produced nothing usable. The message names what was wrong.
#include <stdexcept>
#include <string>

namespace scope {

class NavError : public std::runtime_error {
public:
    explicit NavError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace scope
