/*
 * Finds, among known names, the one a misspelt name most likely meant, using an edit distance
 * counted in half-steps and a cutoff that grows with the word's length.
 */
#include "nearest_name.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

// Edits counted in halves: a change of case alone costs one, any other two.
int EditHalves(const std::string& a, const std::string& b) {
    // d(i, j) is the cost in halves of turning the first i letters of a into the first j letters
    // of b; row 0 and column 0 cost two per letter added or dropped.
    const size_t rows = a.size() + 1, columns = b.size() + 1;
    std::vector<int> d(rows * columns);
    auto at = [&](size_t i, size_t j) -> int& { return d[i * columns + j]; };
    for (size_t i = 0; i < rows; ++i) at(i, 0) = static_cast<int>(2 * i);
    for (size_t j = 0; j < columns; ++j) at(0, j) = static_cast<int>(2 * j);
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    for (size_t i = 1; i < rows; ++i) {
        for (size_t j = 1; j < columns; ++j) {
            const int change = a[i - 1] == b[j - 1] ? 0 : lower(a[i - 1]) == lower(b[j - 1]) ? 1 : 2;
            at(i, j) = std::min({at(i - 1, j) + 2, at(i, j - 1) + 2, at(i - 1, j - 1) + change});
            // E.g. "librray" against "library": the swapped "ra" costs 2 halves in all, where two
            // changed letters would cost 4.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 2);  // two letters swapped
        }
    }
    return at(rows - 1, columns - 1);
}

}  // namespace

std::string NearestName(const std::string& word, const std::vector<std::string>& candidates) {
    // A 7-letter word allows 2 * (7 / 3) = 4 halves; best starts one above that, so farther
    // candidates never win, and the strict < keeps the first of equally near ones.
    const int allowed = 2 * std::max<int>(1, static_cast<int>(word.size()) / 3);
    std::string nearest;
    int best = allowed + 1;
    for (const std::string& candidate : candidates) {
        const int halves = EditHalves(word, candidate);
        if (halves < best) {
            best = halves;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace host
