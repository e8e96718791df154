// The valid word a mistyped one was most likely meant to be, for "did you
// mean" in vornel-crp's refusals.
#pragma once
#include <string>
#include <vector>

// The candidate closest to `word` by edits (a letter added, dropped,
// changed or two swapped), when it is close enough to be a likely typo, or
// the only candidate that starts with it; empty when none is.
std::string nearest_name(const std::string& word, const std::vector<std::string>& candidates);
// " (did you mean NAME?)" for the nearest candidate, or nothing.
std::string did_you_mean(const std::string& word, const std::vector<std::string>& candidates);
