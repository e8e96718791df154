// The deflate, done the way zlib does it at its default level, so that our
// PNGs are as small as zlib's and made as fast: strings found through hash
// chains over a 32 KiB window, each match weighed against one starting a
// byte later (lazy matching), and every block of up to 16383 symbols sent
// with whichever costs least: its own Huffman codes, the fixed ones, or
// stored as it is.
#include "png/deflate.h"

#include <bit>
#include <cstring>

#include "png/zlibformat.h"

using namespace zlib_format;

namespace {

constexpr unsigned WSIZE = 32768, WMASK = WSIZE - 1;
constexpr unsigned MIN_MATCH = 3, MAX_MATCH = 258;
// Room kept ahead of the next byte while more data may come: the longest
// match and the next string's hash.
constexpr unsigned MIN_LOOKAHEAD = MAX_MATCH + MIN_MATCH + 1;
constexpr unsigned MAX_DIST = WSIZE - MIN_LOOKAHEAD;
constexpr unsigned HASH_BITS = 15, HASH_SIZE = 1u << HASH_BITS, HASH_MASK = HASH_SIZE - 1;
// A three-byte match this far back costs more than its three literals.
constexpr unsigned TOO_FAR = 4096;
// zlib's level 6: how hard a match is looked for.
constexpr unsigned GOOD_LENGTH = 8, MAX_LAZY = 16, NICE_LENGTH = 128, MAX_CHAIN = 128;
constexpr unsigned BLOCK_SYMBOLS = 16383;
constexpr int LIT_CODES = 286, DIST_CODES = 30, LEN_CODES = 19, END_BLOCK = 256;
constexpr int MAX_LEN_BITS = 7;
// A stored block is a choice only while its bytes are still in the window,
// however the data came: the window always keeps this many behind.
constexpr unsigned MAX_STORED = MAX_DIST;

struct code_tables {
    uint8_t length_code[256];  // match length - 3 -> length code - 257
    uint8_t dist_code[512];    // distance - 1 -> distance code, the far ones by 128s
    code_tables() {
        int code = 0;
        for (int len = 0; len < 256; ++len) {
            while (code < 28 && LENGTH_BASE[code + 1] - 3 <= len)
                ++code;
            length_code[len] = uint8_t(code);
        }
        for (int d = 0; d < 256; ++d)
            dist_code[d] = near_code(d + 1);
        for (int d = 256; d < 512; ++d)
            dist_code[d] = near_code(((d - 256) << 7) + 1);
    }
    static uint8_t near_code(int dist) {
        int c = 29;
        while (DIST_BASE[c] > dist)
            --c;
        return uint8_t(c);
    }
    unsigned distance(unsigned dist) const {
        return dist <= 256 ? dist_code[dist - 1] : dist_code[256 + ((dist - 1) >> 7)];
    }
};
const code_tables& tables() {
    static const code_tables t;
    return t;
}

// A Huffman code: each symbol's length and its code, bit-reversed as it is sent.
struct huffman_code {
    uint8_t len[LIT_CODES + 2] = {};
    uint16_t code[LIT_CODES + 2] = {};
};

// Lengths of an optimal code for the frequencies, none over max_bits, and at
// least two codes (as inflaters expect of every code but the lengths' own).
// The lengths come from the in-place method of Moffat and Katajainen over the
// symbols sorted by frequency; a code too deep is evened out by moving leaves
// up the tree until the lengths fit again.
void code_lengths(const uint32_t* freq, int n, int max_bits, uint8_t* len) {
    struct leaf {
        uint32_t freq;
        uint16_t sym;
    };
    leaf leaves[LIT_CODES + 2];
    int used = 0;
    for (int s = 0; s < n; ++s) {
        len[s] = 0;
        if (freq[s] != 0)
            leaves[used++] = {freq[s], uint16_t(s)};
    }
    for (int s = 0; used < 2; ++s)
        if (freq[s] == 0)
            leaves[used++] = {1, uint16_t(s)};
    std::stable_sort(leaves, leaves + used, [](const leaf& a, const leaf& b) { return a.freq < b.freq; });
    uint32_t a[LIT_CODES + 2];
    for (int i = 0; i < used; ++i)
        a[i] = leaves[i].freq;
    // Parents' weights, then depths, then each leaf's depth, in place.
    a[0] += a[1];
    int root = 0, next_leaf = 2;
    for (int next = 1; next < used - 1; ++next) {
        if (next_leaf >= used || a[root] < a[next_leaf]) {
            a[next] = a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] = a[next_leaf++];
        }
        if (next_leaf >= used || (root < next && a[root] < a[next_leaf])) {
            a[next] += a[root];
            a[root++] = uint32_t(next);
        } else {
            a[next] += a[next_leaf++];
        }
    }
    a[used - 2] = 0;
    for (int next = used - 3; next >= 0; --next)
        a[next] = a[a[next]] + 1;
    int avail = 1, taken = 0, depth = 0, next = used - 1;
    root = used - 2;
    while (avail > 0) {
        while (root >= 0 && int(a[root]) == depth) {
            ++taken;
            --root;
        }
        while (avail > taken) {
            a[next--] = uint32_t(depth);
            --avail;
        }
        avail = 2 * taken;
        ++depth;
        taken = 0;
    }
    // a[i] is now the length of the i-th rarest leaf.
    int count[33] = {};
    for (int i = 0; i < used; ++i)
        ++count[std::min<int>(int(a[i]), 32)];
    for (int b = max_bits + 1; b <= 32; ++b) {
        count[max_bits] += count[b];
        count[b] = 0;
    }
    uint32_t total = 0;
    for (int b = 1; b <= max_bits; ++b)
        total += uint32_t(count[b]) << (max_bits - b);
    while (total > (1u << max_bits)) {
        --count[max_bits];
        for (int b = max_bits - 1; b > 0; --b)
            if (count[b] != 0) {
                --count[b];
                count[b + 1] += 2;
                break;
            }
        --total;
    }
    // The rarest symbols get the longest codes.
    int i = 0;
    for (int b = max_bits; b >= 1; --b)
        for (int k = count[b]; k > 0; --k)
            len[leaves[i++].sym] = uint8_t(b);
}

