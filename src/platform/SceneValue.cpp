#include "platform/SceneValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include <simdjson.h>

#include "platform/Runtime.h"

namespace scope {

namespace {

// Scene text is read with simdjson's on-demand parser straight into the flat value array. Its
// checks (UTF-8, syntax, numbers) run as the walk reaches each value, so every value is
// visited.
namespace od = simdjson::ondemand;

struct Malformed {
    std::string why;
    const char* at = nullptr;  // where in the text, when known
};
struct TooDeep {};

void check(simdjson::error_code e) {
    if (e) throw Malformed{simdjson::error_message(e)};
}

// " at line L, column C" of `at` in `text`.
std::string locate(std::string_view text, const char* at) {
    if (!at || at < text.data() || at > text.data() + text.size()) return {};
    auto offset = static_cast<size_t>(at - text.data());
    auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    size_t lineStart = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The deepest bracket nesting of a JSON text (strings skipped); and whether anything but white
// space follows the first top-level object or array. Asked only of text that did not read, to
// say which of the two it is.
struct Brackets {
    int deepest = 0;
    bool trailingText = false;
};
Brackets scanBrackets(std::string_view text) {
    Brackets b;
    int depth = 0;
    bool inString = false, closed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (closed) {
            if (!std::isspace(static_cast<unsigned char>(c))) b.trailingText = true;
        } else if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            b.deepest = std::max(b.deepest, ++depth);
        } else if (c == ']' || c == '}') {
            closed = --depth == 0;
        }
    }
    return b;
}

}  // namespace

struct SceneDocBuilder {
    SceneDoc& doc;
    int maxDepth;
    using Kind = SceneValue::Kind;

    uint32_t add(Kind k) {
        doc.nodes_.push_back(SceneDoc::Node{k, 0, 0, {}});
        return static_cast<uint32_t>(doc.nodes_.size() - 1);
    }
    void addString(std::string_view s) {
        uint32_t n = add(Kind::String);
        doc.nodes_[n].text = static_cast<uint32_t>(doc.strings_.size());
        doc.nodes_[n].count = static_cast<uint32_t>(s.size());
        doc.nodes_[n].end = n + 1;
        doc.strings_.append(s);
    }

    void number(od::value& v) {
        const uint32_t n = add(Kind::Float);
        SceneDoc::Node& node = doc.nodes_[n];
        node.end = n + 1;
        od::number_type type;
        if (!v.get_number_type().get(type)) {
            if (type == od::number_type::signed_integer) {
                if (!v.get_int64().get(node.i)) {
                    node.kind = node.i >= 0 ? Kind::Unsigned : Kind::Integer;
                    return;
                }
            } else if (type == od::number_type::unsigned_integer) {
                if (!v.get_uint64().get(node.u)) {
                    node.kind = Kind::Unsigned;
                    return;
                }
            }
        }
        double d;  // integers beyond 64 bits become doubles, as in any JSON reader
        if (!v.get_double().get(d) && std::isfinite(d)) {
            node.d = d;
            return;
        }
        std::string_view raw = v.raw_json_token();
        while (!raw.empty() && std::isspace(static_cast<unsigned char>(raw.back()))) raw.remove_suffix(1);
        throw Malformed{"number " + std::string(raw) + " is out of range", raw.data()};
    }

