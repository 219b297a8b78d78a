/*
 * Keeps settings of all kinds in one map, so a key holds a single value and a later set replaces
 * it whatever setter wrote it. Committing stores nothing and only raises a counter that commits()
 * reports.
 */
#pragma once
// Stored settings kept only in memory: for tests and for runs that must leave no trace.
#include <map>

#include "platform/StoredSettings.h"

namespace scope {

class MemorySettings : public StoredSettings {
public:
    void SetInt(std::string_view key, int v) override { values_[std::string(key)] = v; }
    void SetFloat(std::string_view key, float v) override { values_[std::string(key)] = v; }
    void SetString(std::string_view key, std::string_view v) override { values_[std::string(key)] = std::string(v); }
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

protected:
    // The pointer leads into the map itself, so it must not be used after its key is deleted.
    const StoredValue* find(std::string_view key) const override {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : &it->second;
    }

private:
    // std::less<> lets find() take a string_view without building a string.
    std::map<std::string, StoredValue, std::less<>> values_;
    int commits_ = 0;
};

}  // namespace scope