// The canonical codes of the lengths, bit-reversed for sending.
void assign_codes(huffman_code& h, int n) {
    uint16_t count[MAX_BITS + 1] = {}, next[MAX_BITS + 1] = {};
    for (int s = 0; s < n; ++s)
        ++count[h.len[s]];
    count[0] = 0;
    unsigned code = 0;
    for (int b = 1; b <= MAX_BITS; ++b) {
        code = (code + count[b - 1]) << 1;
        next[b] = uint16_t(code);
    }
    for (int s = 0; s < n; ++s) {
        const int l = h.len[s];
        if (l == 0)
            continue;
        const unsigned c = next[l]++;
        unsigned rev = 0;
        for (int k = 0; k < l; ++k)
            rev |= ((c >> k) & 1u) << (l - 1 - k);
        h.code[s] = uint16_t(rev);
    }
}

const huffman_code& fixed_literals() {
    static const huffman_code h = [] {
        huffman_code f;
        for (int s = 0; s < 288 && s < LIT_CODES + 2; ++s)
            f.len[s] = uint8_t(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
        assign_codes(f, LIT_CODES + 2);
        return f;
    }();
    return h;
}

const huffman_code& fixed_distances() {
    static const huffman_code h = [] {
        huffman_code f;
        for (int s = 0; s < DIST_CODES; ++s)
            f.len[s] = 5;
        assign_codes(f, DIST_CODES);
        return f;
    }();
    return h;
}

// The run-length form of a block's code lengths: symbols 0-15 a length, 16
// repeats the last 3-6 times, 17 and 18 give 3-10 and 11-138 zeros.
struct length_op {
    uint8_t sym, extra;
};

void run_lengths(const uint8_t* len, int n, std::vector<length_op>& ops) {
    int prev = -1, count = 0;
    int max_count = len[0] == 0 ? 138 : 7, min_count = len[0] == 0 ? 3 : 4;
    for (int i = 0; i < n; ++i) {
        const int cur = len[i];
        const int nextlen = i + 1 < n ? len[i + 1] : -1;
        if (++count < max_count && cur == nextlen)
            continue;
        if (count < min_count) {
            for (; count > 0; --count)
                ops.push_back({uint8_t(cur), 0});
        } else if (cur != 0) {
            if (cur != prev) {
                ops.push_back({uint8_t(cur), 0});
                --count;
            }
            ops.push_back({16, uint8_t(count - 3)});
        } else if (count <= 10) {
            ops.push_back({17, uint8_t(count - 3)});
        } else {
            ops.push_back({18, uint8_t(count - 11)});
        }
        count = 0;
        prev = cur;
        if (nextlen == 0) {
            max_count = 138;
            min_count = 3;
        } else if (cur == nextlen) {
            max_count = 6;
            min_count = 3;
        } else {
            max_count = 7;
            min_count = 4;
        }
    }
}

constexpr uint8_t LENGTH_OP_EXTRA[3] = {2, 3, 7};

}  // namespace

