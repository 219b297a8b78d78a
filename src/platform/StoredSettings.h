#pragma once
// The stored settings: a flat per-device store of named integers, floats and strings.
// Keys are case-sensitive. Reads come from memory; writes are visible at once and reach
// disk when the runtime calls commit() at the end of the frame (and on quit).
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace scope {

using StoredValue = std::variant<int, float, std::string>;

class StoredSettings {
public:
    // Receives one human-readable line per event worth a debug log: a stored value a reader
    // could not use, and (for stores on disk) a file moved aside or a commit that failed.
    using LogFn = std::function<void(const std::string&)>;

    virtual ~StoredSettings() = default;

    // Typed reads: an absent key reads as the default. A key holding another type also reads
    // as the default, and the first such read of each key says so in the log.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    std::optional<StoredValue> Get(std::string_view key) const;
    bool HasKey(std::string_view key) const { return find(key) != nullptr; }

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Makes every write since the last commit durable. Cheap when nothing changed.
    virtual void commit() = 0;
    // All keys, sorted (for scripts and tools).
    virtual std::vector<std::string> keys() const = 0;

    // Where the store's lines go; lines said before a sink is set are dropped.
    void setLog(LogFn log) { log_ = std::move(log); }
    bool hasLog() const { return static_cast<bool>(log_); }
    // Says `line` the first time `key` has `problem` in this run: a reader that meets a bad
    // value every frame reports it once.
    void reportOnce(std::string_view key, std::string_view problem, const std::string& line) const;

protected:
    // The value under `key`, or nullptr when absent.
    virtual const StoredValue* find(std::string_view key) const = 0;
    void say(const std::string& line) const;

private:
    template <class T>
    const T* typed(std::string_view key, const char* wanted) const;

    LogFn log_;
    mutable std::set<std::string, std::less<>> reported_;  // "key\nproblem"
};

// Header-only so that the store back ends link none of the runtime.

inline void StoredSettings::say(const std::string& line) const {
    if (!log_) return;
    // A throwing log sink must not take the game (or a destructor) down with it.
    try {
        log_(line);
    } catch (...) {
    }
}

inline void StoredSettings::reportOnce(std::string_view key, std::string_view problem,
                                       const std::string& line) const {
    std::string id(key);
    id += '\n';
    id += problem;
    if (reported_.insert(std::move(id)).second) say(line);
}

template <class T>
const T* StoredSettings::typed(std::string_view key, const char* wanted) const {
    const StoredValue* v = find(key);
    if (!v) return nullptr;
    if (const T* t = std::get_if<T>(v)) return t;
    static constexpr const char* kKinds[] = {"an integer", "a float", "a string"};
    reportOnce(key, "type",
               "stored value \"" + std::string(key) + "\" holds " + kKinds[v->index()] +
                   " where " + wanted + " is read; reading the default instead");
    return nullptr;
}

inline int StoredSettings::GetInt(std::string_view key, int defaultValue) const {
    const int* v = typed<int>(key, "an integer");
    return v ? *v : defaultValue;
}

inline float StoredSettings::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = typed<float>(key, "a float");
    return v ? *v : defaultValue;
}

inline std::string StoredSettings::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
    const std::string* v = typed<std::string>(key, "a string");
    return v ? *v : std::string(defaultValue);
}

inline std::optional<StoredValue> StoredSettings::Get(std::string_view key) const {
    const StoredValue* v = find(key);
    if (!v) return std::nullopt;
    return *v;
}

}  // namespace scope
