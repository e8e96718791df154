/*
 * Turns a text source into numbered lines, and those lines into words, numbers and rows of pixels.
 * load_source reads the whole file first; the parsers then work on one line at a time. Callers
 * pass a line through strip_comment before split_words, which gives '#' no special meaning. Input
 * that does not fit ends in a source_error that names the path and, for a bad line, its number.
 */
#include "source.h"

#include <cctype>
#include <fstream>

void source_file::fail(int line, const std::string& what) const {
    throw source_error(path + ":" + std::to_string(line) + ": " + what);
}

void source_file::fail(const std::string& what) const { throw source_error(path + ": " + what); }

source_file load_source(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw source_error(path + ": cannot be opened");
    source_file src{path, {}};
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();  // sources edited on DOS
        src.lines.push_back({number, text});
    }
    return src;
}

std::string strip_comment(const std::string& text) {
    bool inquote = false;
    size_t end = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Inside quotes a backslash hides the next character, so in "a \" # b" the quote stays
        // open and the '#' is kept.
        if (inquote && c == '\\' && i + 1 < text.size()) {
            ++i;
        } else if (c == '"') {
            inquote = !inquote;
        } else if (c == '#' && !inquote) {
            end = i;
            break;
        }
    }
    size_t b = 0;
    while (b < end && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (end > b && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(b, end - b);
}

word_list split_words(const source_file& src, const source_line& line, const std::string& text) {
    word_list out;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c)) {
            ++i;
            continue;
        }
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char d = text[i++];
                // The character after a backslash is taken as it is, so \n gives a plain n.
                if (d == '\\' && i < text.size()) {
                    word += text[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed)
                src.fail(line.number, "a quoted text is not closed with \"");
            // w and quoted grow together, so one index serves both. An empty "" still counts as a
            // word.
            out.w.push_back(word);
            out.quoted.push_back(true);
        } else {
            // A bare word runs to the next blank, and a quote inside it is an ordinary character:
            // a"b c" gives a"b and c".
            while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
                word += text[i++];
            out.w.push_back(word);
            out.quoted.push_back(false);
        }
    }
    return out;
}

long parse_number(const source_file& src, int line, const std::string& word, long lo, long hi,
                  const std::string& what) {
    size_t used = 0;
    long v = 0;
    try {
        // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. stol throws when there
        // are no digits or the value overflows a long, and both end as "not a number".
        v = std::stol(word, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    // stol stops at the first character it cannot use; for "12x" used is 2 of 3, so the word is
    // refused.
    if (used == 0 || used != word.size())
        src.fail(line, what + ": \"" + word + "\" is not a number");
    if (v < lo || v > hi)
        src.fail(line, what + " " + word + " is out of range " + std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

std::vector<uint8_t> parse_hex_row(const source_file& src, const source_line& line, int width, int dot) {
    std::string row = strip_comment(line.text);
    if (static_cast<int>(row.size()) != width)
        src.fail(line.number, "a picture row needs " + std::to_string(width) + " hex digits, this one has " +
                                  std::to_string(row.size()));
    std::vector<uint8_t> px(width);
    for (int x = 0; x < width; ++x) {
        char c = row[x];
        // With a negative dot a '.' falls through to the error below. pixelart passes 16, which no
        // hex digit can give, and leaves those pixels undrawn.
        if (c == '.' && dot >= 0) {
            px[x] = static_cast<uint8_t>(dot);
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            px[x] = static_cast<uint8_t>(std::stoi(std::string(1, c), nullptr, 16));
        } else {
            src.fail(line.number,
                     std::string("'") + c + "' in column " + std::to_string(x + 1) + " is not a hex digit (0-9, a-f)");
        }
    }
    return px;
}
