// zlib streams unpacked: a small, careful inflate (every length and
// distance is checked against what is there).
#include "png/inflate.h"

#include <algorithm>
#include <cstring>

#include "png/zlibformat.h"

namespace {

using namespace zlib_format;

// A canonical Huffman code as counts per length and symbols in code order.
struct huffman {
    uint16_t count[MAX_BITS + 1];
    // Sorted by code length, then by symbol value. 288 is the most that occurs: the fixed
    // literal/length code fills it.
    uint16_t symbol[288];
};

// Which codes may leave bit patterns unused: zlib allows that only for a
// literal/length or distance code of a single one-bit code.
enum class code_kind { lengths, literals };

// False when the lengths do not make a usable code: over-subscribed, or
// incomplete where zlib refuses that too.
bool build(huffman& h, const uint8_t* lengths, int n, code_kind kind) {
    std::memset(h.count, 0, sizeof h.count);
    for (int i = 0; i < n; ++i)
        ++h.count[lengths[i]];
    if (h.count[0] == n)
        return true;  // no codes: decoding any symbol then fails
    // left is how many codes of the current length are still free. It doubles with each extra bit,
    // goes below zero when over-subscribed and ends at zero for a complete code.
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0)
            return false;
    }
    if (left > 0 && !(kind == code_kind::literals && h.count[1] == 1 && h.count[0] == n - 1))
        return false;
    // offs[len] is where the symbols of that length start in symbol. Lengths {2, 1, 2} give
    // offs[1] = 0 and offs[2] = 1, so symbol becomes 1, 0, 2.
    uint16_t offs[MAX_BITS + 2];
    offs[1] = 0;
    for (int len = 1; len <= MAX_BITS; ++len)
        offs[len + 1] = uint16_t(offs[len] + h.count[len]);
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0)
            h.symbol[offs[lengths[i]]++] = uint16_t(i);
    return true;
}

// Reads bits lowest first and takes a byte only when it needs one, so fewer than 8 unread bits are
// left between calls. Stored blocks and the checksum rely on that to find their first byte at
// `at`.
struct reader {
    const uint8_t* in;
    size_t size;
    size_t at;
    uint32_t bitbuf = 0;
    int bitcount = 0;
    // Stays set once set, so a caller may read several fields and check once afterwards; the
    // failed reads give 0.
    bool past_end = false;

    int bits(int need) {
        uint32_t v = bitbuf;
        while (bitcount < need) {
            if (at >= size) {
                past_end = true;
                return 0;
            }
            v |= uint32_t(in[at++]) << bitcount;
            bitcount += 8;
        }
        bitbuf = v >> need;
        bitcount -= need;
        return int(v & ((1u << need) - 1));
    }