    void value(od::value v, int depth) {
        od::json_type type;
        check(v.type().get(type));
        switch (type) {
            case od::json_type::object: {
                if (depth >= maxDepth) throw TooDeep{};
                const uint32_t n = add(Kind::Object);
                od::object obj;
                check(v.get_object().get(obj));
                uint32_t count = 0;
                for (auto field : obj) {
                    std::string_view key;
                    check(field.unescaped_key().get(key));
                    addString(key);
                    od::value inner;
                    check(field.value().get(inner));
                    value(inner, depth + 1);
                    ++count;
                }
                doc.nodes_[n].count = count;
                doc.nodes_[n].end = static_cast<uint32_t>(doc.nodes_.size());
                return;
            }
            case od::json_type::array: {
                if (depth >= maxDepth) throw TooDeep{};
                const uint32_t n = add(Kind::Array);
                od::array arr;
                check(v.get_array().get(arr));
                uint32_t count = 0;
                for (auto element : arr) {
                    od::value inner;
                    check(element.get(inner));
                    value(inner, depth + 1);
                    ++count;
                }
                doc.nodes_[n].count = count;
                doc.nodes_[n].end = static_cast<uint32_t>(doc.nodes_.size());
                return;
            }
            case od::json_type::number: return number(v);
            case od::json_type::string: {
                std::string_view str;
                check(v.get_string().get(str));
                return addString(str);
            }
            case od::json_type::boolean: {
                bool b = false;
                check(v.get_bool().get(b));
                const uint32_t n = add(Kind::Boolean);
                doc.nodes_[n].b = b;
                doc.nodes_[n].end = n + 1;
                return;
            }
            case od::json_type::null: {
                bool isNull = false;
                check(v.is_null().get(isNull));
                if (!isNull) throw Malformed{"expected null"};
                const uint32_t n = add(Kind::Null);
                doc.nodes_[n].end = n + 1;
                return;
            }
        }
        throw Malformed{"unknown kind of value"};
    }
};

std::unique_ptr<SceneDoc> SceneDoc::parse(const std::string& text, const std::string& label, int maxDepth) {
    auto tooDeep = [&] {
        return SceneError(label + ": nests deeper than " + std::to_string(maxDepth) + " brackets");
    };
    auto out = std::make_unique<SceneDoc>();
    // About one value per 12 bytes of indented scene text; strings take a fraction of it.
    out->nodes_.reserve(text.size() / 12 + 16);
    out->strings_.reserve(text.size() / 4 + 16);
    thread_local od::parser parser;  // keeps its buffers between files
    simdjson::padded_string padded(text);
    od::document doc;
    bool iterating = false;  // the document may tell its position only once it iterates
    try {
        check(parser.iterate(padded).get(doc));
        iterating = true;
        od::value root;
        // Scene data is always an object or an array; a bare number or string is not.
        if (doc.get_value().get(root)) throw Malformed{"expected an object or an array"};
        SceneDocBuilder{*out, maxDepth}.value(root, 0);
        // Only white space may follow: the document then has no token left to point at.
        const char* rest = nullptr;
        if (!doc.current_location().get(rest)) throw Malformed{"more text after the end of the value", rest};
        return out;
    } catch (const TooDeep&) {
        throw tooDeep();
    } catch (const Malformed& m) {
        // Text that nests too deeply is turned away as such, whatever else is wrong with it.
        if (scanBrackets(text).deepest > maxDepth) throw tooDeep();
        const char* at = m.at;
        if (!at && (!iterating || doc.current_location().get(at))) at = nullptr;
        // Positions are in the padded copy; translate them back to the text.
        if (at) at = text.data() + (at - padded.data());
        throw SceneError(label + ": malformed JSON" + locate(text, at) + ": " + m.why);
    }
}

nlohmann::json SceneValue::toJson() const {
    using json = nlohmann::json;
    switch (kind()) {
        case Kind::Null: return nullptr;
        case Kind::Boolean: return get<bool>();
        case Kind::Integer: return get<int64_t>();
        case Kind::Unsigned: return get<uint64_t>();
        case Kind::Float: return get<double>();
        case Kind::String: return std::string(str());
        case Kind::Array: {
            json a = json::array();
            for (SceneValue v : *this) a.push_back(v.toJson());
            return a;
        }
        case Kind::Object: {
            json o = json::object();
            for (const Member& m : items()) o[m.key()] = m.val.toJson();  // a repeated key: the last one holds
            return o;
        }
    }
    return nullptr;
}

}  // namespace scope