struct zlib_deflater::state {
    std::vector<uint8_t> out = {0x78, 0x9C};  // deflate, 32 KiB window, default level
    uint64_t bitbuf = 0;
    int bitcount = 0;

    // Two windows, and slack so that a comparison may look one match past
    // the data without leaving the buffer.
    std::vector<uint8_t> window = std::vector<uint8_t>(2 * WSIZE + MAX_MATCH + 16, 0);
    // Positions in the window; 0 is no position, as in zlib.
    std::vector<uint16_t> head = std::vector<uint16_t>(HASH_SIZE, 0);
    std::vector<uint16_t> prev = std::vector<uint16_t>(WSIZE, 0);
    unsigned strstart = 0, lookahead = 0;
    long block_start = 0;
    unsigned match_length = MIN_MATCH - 1, match_start = 0, prev_length = MIN_MATCH - 1, prev_match = 0;
    bool match_available = false;

    // The block's symbols: a distance (0 for a literal) and a literal or
    // match length - 3; and how often each code occurs.
    std::vector<uint16_t> sym_dist = std::vector<uint16_t>(BLOCK_SYMBOLS);
    std::vector<uint8_t> sym_lc = std::vector<uint8_t>(BLOCK_SYMBOLS);
    unsigned nsyms = 0;
    uint32_t lit_freq[LIT_CODES + 2] = {}, dist_freq[DIST_CODES] = {};

    uint32_t adler = 1;
    bool finished = false;

    void bits(uint32_t v, int n) {
        bitbuf |= uint64_t(v) << bitcount;
        bitcount += n;
        if (bitcount >= 32) {
            const size_t at = out.size();
            out.resize(at + 4);
            const uint32_t w = uint32_t(bitbuf);
            for (int i = 0; i < 4; ++i)
                out[at + size_t(i)] = uint8_t(w >> (8 * i));
            bitbuf >>= 32;
            bitcount -= 32;
        }
    }
    void align() {
        while (bitcount > 0) {
            out.push_back(uint8_t(bitbuf));
            bitbuf >>= 8;
            bitcount = std::max(0, bitcount - 8);
        }
        bitbuf = 0;
    }

    unsigned hash(unsigned pos) const {
        return (unsigned(window[pos]) << 10 ^ unsigned(window[pos + 1]) << 5 ^ window[pos + 2]) & HASH_MASK;
    }
    // Enters the string at pos; the chain's last position before it.
    unsigned insert(unsigned pos) {
        const unsigned h = hash(pos);
        const unsigned older = head[h];
        prev[pos & WMASK] = uint16_t(older);
        head[h] = uint16_t(pos);
        return older;
    }

    // How far the bytes at a and b agree, up to max.
    static unsigned common_length(const uint8_t* a, const uint8_t* b, unsigned max) {
        unsigned n = 0;
        if constexpr (std::endian::native == std::endian::little) {
            while (n + 8 <= max) {
                uint64_t x, y;
                std::memcpy(&x, a + n, 8);
                std::memcpy(&y, b + n, 8);
                if (x != y)
                    return n + unsigned(std::countr_zero(x ^ y) >> 3);
                n += 8;
            }
        }
        while (n < max && a[n] == b[n])
            ++n;
        return n;
    }

    unsigned longest_match(unsigned cur) {
        unsigned chain = MAX_CHAIN;
        const uint8_t* scan = &window[strstart];
        unsigned best = prev_length;
        const unsigned nice = std::min(NICE_LENGTH, lookahead);
        const unsigned max = std::min(MAX_MATCH, lookahead);
        const unsigned limit = strstart > MAX_DIST ? strstart - MAX_DIST : 0;
        if (prev_length >= GOOD_LENGTH)
            chain >>= 2;
        uint16_t scan_start, scan_end;
        std::memcpy(&scan_start, scan, 2);
        std::memcpy(&scan_end, scan + best - 1, 2);
        do {
            const uint8_t* m = &window[cur];
            // The quick refusal: the two bytes that would make it longer, and the first two.
            uint16_t m_start, m_end;
            std::memcpy(&m_end, m + best - 1, 2);
            std::memcpy(&m_start, m, 2);
            if (m_end != scan_end || m_start != scan_start)
                continue;
            const unsigned len = 2 + common_length(m + 2, scan + 2, max - 2);
            if (len > best) {
                match_start = cur;
                best = len;
                if (len >= nice)
                    break;
                std::memcpy(&scan_end, scan + best - 1, 2);
            }
        } while ((cur = prev[cur & WMASK]) > limit && --chain != 0);
        return std::min(best, lookahead);
    }

