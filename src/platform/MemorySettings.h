#pragma once
// Stored settings kept only in memory: for tests and for runs that must leave no trace.
#include <map>

#include "platform/StoredSettings.h"

namespace scope {

class MemorySettings : public StoredSettings {
public:
    int GetInt(std::string_view key, int def = 0) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto* v = std::get_if<int>(&it->second)) return *v;
        return def;
    }
    float GetFloat(std::string_view key, float def = 0.0f) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return def;
        if (auto* v = std::get_if<float>(&it->second)) return *v;
        return def;
    }
    std::string GetString(std::string_view key, std::string_view def = {}) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::string(def);
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
        return std::string(def);
    }
    std::optional<StoredValue> Get(std::string_view key) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    void SetInt(std::string_view key, int v) override { values_[std::string(key)] = v; }
    void SetFloat(std::string_view key, float v) override { values_[std::string(key)] = v; }
    void SetString(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key) override {
        auto it = values_.find(key);
        if (it != values_.end()) values_.erase(it);
    }
    void DeleteAll() override { values_.clear(); }
    void commit() override { ++commits_; }
    std::vector<std::string> keys() const override {
        std::vector<std::string> k;
        for (auto& [key, v] : values_) k.push_back(key);
        return k;
    }
    int commits() const { return commits_; }

private:
    std::map<std::string, StoredValue, std::less<>> values_;
    int commits_ = 0;
};

}  // namespace scope
