#pragma once
// Which mission the bot plays: a level-mode mission by its quest number (0 to 11) or a story
// chapter by its story level number (0 to 4), and how reports name it ("quest 3", "story 1").
#include <optional>
#include <string>
#include <vector>

namespace scope {

struct MissionId {
    enum class Mode { Level, Story };
    static constexpr int kQuests = 12;
    static constexpr int kChapters = 5;

    Mode mode = Mode::Level;
    int number = 0;

    static MissionId quest(int n) { return {Mode::Level, n}; }
    static MissionId story(int n) { return {Mode::Story, n}; }

    bool isStory() const { return mode == Mode::Story; }
    bool valid() const { return number >= 0 && number < (isStory() ? kChapters : kQuests); }
    std::string label() const { return (isStory() ? "story " : "quest ") + std::to_string(number); }
    bool operator==(const MissionId&) const = default;

    // Every level-mode mission in order, then every story chapter.
    static std::vector<MissionId> all() {
        std::vector<MissionId> out;
        for (int q = 0; q < kQuests; ++q) out.push_back(quest(q));
        for (int s = 0; s < kChapters; ++s) out.push_back(story(s));
        return out;
    }
};

}  // namespace scope