    void tally_literal(uint8_t c) {
        sym_dist[nsyms] = 0;
        sym_lc[nsyms++] = c;
        ++lit_freq[c];
    }
    void tally_match(unsigned dist, unsigned len) {
        sym_dist[nsyms] = uint16_t(dist);
        sym_lc[nsyms++] = uint8_t(len - MIN_MATCH);
        ++lit_freq[tables().length_code[len - MIN_MATCH] + 257];
        ++dist_freq[tables().distance(dist)];
    }

    void send_symbols(const huffman_code& lit, const huffman_code& dist) {
        const code_tables& t = tables();
        for (unsigned i = 0; i < nsyms; ++i) {
            const unsigned d = sym_dist[i], lc = sym_lc[i];
            if (d == 0) {
                bits(lit.code[lc], lit.len[lc]);
                continue;
            }
            const unsigned lcode = t.length_code[lc];
            bits(lit.code[lcode + 257], lit.len[lcode + 257]);
            if (LENGTH_EXTRA[lcode] != 0)
                bits(lc + MIN_MATCH - LENGTH_BASE[lcode], LENGTH_EXTRA[lcode]);
            const unsigned dcode = t.distance(d);
            bits(dist.code[dcode], dist.len[dcode]);
            if (DIST_EXTRA[dcode] != 0)
                bits(d - DIST_BASE[dcode], DIST_EXTRA[dcode]);
        }
        bits(lit.code[END_BLOCK], lit.len[END_BLOCK]);
    }

    // The bits the block's symbols take in the given codes.
    uint64_t symbols_cost(const huffman_code& lit, const huffman_code& dist) const {
        uint64_t cost = 0;
        for (int s = 0; s < LIT_CODES; ++s)
            cost += uint64_t(lit_freq[s]) * (lit.len[s] + (s > 256 ? LENGTH_EXTRA[s - 257] : 0));
        for (int s = 0; s < DIST_CODES; ++s)
            cost += uint64_t(dist_freq[s]) * (dist.len[s] + DIST_EXTRA[s]);
        return cost;
    }

    void flush_block(bool last) {
        lit_freq[END_BLOCK] = 1;
        huffman_code lit, dist, lens;
        code_lengths(lit_freq, LIT_CODES, MAX_BITS, lit.len);
        code_lengths(dist_freq, DIST_CODES, MAX_BITS, dist.len);
        assign_codes(lit, LIT_CODES);
        assign_codes(dist, DIST_CODES);
        int nlit = LIT_CODES, ndist = DIST_CODES;
        while (nlit > 257 && lit.len[nlit - 1] == 0)
            --nlit;
        while (ndist > 1 && dist.len[ndist - 1] == 0)
            --ndist;
        std::vector<length_op> ops;
        run_lengths(lit.len, nlit, ops);
        run_lengths(dist.len, ndist, ops);
        uint32_t len_freq[LEN_CODES] = {};
        for (const length_op& op : ops)
            ++len_freq[op.sym];
        code_lengths(len_freq, LEN_CODES, MAX_LEN_BITS, lens.len);
        assign_codes(lens, LEN_CODES);
        int ncode = LEN_CODES;
        while (ncode > 4 && lens.len[LENGTHS_ORDER[ncode - 1]] == 0)
            --ncode;
        uint64_t dynamic = 3 + 5 + 5 + 4 + 3 * uint64_t(ncode) + symbols_cost(lit, dist);
        for (const length_op& op : ops)
            dynamic += lens.len[op.sym] + (op.sym >= 16 ? LENGTH_OP_EXTRA[op.sym - 16] : 0);
        const uint64_t fixed = 3 + symbols_cost(fixed_literals(), fixed_distances());
        const unsigned stored_len = unsigned(long(strstart) - block_start);
        // A stored block's header ends on a byte, then its two lengths.
        const uint64_t stored = 3 + ((8 - (bitcount + 3) % 8) % 8) + 32 + 8 * uint64_t(stored_len);

        if (stored_len <= MAX_STORED && block_start >= 0 && stored < std::min(fixed, dynamic)) {
            bits(last ? 1 : 0, 3);
            align();
            out.insert(out.end(), {uint8_t(stored_len), uint8_t(stored_len >> 8), uint8_t(~stored_len),
                                   uint8_t(~stored_len >> 8)});
            out.insert(out.end(), &window[size_t(block_start)], &window[size_t(block_start) + stored_len]);
        } else if (fixed <= dynamic) {
            bits((last ? 1 : 0) | 1u << 1, 3);
            send_symbols(fixed_literals(), fixed_distances());
        } else {
            bits((last ? 1 : 0) | 2u << 1, 3);
            bits(unsigned(nlit - 257), 5);
            bits(unsigned(ndist - 1), 5);
            bits(unsigned(ncode - 4), 4);
            for (int i = 0; i < ncode; ++i)
                bits(lens.len[LENGTHS_ORDER[i]], 3);
            for (const length_op& op : ops) {
                bits(lens.code[op.sym], lens.len[op.sym]);
                if (op.sym >= 16)
                    bits(op.extra, LENGTH_OP_EXTRA[op.sym - 16]);
            }
            send_symbols(lit, dist);
        }
        nsyms = 0;
        std::memset(lit_freq, 0, sizeof lit_freq);
        std::memset(dist_freq, 0, sizeof dist_freq);
        block_start = long(strstart);
    }

