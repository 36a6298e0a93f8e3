/*
 * Finds where each value and each member name begins in a JSON text, keyed by JSON Pointer, with
 * one recursive walk over the bytes. Scanner keeps a byte cursor and a line and column position.
 * value() records the position for its pointer and recurses into objects and arrays, building
 * child pointers with PointerTo. JsonLocations runs the scan in its constructor and then answers
 * lookups from the two maps. The walk steps over ':' and ',' without checking them, so it relies
 * on the text having been validated first.
 */
#include "json_locations.h"

#include <nlohmann/json.hpp>

namespace host {

namespace {

// A walk over a valid JSON text that notes the position of each value.
class Scanner {
public:
    Scanner(const std::string& text, std::map<std::string, TextPosition>& values,
            std::map<std::string, TextPosition>& names)
        : m_text(text), m_values(values), m_names(names) {
        if (m_text.compare(0, 3, "\xEF\xBB\xBF") == 0) m_at = 3;  // a byte order mark is no character of the document
    }

    void scan() {
        skipSpace();
        value("");
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }

    void advance() {
        const auto byte = static_cast<unsigned char>(m_text[m_at++]);
        // A newline moves to the next line, column 1; '\r' and tabs each count as one column.
        if (byte == '\n') {
            ++m_position.line;
            m_position.column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // continuation bytes belong to the character before
            ++m_position.column;
        }
    }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
    }

    // A string's text, its escapes decoded by the JSON library.
    std::string string() {
        // The slice begins at the opening quote. The byte after a backslash is stepped over, so an
        // escaped quote does not end the string. Both quotes go to the JSON library to decode the
        // escapes.
        const size_t begin = m_at;
        advance();  // the opening quote
        while (!atEnd() && peek() != '"') {
            if (peek() == '\\') advance();
            if (!atEnd()) advance();
        }
        if (!atEnd()) advance();
        return nlohmann::json::parse(m_text.substr(begin, m_at - begin)).get<std::string>();
    }

    void value(const std::string& pointer) {
        // A name is stored here only if none is stored yet. A member keeps the position of its
        // name, while the root and array items take their value's position.
        m_values[pointer] = m_position;
        if (!m_names.count(pointer)) m_names[pointer] = m_position;
        const char first = peek();
        if (first == '{') {
            advance();
            skipSpace();
            while (!atEnd() && peek() != '}') {
                const TextPosition name_at = m_position;
                const std::string member = PointerTo(pointer, string());
                // The name's position is stored before the member's value is walked, so that walk
                // does not replace it. With a duplicate key, the later occurrence overwrites both
                // positions.
                m_names[member] = name_at;
                skipSpace();
                advance();  // ':'
                skipSpace();
                value(member);
                skipSpace();
                if (peek() == ',') advance();
                skipSpace();
            }
            if (!atEnd()) advance();
        } else if (first == '[') {
            advance();
            skipSpace();
            for (size_t index = 0; !atEnd() && peek() != ']'; ++index) {
                value(PointerTo(pointer, index));
                skipSpace();
                if (peek() == ',') advance();
                skipSpace();
            }
            if (!atEnd()) advance();
        } else if (first == '"') {
            // The value's position is already recorded, so the decoded text is not needed here.
            string();
        } else {
            while (!atEnd() && std::string(",]} \t\r\n").find(peek()) == std::string::npos) advance();
        }
    }

    const std::string& m_text;
    size_t m_at = 0;
    TextPosition m_position{1, 1};
    std::map<std::string, TextPosition>& m_values;
    std::map<std::string, TextPosition>& m_names;
};

TextPosition Find(const std::map<std::string, TextPosition>& positions, const std::string& pointer) {
    const auto found = positions.find(pointer);
    // A pointer that was never seen gives the {0, 0} meaning "unknown".
    return found == positions.end() ? TextPosition{} : found->second;
}

}  // namespace

JsonLocations::JsonLocations(const std::string& text) { Scanner(text, m_values, m_names).scan(); }

TextPosition JsonLocations::value(const std::string& pointer) const { return Find(m_values, pointer); }
TextPosition JsonLocations::name(const std::string& pointer) const { return Find(m_names, pointer); }

std::string PointerTo(const std::string& parent, const std::string& name) {
    std::string pointer = parent + "/";
    // Escaping runs character by character, so "a~/b" becomes "a~0~1b" with no double escaping.
    for (const char c : name) {
        if (c == '~') {
            pointer += "~0";
        } else if (c == '/') {
            pointer += "~1";
        } else {
            pointer += c;
        }
    }
    return pointer;
}

std::string PointerTo(const std::string& parent, size_t index) { return parent + "/" + std::to_string(index); }

}  // namespace host
