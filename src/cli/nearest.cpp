/*
 * Finds a suggestion by scoring each candidate with an edit distance, and falls back on a single
 * prefix match when none is close. did_you_mean wraps the result as text to append to a message.
 * An empty string means no suggestion, so callers can append it unchecked.
 */
#include "cli/nearest.h"

#include <algorithm>

namespace {

// Optimal string alignment distance: Levenshtein with adjacent swaps.
size_t edits(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i letters of a into the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Makes "shwo" one edit from "show" instead of two.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::string nearest_name(const std::string& word, const std::vector<std::string>& candidates) {
    // A word of arbitrary length from the command line is not compared
    // letter by letter with everything.
    constexpr size_t LONGEST_COMPARED = 64;
    if (word.empty() || word.size() > LONGEST_COMPARED)
        return "";
    std::string best, prefixed;
    // One above the edits allowed: 2 for words up to 8 letters, 3 for 9. On a tie the earlier
    // candidate stays.
    size_t best_edits = std::max<size_t>(2, word.size() / 3) + 1;
    int prefixes = 0;
    for (const std::string& c : candidates) {
        const size_t e = edits(word, c);
        if (e < best_edits) {
            best_edits = e;
            best = c;
        }
        if (c.size() > word.size() && c.compare(0, word.size(), word) == 0) {
            ++prefixes;
            prefixed = c;
        }
    }
    // "temp" is four edits from "template", beyond its limit of two, but can still find it here.
    if (best.empty() && prefixes == 1 && word.size() >= 2)
        return prefixed;
    return best;
}

std::string did_you_mean(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string n = nearest_name(word, candidates);
    return n.empty() ? "" : " (did you mean " + n + "?)";
}
