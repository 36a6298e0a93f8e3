// Where each value of a JSON text stands, by its JSON Pointer ("/modules/osc/
// library", "/connections/2/0"): line and column of the value and, for an
// object's member, of its name. The JSON library keeps no positions once a
// text is parsed, and an error that says "line 7, column 9" is found at once
// in an editor.
#ifndef HOST_RENDER_JSON_LOCATIONS_H
#define HOST_RENDER_JSON_LOCATIONS_H

#include <cstddef>
#include <map>
#include <string>

namespace host {

struct TextPosition {
    int line = 0;    // from 1; 0: unknown
    int column = 0;  // from 1, in characters (not bytes) of UTF-8 text
};

class JsonLocations {
public:
    // `text` must be valid JSON (parse it first: this pass only locates).
    explicit JsonLocations(const std::string& text);

    // Where the value at `pointer` begins; {0, 0} for a pointer not in the text.
    TextPosition value(const std::string& pointer) const;
    // Where the member's name begins; the value's position for an array item or the root.
    TextPosition name(const std::string& pointer) const;

private:
    std::map<std::string, TextPosition> m_values;
    std::map<std::string, TextPosition> m_names;
};

// The pointer of an object's member or an array's item below `parent`
// ("" is the root); "~" and "/" in names written "~0" and "~1".
std::string PointerTo(const std::string& parent, const std::string& name);
std::string PointerTo(const std::string& parent, size_t index);

}  // namespace host

#endif