    // Moves the upper window down when the next byte nears its end; what
    // falls out is farther back than any match may reach.
    void slide() {
        std::memcpy(&window[0], &window[WSIZE], WSIZE);
        match_start -= std::min(match_start, WSIZE);
        strstart -= WSIZE;
        block_start -= long(WSIZE);
        for (uint16_t& p : head)
            p = uint16_t(p >= WSIZE ? p - WSIZE : 0);
        for (uint16_t& p : prev)
            p = uint16_t(p >= WSIZE ? p - WSIZE : 0);
    }

    // Packs while there is lookahead enough (to the end when finishing): the
    // choices depend only on the data, never on how it came.
    void compress(bool finishing) {
        for (;;) {
            if (lookahead < MIN_LOOKAHEAD && (!finishing || lookahead == 0))
                break;
            unsigned hash_head = 0;
            if (lookahead >= MIN_MATCH)
                hash_head = insert(strstart);
            prev_length = match_length;
            prev_match = match_start;
            match_length = MIN_MATCH - 1;
            if (hash_head != 0 && prev_length < MAX_LAZY && strstart - hash_head <= MAX_DIST) {
                match_length = longest_match(hash_head);
                if (match_length == MIN_MATCH && strstart - match_start > TOO_FAR)
                    match_length = MIN_MATCH - 1;
            }
            if (prev_length >= MIN_MATCH && match_length <= prev_length) {
                // The match found a byte ago is at least as good: take it.
                const unsigned max_insert = strstart + lookahead - MIN_MATCH;
                tally_match(strstart - 1 - prev_match, prev_length);
                lookahead -= prev_length - 1;
                for (unsigned k = prev_length - 2; k > 0; --k)
                    if (++strstart <= max_insert)
                        insert(strstart);
                match_available = false;
                match_length = MIN_MATCH - 1;
                ++strstart;
                if (nsyms == BLOCK_SYMBOLS)
                    flush_block(false);
            } else if (match_available) {
                tally_literal(window[strstart - 1]);
                if (nsyms == BLOCK_SYMBOLS)
                    flush_block(false);
                ++strstart;
                --lookahead;
            } else {
                match_available = true;
                ++strstart;
                --lookahead;
            }
        }
    }
};

zlib_deflater::zlib_deflater() : s_(std::make_unique<state>()) {}

zlib_deflater::~zlib_deflater() = default;

void zlib_deflater::add(const uint8_t* p, size_t n) {
    state& s = *s_;
    s.adler = adler32(p, n, s.adler);
    while (n > 0) {
        if (s.strstart >= WSIZE + MAX_DIST)
            s.slide();
        const size_t room = 2 * WSIZE - (s.strstart + s.lookahead);
        const size_t k = std::min(n, room);
        std::memcpy(&s.window[s.strstart + s.lookahead], p, k);
        s.lookahead += unsigned(k);
        p += k;
        n -= k;
        s.compress(false);
    }
}

void zlib_deflater::finish() {
    state& s = *s_;
    if (s.finished)
        return;
    s.compress(true);
    if (s.match_available) {
        s.tally_literal(s.window[s.strstart - 1]);
        s.match_available = false;
    }
    s.flush_block(true);
    s.align();
    for (int sh = 24; sh >= 0; sh -= 8)
        s.out.push_back(uint8_t(s.adler >> sh));
    s.finished = true;
}

std::vector<uint8_t> zlib_deflater::take() {
    std::vector<uint8_t> got;
    got.swap(s_->out);
    return got;
}

void zlib_deflater::take_into(std::vector<uint8_t>& out) {
    out.insert(out.end(), s_->out.begin(), s_->out.end());
    s_->out.clear();
}

size_t zlib_deflater::pending() const { return s_->out.size(); }

std::vector<uint8_t> zlib_deflate(const std::vector<uint8_t>& data) {
    zlib_deflater z;
    z.add(data.data(), data.size());
    z.finish();
    return z.take();
}
