// Reading the text sources of the data files: lines with their numbers,
// words and quoted strings, numbers with their ranges, and errors that name
// the file and the line a modder has to fix.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

struct source_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct source_line {
    int number;        // 1-based, as an editor shows it
    std::string text;  // without the line end
};

struct source_file {
    std::string path;
    std::vector<source_line> lines;  // every line, comments and blanks included

    [[noreturn]] void fail(int line, const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const;  // the file as a whole
};

source_file load_source(const std::string& path);

// The line with a '#' comment and surrounding blanks removed ("" for a
// comment or blank line). A '#' inside double quotes is kept.
std::string strip_comment(const std::string& text);

// Words separated by blanks; a double-quoted string is one word (quotes
// removed, \" and \\ escapes honoured). `quoted` tells which words were quoted.
struct word_list {
    std::vector<std::string> w;
    std::vector<bool> quoted;
    size_t size() const { return w.size(); }
    const std::string& operator[](size_t i) const { return w[i]; }
};
word_list split_words(const source_file& src, const source_line& line, const std::string& text);

// A decimal number (or 0x hex) in [lo, hi]; `what` names it in the error.
long parse_number(const source_file& src, int line, const std::string& word, long lo, long hi, const std::string& what);

// A row of hex digits, one colour index per pixel, exactly `width` of them.
// '.' stands for colour 0 where `dot` is not -1 (pixel art with a see-through
// colour passes its own value).
std::vector<uint8_t> parse_hex_row(const source_file& src, const source_line& line, int width, int dot = -1);
