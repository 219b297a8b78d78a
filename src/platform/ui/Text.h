/*
 * Holds a label's string and look, describes them by name, and offers SetText as a named
 * operation.
 */
#pragma once
// A text label (UTF-8).
#include <string>

#include "platform/Runtime.h"

namespace scope {

enum class TextAlign { Left, Center, Right };

class Text : public Component {
    SCOPE_COMPONENT(Text, Component)
public:
    std::string text;
    float fontSize = 28;  // reference pixels
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::Center;
    bool bold = false;

    static void describe(TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize).unit("px").atLeast(0)
            .field("color", &Text::color);
        // The alignment names come from the table at the end of the file, so a new TextAlign value
        // needs an entry there too.
        t.field("alignment", &Text::alignment).field("bold", &Text::bold);
        t.op("SetText", &Text::SetText);
    }
    // The string is taken by value and moved in, so a temporary argument is not copied.
    void SetText(std::string s) { text = std::move(s); }
};

}  // namespace scope

SCOPE_ENUM_NAMES(scope::TextAlign, {"Left", scope::TextAlign::Left}, {"Center", scope::TextAlign::Center},
                 {"Right", scope::TextAlign::Right});
