// zlib streams: a small, careful inflate (every length and distance is
// checked against what is there) and a simple deflate with fixed codes,
// which packs our mostly flat pictures well enough.
#include "png/inflate.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int MAX_BITS = 15;

uint32_t adler32(const uint8_t* p, size_t n)
{
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < n; ++i) {
        a = (a + p[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// A canonical Huffman code as counts per length and symbols in code order.
struct huffman {
    uint16_t count[MAX_BITS + 1];
    uint16_t symbol[288];
};

// False when the lengths do not make a usable code (over-subscribed).
bool build(huffman& h, const uint8_t* lengths, int n)
{
    std::memset(h.count, 0, sizeof h.count);
    for (int i = 0; i < n; ++i)
        ++h.count[lengths[i]];
    if (h.count[0] == n)
        return true;  // no codes: decoding any symbol then fails
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0)
            return false;
    }
    uint16_t offs[MAX_BITS + 2];
    offs[1] = 0;
    for (int len = 1; len <= MAX_BITS; ++len)
        offs[len + 1] = uint16_t(offs[len] + h.count[len]);
    for (int i = 0; i < n; ++i)
        if (lengths[i] != 0)
            h.symbol[offs[lengths[i]]++] = uint16_t(i);
    return true;
}

struct reader {
    const std::vector<uint8_t>& in;
    size_t at;
    uint32_t bitbuf = 0;
    int bitcount = 0;
    bool past_end = false;

    int bits(int need)
    {
        uint32_t v = bitbuf;
        while (bitcount < need) {
            if (at >= in.size()) {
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
    int decode(const huffman& h)
    {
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

const char* codes(reader& r, std::vector<uint8_t>& out, size_t max_out, const huffman& lit, const huffman& dist)
{
    for (;;) {
        const int sym = r.decode(lit);
        if (sym < 0)
            return r.past_end ? "the data ends early" : "bad compressed data";
        if (sym < 256) {
            if (out.size() >= max_out)
                return "more data than the image holds";
            out.push_back(uint8_t(sym));
            continue;
        }
        if (sym == 256)
            return nullptr;
        if (sym - 257 >= 29)
            return "bad compressed data";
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
        for (size_t i = 0; i < len; ++i)
            out.push_back(out[out.size() - d]);
    }
}

const char* dynamic_codes(reader& r, huffman& lit, huffman& dist)
{
    const int nlen = r.bits(5) + 257, ndist = r.bits(5) + 1, ncode = r.bits(4) + 4;
    if (r.past_end || nlen > 286 || ndist > 30)
        return "bad compressed data";
    static constexpr uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i)
        lengths[order[i]] = uint8_t(r.bits(3));
    huffman lencode;
    if (r.past_end || !build(lencode, lengths, 19))
        return "bad compressed data";
    std::memset(lengths, 0, sizeof lengths);
    int i = 0;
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
    if (lengths[256] == 0 || !build(lit, lengths, nlen) || !build(dist, lengths + nlen, ndist))
        return "bad compressed data";
    return nullptr;
}

void fixed_codes(huffman& lit, huffman& dist)
{
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    build(lit, lengths, 288);
    for (int i = 0; i < 30; ++i)
        lengths[i] = 5;
    build(dist, lengths, 30);
}

// Bits go out least significant first; Huffman codes most significant first.
struct writer {
    std::vector<uint8_t>& out;
    uint32_t bitbuf = 0;
    int bitcount = 0;

    void bits(uint32_t v, int n)
    {
        bitbuf |= v << bitcount;
        bitcount += n;
        while (bitcount >= 8) {
            out.push_back(uint8_t(bitbuf));
            bitbuf >>= 8;
            bitcount -= 8;
        }
    }
    void code(uint32_t c, int n)
    {
        uint32_t rev = 0;
        for (int i = 0; i < n; ++i)
            rev |= ((c >> i) & 1) << (n - 1 - i);
        bits(rev, n);
    }
    void literal(int sym)
    {
        if (sym < 144)
            code(0x30 + sym, 8);
        else if (sym < 256)
            code(0x190 + sym - 144, 9);
        else if (sym < 280)
            code(sym - 256, 7);
        else
            code(0xC0 + sym - 280, 8);
    }
    void flush()
    {
        if (bitcount > 0)
            out.push_back(uint8_t(bitbuf));
        bitbuf = 0;
        bitcount = 0;
    }
};

void match(writer& w, size_t len, size_t dist)
{
    int l = 28;
    while (LENGTH_BASE[l] > len)
        --l;
    w.literal(257 + l);
    w.bits(uint32_t(len - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
    int d = 29;
    while (DIST_BASE[d] > dist)
        --d;
    w.code(uint32_t(d), 5);
    w.bits(uint32_t(dist - DIST_BASE[d]), DIST_EXTRA[d]);
}

}  // namespace

std::string zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out)
{
    out.clear();  // keeps what the caller reserved
    if (in.size() < 2 || (in[0] & 0x0F) != 8 || (in[0] >> 4) > 7 || (in[0] * 256 + in[1]) % 31 != 0)
        return "not a zlib stream";
    if (in[1] & 0x20)
        return "a preset dictionary is not supported";
    reader r{in, 2};
    huffman lit, dist;
    int last;
    do {
        last = r.bits(1);
        const int type = r.bits(2);
        if (r.past_end)
            return "the data ends early";
        const char* why = nullptr;
        if (type == 0) {
            r.bitbuf = 0;
            r.bitcount = 0;
            if (r.at + 4 > in.size())
                return "the data ends early";
            const size_t len = in[r.at] | in[r.at + 1] << 8;
            const size_t nlen = in[r.at + 2] | in[r.at + 3] << 8;
            r.at += 4;
            if (len != (~nlen & 0xFFFF))
                return "bad compressed data";
            if (r.at + len > in.size())
                return "the data ends early";
            if (out.size() + len > max_out)
                return "more data than the image holds";
            out.insert(out.end(), in.begin() + long(r.at), in.begin() + long(r.at + len));
            r.at += len;
        } else if (type == 1) {
            fixed_codes(lit, dist);
            why = codes(r, out, max_out, lit, dist);
        } else if (type == 2) {
            why = dynamic_codes(r, lit, dist);
            if (why == nullptr)
                why = codes(r, out, max_out, lit, dist);
        } else {
            why = "bad compressed data";
        }
        if (why != nullptr)
            return why;
    } while (!last);
    if (r.at + 4 > in.size())
        return "the data ends early";
    const uint32_t sum = uint32_t(in[r.at]) << 24 | uint32_t(in[r.at + 1]) << 16 | uint32_t(in[r.at + 2]) << 8 |
                         in[r.at + 3];
    if (sum != adler32(out.data(), out.size()))
        return "the data is damaged (checksum)";
    return "";
}

namespace {

constexpr size_t WINDOW = 32768, MIN_MATCH = 3, MAX_MATCH = 258;
constexpr int HASH_BITS = 15, CHAIN = 64;

}  // namespace

struct zlib_deflater::state {
    std::vector<uint8_t> out = {0x78, 0x01};
    writer w{out};
    // The bytes from absolute position base on: the window behind the next
    // byte to pack, and what waits for a whole match's lookahead.
    std::vector<uint8_t> data;
    uint64_t base = 0, next = 0;
    // Hash chains by absolute position; prev is a ring over the window.
    std::vector<int64_t> head = std::vector<int64_t>(size_t(1) << HASH_BITS, -1);
    std::vector<int64_t> prev = std::vector<int64_t>(WINDOW, -1);
    uint32_t a = 1, b = 0;  // Adler-32 so far
    bool finished = false;

    uint8_t at(uint64_t i) const { return data[size_t(i - base)]; }
    uint64_t end() const { return base + data.size(); }
    uint32_t hash(uint64_t i) const
    {
        return (uint32_t(at(i)) << 10 ^ uint32_t(at(i + 1)) << 5 ^ at(i + 2)) & ((1u << HASH_BITS) - 1);
    }
    void insert(uint64_t i)
    {
        if (i + MIN_MATCH > end())
            return;
        const uint32_t h = hash(i);
        prev[size_t(i % WINDOW)] = head[h];
        head[h] = int64_t(i);
    }
    // Packs what has lookahead enough (everything when `all`): room for the
    // longest match and the hashes of all its bytes, so the stream is the
    // same in whatever pieces the data comes.
    void pack(bool all)
    {
        while (next < end() && (all || end() - next >= MAX_MATCH + MIN_MATCH)) {
            const uint64_t i = next;
            size_t best = 0, bestdist = 0;
            if (i + MIN_MATCH <= end()) {
                int64_t cand = head[hash(i)];
                for (int steps = 0; cand >= 0 && i - uint64_t(cand) <= WINDOW && steps < CHAIN; ++steps) {
                    const size_t limit = size_t(std::min<uint64_t>(MAX_MATCH, end() - i));
                    size_t len = 0;
                    while (len < limit && at(uint64_t(cand) + len) == at(i + len))
                        ++len;
                    if (len > best) {
                        best = len;
                        bestdist = size_t(i - uint64_t(cand));
                        if (len == limit)
                            break;
                    }
                    const int64_t older = prev[size_t(uint64_t(cand) % WINDOW)];
                    if (older >= cand)
                        break;  // a ring slot taken over by a newer position
                    cand = older;
                }
            }
            if (best >= MIN_MATCH) {
                match(w, best, bestdist);
                for (size_t k = 0; k < best; ++k)
                    insert(i + k);
                next = i + best;
            } else {
                w.literal(at(i));
                insert(i);
                next = i + 1;
            }
        }
        // Keep one window behind the next byte; drop the rest now and then.
        if (next - base > 2 * WINDOW) {
            const size_t drop = size_t(next - WINDOW - base);
            data.erase(data.begin(), data.begin() + long(drop));
            base += drop;
        }
    }
};

zlib_deflater::zlib_deflater() : s_(std::make_unique<state>())
{
    s_->w.bits(1, 1);  // one last block
    s_->w.bits(1, 2);  // of fixed codes
}

zlib_deflater::~zlib_deflater() = default;

void zlib_deflater::add(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        s_->a = (s_->a + p[i]) % 65521;
        s_->b = (s_->b + s_->a) % 65521;
    }
    s_->data.insert(s_->data.end(), p, p + n);
    s_->pack(false);
}

void zlib_deflater::finish()
{
    if (s_->finished)
        return;
    s_->pack(true);
    s_->w.literal(256);
    s_->w.flush();
    const uint32_t sum = s_->b << 16 | s_->a;
    for (int sh = 24; sh >= 0; sh -= 8)
        s_->out.push_back(uint8_t(sum >> sh));
    s_->finished = true;
}

std::vector<uint8_t> zlib_deflater::take()
{
    std::vector<uint8_t> got;
    got.swap(s_->out);
    return got;
}

std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data)
{
    zlib_deflater z;
    z.add(data.data(), data.size());
    z.finish();
    return z.take();
}
