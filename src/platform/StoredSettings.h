#pragma once
// The stored settings: a flat per-device store of named integers, floats and strings.
// Keys are case-sensitive. Reads come from memory; writes are visible at once and reach
// disk when the runtime calls commit() at the end of the frame (and on quit).
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scope {

using StoredValue = std::variant<int, float, std::string>;

class StoredSettings {
public:
    virtual ~StoredSettings() = default;

    // Typed reads: an absent key, or a key holding another type, reads as the default.
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual std::optional<StoredValue> Get(std::string_view key) const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes every write since the last commit durable. Cheap when nothing changed.
    virtual void commit() = 0;
    // All keys, sorted (for scripts and tools).
    virtual std::vector<std::string> keys() const = 0;
};

}  // namespace scope