    // -1 when no code matches.
    int decode(const huffman& h) {
        // first is the first code of the current length, index the place of its symbol. With
        // lengths {2, 1, 2}, the bits 1, 1 miss at length 1 (first becomes 2, index 1), then code
        // 3 gives symbol[1 + 3 - 2], which is 2.
        int code = 0, first = 0, index = 0;
        for (int len = 1; len <= MAX_BITS; ++len) {
            code |= bits(1);
            if (past_end)
                return -1;
            const int count = h.count[len];
            if (code - count < first)
                return h.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
};

// What has been unpacked: the last WINDOW bytes at least, for the matches
// to copy from; the rest goes to the sink in pieces, so a large image never
// sits here whole.
struct output {
    static constexpr size_t WINDOW = 32768, KEEP_AT_MOST = 3 * WINDOW;
    const inflate_sink& sink;
    size_t max_out;
    std::vector<uint8_t> buf;
    size_t handed = 0;  // bytes of buf already given to the sink
    size_t total = 0;   // bytes unpacked so far
    uint32_t sum = 1;   // Adler-32 of the bytes handed on
    bool stopped = false;
    size_t peak = 0;

    size_t size() const { return total; }
    void push_back(uint8_t b) {
        buf.push_back(b);
        ++total;
    }
    // len bytes from d back; they may overlap what they make, byte by byte.
    void copy_match(size_t d, size_t len) {
        // Needs d <= buf.size(). The caller checks d against total, and hand_on keeps 32768 bytes,
        // the longest distance there is.
        const size_t from = buf.size() - d;
        buf.resize(buf.size() + len);
        // Taken after the resize, which may move the buffer. The copy must run forwards a byte at
        // a time: d = 1 and len = 4 repeats the last byte four times.
        uint8_t* p = buf.data();
        for (size_t i = 0; i < len; ++i)
            p[from + d + i] = p[from + i];
        total += len;
    }
    // Hands on what is new and drops what no match can reach any more.
    void hand_on() {
        peak = std::max(peak, buf.capacity());
        if (buf.size() > handed && !stopped) {
            // The checksum takes in only bytes handed on, so out.sum is complete only after the
            // final hand_on.
            sum = adler32(buf.data() + handed, buf.size() - handed, sum);
            stopped = !sink(buf.data() + handed, buf.size() - handed);
        }
        handed = buf.size();
        if (buf.size() > WINDOW) {
            buf.erase(buf.begin(), buf.end() - long(WINDOW));
            handed = WINDOW;
        }
    }
    void maybe_hand_on() {
        // Waiting for three windows means each erase drops at least 64 KiB and moves only 32 KiB.
        if (buf.size() >= KEEP_AT_MOST)
            hand_on();
    }
};

const char* codes(reader& r, output& out, const huffman& lit, const huffman& dist) {
    const size_t max_out = out.max_out;
    for (;;) {
        const int sym = r.decode(lit);
        if (sym < 0)
            return r.past_end ? "the data ends early" : "bad compressed data";
        // Done before the symbol is written, so the buffer shrinks only between symbols. A stop
        // returns no error; the caller looks at out.stopped.
        out.maybe_hand_on();
        if (out.stopped)
            return nullptr;
        if (sym < 256) {
            if (out.size() >= max_out)
                return "more data than the image holds";
            out.push_back(uint8_t(sym));
            continue;
        }
        if (sym == 256)
            return nullptr;
        // The fixed code can yield 286 and 287, which have no entry in the length tables.
        if (sym - 257 >= 29)
            return "bad compressed data";
        // A failed read of the extra bits shows up in the next decode, which returns -1 once
        // past_end is set.
        const size_t len = LENGTH_BASE[sym - 257] + size_t(r.bits(LENGTH_EXTRA[sym - 257]));
        const int dsym = r.decode(dist);
        if (dsym < 0 || dsym >= 30)
            return r.past_end ? "the data ends early" : "bad compressed data";
        const size_t d = DIST_BASE[dsym] + size_t(r.bits(DIST_EXTRA[dsym]));
        if (r.past_end)
            return "the data ends early";
        if (d > out.size())
            return "bad compressed data";
        if (out.size() + len > max_out)
            return "more data than the image holds";
        out.copy_match(d, len);
    }
}

const char* dynamic_codes(reader& r, huffman& lit, huffman& dist) {
    const int nlen = r.bits(5) + 257, ndist = r.bits(5) + 1, ncode = r.bits(4) + 4;
    // These limits also keep the lengths read below, at most 286 + 30 = 316, within the array of
    // 320.
    if (r.past_end || nlen > 286 || ndist > 30)
        return "bad compressed data";
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i)
        lengths[LENGTHS_ORDER[i]] = uint8_t(r.bits(3));
    huffman lencode;
    if (r.past_end || !build(lencode, lengths, 19, code_kind::lengths))
        return "bad compressed data";
    std::memset(lengths, 0, sizeof lengths);
    int i = 0;
    // Literal and distance lengths form one sequence, so a repeat may run across from the first to
    // the second.
    while (i < nlen + ndist) {
        int sym = r.decode(lencode);
        if (sym < 0)
            return r.past_end ? "the data ends early" : "bad compressed data";
        if (sym < 16) {
            lengths[i++] = uint8_t(sym);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (sym == 16) {
            // Symbol 16 repeats the length before it, so it cannot come first.
            if (i == 0)
                return "bad compressed data";
            value = lengths[i - 1];
            repeat = 3 + r.bits(2);
        } else if (sym == 17) {
            repeat = 3 + r.bits(3);
        } else {
            repeat = 11 + r.bits(7);
        }
        if (i + repeat > nlen + ndist)
            return "bad compressed data";
        while (repeat-- > 0)
            lengths[i++] = value;
    }
    // Symbol 256 ends a block, so a code without it could never finish one. A distance code with
    // no lengths passes: a block of literals alone needs none.
    if (lengths[256] == 0 || !build(lit, lengths, nlen, code_kind::literals) ||
        !build(dist, lengths + nlen, ndist, code_kind::literals))
        return "bad compressed data";
    return nullptr;
}

void fixed_codes(huffman& lit, huffman& dist) {
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    // The result needs no check: both fixed codes are complete.
    build(lit, lengths, 288, code_kind::literals);
    for (int i = 0; i < 32; ++i)
        lengths[i] = 5;
    build(dist, lengths, 32, code_kind::literals);  // 30 and 31 are no distance; decoding refuses them
}

}  // namespace

reason zlib_inflate_stream(const uint8_t* in, size_t size, size_t max_out, const inflate_sink& sink,
                           inflate_result* result) {
    inflate_result local;
    inflate_result& res = result != nullptr ? *result : local;
    res = inflate_result{};
    // The two header bytes, read as one big-endian number, must divide by 31: 0x78 0x9C is 30876 =
    // 31 * 996.
    if (size < 2 || (in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 || (in[0] * 256 + in[1]) % 31 != 0)
        return "not a zlib stream";
    if (in[1] & 0x20)
        return "a preset dictionary is not supported";
    reader r{in, size, 2};
    output out{sink, max_out, {}};
    huffman lit, dist;
    int last;
    do {
        last = r.bits(1);
        const int type = r.bits(2);
        if (r.past_end)
            return "the data ends early";
        const char* why = nullptr;
        if (type == 0) {
            // A stored block starts at a byte boundary; the bits dropped are the rest of the byte
            // already read.
            r.bitbuf = 0;
            r.bitcount = 0;
            if (r.at + 4 > size)
                return "the data ends early";
            const size_t len = in[r.at] | in[r.at + 1] << 8;
            const size_t nlen = in[r.at + 2] | in[r.at + 3] << 8;
            r.at += 4;
            // The length comes twice, the second time with its bits inverted: 0x0005 goes with
            // 0xFFFA.
            if (len != (~nlen & 0xFFFF))
                return "bad compressed data";
            if (r.at + len > size)
                return "the data ends early";
            if (out.size() + len > max_out)
                return "more data than the image holds";
            out.maybe_hand_on();
            out.buf.insert(out.buf.end(), in + r.at, in + r.at + len);
            out.total += len;
            r.at += len;
        } else if (type == 1) {
            fixed_codes(lit, dist);
            why = codes(r, out, lit, dist);
        } else if (type == 2) {
            why = dynamic_codes(r, lit, dist);
            if (why == nullptr)
                why = codes(r, out, lit, dist);
        } else {
            why = "bad compressed data";
        }
        if (why != nullptr)
            return why;
        if (out.stopped)
            break;
    } while (!last);
    // Must come before the checksum is compared, and the sink may still stop at this last piece.
    out.hand_on();
    res.peak_bytes = out.peak;
    res.total_out = out.total;
    if (out.stopped) {
        // used_in stays 0 here, as the end of the stream was not reached.
        res.stopped = true;
        return "";
    }
    if (r.at + 4 > size)
        return "the data ends early";
    const uint32_t sum =
        uint32_t(in[r.at]) << 24 | uint32_t(in[r.at + 1]) << 16 | uint32_t(in[r.at + 2]) << 8 | in[r.at + 3];
    // By now the sink has had every byte, so a caller must drop what it took when this fails.
    if (sum != out.sum)
        return "the data is damaged (checksum)";
    res.used_in = r.at + 4;
    return "";
}

// On failure out may hold the pieces handed over before the error.
reason zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out) {
    out.clear();  // keeps what the caller reserved
    return zlib_inflate_stream(in.data(), in.size(), max_out, [&](const uint8_t* p, size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
}
