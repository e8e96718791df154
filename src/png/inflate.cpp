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
constexpr uint16_t DIST_BASE[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int MAX_BITS = 15;

uint32_t adler32(const uint8_t* p, size_t n, uint32_t sum = 1) {
    // 5552 bytes are the most whose sums cannot overflow 32 bits before
    // they are reduced.
    constexpr size_t RUN = 5552;
    uint32_t a = sum & 0xFFFF, b = sum >> 16;
    while (n > 0) {
        const size_t k = std::min(n, RUN);
        for (size_t i = 0; i < k; ++i) {
            a += p[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        p += k;
        n -= k;
    }
    return b << 16 | a;
}

// A canonical Huffman code as counts per length and symbols in code order.
struct huffman {
    uint16_t count[MAX_BITS + 1];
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
    int left = 1;
    for (int len = 1; len <= MAX_BITS; ++len) {
        left <<= 1;
        left -= h.count[len];
        if (left < 0)
            return false;
    }
    if (left > 0 && !(kind == code_kind::literals && h.count[1] == 1 && h.count[0] == n - 1))
        return false;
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
    const uint8_t* in;
    size_t size;
    size_t at;
    uint32_t bitbuf = 0;
    int bitcount = 0;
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
        const size_t from = buf.size() - d;
        buf.resize(buf.size() + len);
        uint8_t* p = buf.data();
        for (size_t i = 0; i < len; ++i)
            p[from + d + i] = p[from + i];
        total += len;
    }
    // Hands on what is new and drops what no match can reach any more.
    void hand_on() {
        peak = std::max(peak, buf.capacity());
        if (buf.size() > handed && !stopped) {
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
        out.copy_match(d, len);
    }
}

const char* dynamic_codes(reader& r, huffman& lit, huffman& dist) {
    const int nlen = r.bits(5) + 257, ndist = r.bits(5) + 1, ncode = r.bits(4) + 4;
    if (r.past_end || nlen > 286 || ndist > 30)
        return "bad compressed data";
    static constexpr uint8_t CODE_LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t lengths[320] = {};
    for (int i = 0; i < ncode; ++i)
        lengths[CODE_LENGTH_ORDER[i]] = uint8_t(r.bits(3));
    huffman lencode;
    if (r.past_end || !build(lencode, lengths, 19, code_kind::lengths))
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
    if (lengths[256] == 0 || !build(lit, lengths, nlen, code_kind::literals) ||
        !build(dist, lengths + nlen, ndist, code_kind::literals))
        return "bad compressed data";
    return nullptr;
}

void fixed_codes(huffman& lit, huffman& dist) {
    uint8_t lengths[288];
    for (int i = 0; i < 288; ++i)
        lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    build(lit, lengths, 288, code_kind::literals);
    for (int i = 0; i < 32; ++i)
        lengths[i] = 5;
    build(dist, lengths, 32, code_kind::literals);  // 30 and 31 are no distance; decoding refuses them
}

// Bits go out least significant first; Huffman codes most significant first.
struct writer {
    std::vector<uint8_t>& out;
    uint32_t bitbuf = 0;
    int bitcount = 0;

    void bits(uint32_t v, int n) {
        bitbuf |= v << bitcount;
        bitcount += n;
        while (bitcount >= 8) {
            out.push_back(uint8_t(bitbuf));
            bitbuf >>= 8;
            bitcount -= 8;
        }
    }
    void code(uint32_t c, int n) {
        uint32_t rev = 0;
        for (int i = 0; i < n; ++i)
            rev |= ((c >> i) & 1) << (n - 1 - i);
        bits(rev, n);
    }
    void literal(int sym) {
        if (sym < 144)
            code(0x30 + sym, 8);
        else if (sym < 256)
            code(0x190 + sym - 144, 9);
        else if (sym < 280)
            code(sym - 256, 7);
        else
            code(0xC0 + sym - 280, 8);
    }
    void flush() {
        if (bitcount > 0)
            out.push_back(uint8_t(bitbuf));
        bitbuf = 0;
        bitcount = 0;
    }
};

void match(writer& w, size_t len, size_t dist) {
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

reason zlib_inflate_stream(const uint8_t* in, size_t size, size_t max_out, const inflate_sink& sink,
                           inflate_result* result) {
    inflate_result local;
    inflate_result& res = result != nullptr ? *result : local;
    res = inflate_result{};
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
            r.bitbuf = 0;
            r.bitcount = 0;
            if (r.at + 4 > size)
                return "the data ends early";
            const size_t len = in[r.at] | in[r.at + 1] << 8;
            const size_t nlen = in[r.at + 2] | in[r.at + 3] << 8;
            r.at += 4;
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
    out.hand_on();
    res.peak_bytes = out.peak;
    res.total_out = out.total;
    if (out.stopped) {
        res.stopped = true;
        return "";
    }
    if (r.at + 4 > size)
        return "the data ends early";
    const uint32_t sum =
        uint32_t(in[r.at]) << 24 | uint32_t(in[r.at + 1]) << 16 | uint32_t(in[r.at + 2]) << 8 | in[r.at + 3];
    if (sum != out.sum)
        return "the data is damaged (checksum)";
    res.used_in = r.at + 4;
    return "";
}

reason zlib_inflate(const std::vector<uint8_t>& in, size_t max_out, std::vector<uint8_t>& out) {
    out.clear();  // keeps what the caller reserved
    return zlib_inflate_stream(in.data(), in.size(), max_out, [&](const uint8_t* p, size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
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
    uint32_t hash(uint64_t i) const {
        return (uint32_t(at(i)) << 10 ^ uint32_t(at(i + 1)) << 5 ^ at(i + 2)) & ((1u << HASH_BITS) - 1);
    }
    void insert(uint64_t i) {
        if (i + MIN_MATCH > end())
            return;
        const uint32_t h = hash(i);
        prev[size_t(i % WINDOW)] = head[h];
        head[h] = int64_t(i);
    }
    // Packs what has lookahead enough (everything when `all`): room for the
    // longest match and the hashes of all its bytes, so the stream is the
    // same in whatever pieces the data comes.
    void pack(bool all) {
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

zlib_deflater::zlib_deflater() : s_(std::make_unique<state>()) {
    s_->w.bits(1, 1);  // one last block
    s_->w.bits(1, 2);  // of fixed codes
}

zlib_deflater::~zlib_deflater() = default;

void zlib_deflater::add(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        s_->a = (s_->a + p[i]) % 65521;
        s_->b = (s_->b + s_->a) % 65521;
    }
    s_->data.insert(s_->data.end(), p, p + n);
    s_->pack(false);
}

void zlib_deflater::finish() {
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

std::vector<uint8_t> zlib_deflater::take() {
    std::vector<uint8_t> got;
    got.swap(s_->out);
    return got;
}

std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data) {
    zlib_deflater z;
    z.add(data.data(), data.size());
    z.finish();
    return z.take();
}
