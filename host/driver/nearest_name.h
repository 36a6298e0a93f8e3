// The known name a misspelt one most likely meant: "librray" is "library",
// "block_sise" is "block_size"; nothing for a name unlike them all.
#ifndef HOST_DRIVER_NEAREST_NAME_H
#define HOST_DRIVER_NEAREST_NAME_H

#include <string>
#include <vector>

namespace host {

// The candidate fewest edits away (a letter added, dropped, changed, or two
// swapped; case counts half), if it is close enough to be what was meant:
// at most a third of the word's letters, at least one. "" when none is.
std::string NearestName(const std::string& word, const std::vector<std::string>& candidates);

}  // namespace host

#endif
