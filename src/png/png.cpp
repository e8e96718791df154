// PNG files: chunks with their checksums, the five row filters, interlaced
// or not, every colour type and bit depth the format allows.
#include "png/png.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "png/deflate.h"
#include "png/inflate.h"

namespace {

constexpr uint8_t SIGNATURE[PNG_SIGNATURE_SIZE] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The chunks' checksum, eight bytes a step: table k gives a byte's share
// of the checksum when k bytes follow it (slice-by-8). A file of tens of
// MiB is then checked in a few ms, not a hundred.
uint32_t crc32(const uint8_t* p, size_t n) {
    static uint32_t table[8][256];
    static const bool ready = [] {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            table[0][i] = c;
        }
        for (int k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                table[k][i] = (table[k - 1][i] >> 8) ^ table[0][table[k - 1][i] & 0xFF];
        return true;
    }();
    (void)ready;
    const auto le32 = [](const uint8_t* q) {
        return uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
    };
    uint32_t crc = 0xFFFFFFFFu;
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t a = crc ^ le32(p), b = le32(p + 4);
        crc = table[7][a & 0xFF] ^ table[6][(a >> 8) & 0xFF] ^ table[5][(a >> 16) & 0xFF] ^ table[4][a >> 24] ^
              table[3][b & 0xFF] ^ table[2][(b >> 8) & 0xFF] ^ table[1][(b >> 16) & 0xFF] ^ table[0][b >> 24];
    }
    for (; n > 0; ++p, --n)
        crc = table[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

struct header {
    uint32_t width, height;
    int depth, colour, interlace;
    // A grey or RGB image's see-through colour (tRNS), as samples of its
    // bit depth: libpng compares only the bits the depth has.
    bool keyed = false;
    unsigned key[3] = {0, 0, 0};
};

int channels_of(int colour) { return colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : 4; }

bool depth_allowed(int colour, int depth) {
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

struct pass {
    int x0, y0, dx, dy;
};
constexpr pass ADAM7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr pass WHOLE = {0, 0, 1, 1};

size_t pass_side(uint32_t side, int start, int step) {
    return side > uint32_t(start) ? (side - start + step - 1) / step : 0;
}

size_t row_bytes(size_t pixels, const header& h) { return (pixels * channels_of(h.colour) * h.depth + 7) / 8; }

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row filters in place; data holds rows of 1 + stride bytes.
// above is the unfiltered row before the first, or null at the top. The
// first bpp bytes of a row have no pixel to their left (a = c = 0), and the
// top row none above (b = c = 0): there Paeth picks b, or a.
bool unfilter(uint8_t* data, size_t rows, size_t stride, size_t bpp, const uint8_t* above = nullptr) {
    const uint8_t* prior = above;
    const size_t lead = std::min(bpp, stride);
    for (size_t y = 0; y < rows; ++y) {
        uint8_t* row = data + y * (stride + 1);
        uint8_t* cur = row + 1;
        switch (row[0]) {
        case 0: break;
        case 1:
            for (size_t i = lead; i < stride; ++i)
                cur[i] = uint8_t(cur[i] + cur[i - bpp]);
            break;
        case 2:
            if (prior)
                for (size_t i = 0; i < stride; ++i)
                    cur[i] = uint8_t(cur[i] + prior[i]);
            break;
        case 3:
            if (prior) {
                for (size_t i = 0; i < lead; ++i)
                    cur[i] = uint8_t(cur[i] + prior[i] / 2);
                for (size_t i = lead; i < stride; ++i)
                    cur[i] = uint8_t(cur[i] + (cur[i - bpp] + prior[i]) / 2);
            } else {
                for (size_t i = lead; i < stride; ++i)
                    cur[i] = uint8_t(cur[i] + cur[i - bpp] / 2);
            }
            break;
        case 4:
            if (prior) {
                for (size_t i = 0; i < lead; ++i)
                    cur[i] = uint8_t(cur[i] + prior[i]);
                for (size_t i = lead; i < stride; ++i)
                    cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prior[i], prior[i - bpp]));
            } else {
                for (size_t i = lead; i < stride; ++i)
                    cur[i] = uint8_t(cur[i] + cur[i - bpp]);
            }
            break;
        default: return false;
        }
        prior = cur;
    }
    return true;
}

// Sample n (0-based) of a row, as a value of h.depth bits.
unsigned sample(const uint8_t* row, size_t n, int depth) {
    if (depth == 8)
        return row[n];
    if (depth == 16)
        return unsigned(row[2 * n]) << 8 | row[2 * n + 1];
    const size_t bit = n * size_t(depth);
    return unsigned(row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

uint8_t to8(unsigned v, int depth) {
    if (depth == 16)
        return uint8_t(v >> 8);
    return uint8_t(v * 255 / ((1u << depth) - 1));
}

void store(png_decoded& out, const header& h, const uint8_t* row, size_t i, size_t x, size_t y) {
    const size_t at = y * out.width + x;
    if (h.colour == 3) {
        out.indices[at] = uint8_t(sample(row, i, h.depth));
        return;
    }
    const int ch = channels_of(h.colour);
    unsigned v[4];
    bool key = h.keyed;
    for (int c = 0; c < ch; ++c) {
        const unsigned raw = sample(row, i * ch + c, h.depth);
        key = key && raw == h.key[c];
        v[c] = to8(raw, h.depth);
    }
    uint8_t* px = &out.rgba[at * 4];
    switch (h.colour) {
    case 0:
        px[0] = px[1] = px[2] = uint8_t(v[0]);
        px[3] = key ? 0 : 255;
        break;
    case 4:
        px[0] = px[1] = px[2] = uint8_t(v[0]);
        px[3] = uint8_t(v[1]);
        break;
    case 2:
        px[0] = uint8_t(v[0]);
        px[1] = uint8_t(v[1]);
        px[2] = uint8_t(v[2]);
        px[3] = key ? 0 : 255;
        break;
    default:
        for (int c = 0; c < 4; ++c)
            px[c] = uint8_t(v[c]);
    }
}

}  // namespace

bool png_signature(const uint8_t* bytes, size_t size) {
    return size >= PNG_SIGNATURE_SIZE && std::memcmp(bytes, SIGNATURE, PNG_SIGNATURE_SIZE) == 0;
}

bool png_header_sides(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
    if (!png_signature(bytes, size) || size < PNG_SIGNATURE_SIZE + 16 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    width = be32(bytes + 16);
    height = be32(bytes + 20);
    return true;
}

namespace {

// Chunk names are four ASCII letters; anything else is no PNG chunk.
bool chunk_name_valid(const uint8_t* type) {
    for (int i = 0; i < 4; ++i)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return false;
    return true;
}

// The IDAT chunks of one run, as pieces of the file.
struct idat_piece {
    const uint8_t* data;
    size_t size;
};

// The chunks, in the order and number libpng takes them: IHDR first, at
// most one PLTE and before the image data (an indexed image's at least),
// the image data in one unbroken run of IDAT chunks, IEND last.
std::string read_chunks(const uint8_t* file, size_t size, header& h, png_decoded& out, std::vector<idat_piece>& idat) {
    if (!png_signature(file, size))
        return "not a PNG file";
    bool have_header = false, have_palette = false, have_transparency = false, idat_ended = false;
    size_t at = PNG_SIGNATURE_SIZE;
    for (;;) {
        if (at + 12 > size)
            return "the file ends early";
        const uint32_t len = be32(&file[at]);
        if (len > size - at - 12)
            return "the file ends early";
        const uint8_t* type = &file[at + 4];
        const uint8_t* data = &file[at + 8];
        if (!chunk_name_valid(type))
            return "the file is damaged (a part with no valid name)";
        if (crc32(type, len + 4) != be32(data + len))
            return "the file is damaged (checksum)";
        at += 12 + len;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (!have_header && name != "IHDR")
            return "the file does not start with a header";
        if (!idat.empty() && name != "IDAT")
            idat_ended = true;
        if (name == "IHDR") {
            if (have_header || len != 13)
                return "bad header";
            h = {be32(data), be32(data + 4), data[8], data[9], data[12]};
            if (h.width == 0 || h.height == 0 || !depth_allowed(h.colour, h.depth) || data[10] != 0 || data[11] != 0 ||
                h.interlace > 1)
                return "bad header";
            if (h.width > uint32_t(PNG_MAX_SIDE) || h.height > uint32_t(PNG_MAX_SIDE))
                return "the image is larger than " + std::to_string(PNG_MAX_SIDE) + " pixels a side";
            if (size_t(h.width) * h.height > PNG_MAX_PIXELS)
                return "the image has more than " + std::to_string(PNG_MAX_PIXELS) + " pixels";
            have_header = true;
        } else if (name == "PLTE") {
            // A palette after the image data comes too late to count (an
            // indexed image has been refused at its data by then); libpng
            // passes over it, even when it is a second one.
            if (!idat.empty())
                continue;
            if (have_palette)
                return "the file has a second palette";
            have_palette = true;
            // Only an indexed image uses its palette; in any other a palette
            // of no use is passed over, as libpng does.
            if ((h.colour & 2) == 0)
                continue;
            if (len == 0 || len % 3 != 0 || len > 768) {
                if (h.colour == 3 || len == 0)
                    return "bad palette";
                continue;
            }
            // Entries past what the bit depth can index are dropped, as
            // libpng drops them.
            if (h.colour == 3)
                for (uint32_t i = 0; i < len && i / 3 < (1u << h.depth); i += 3)
                    out.palette.push_back({data[i], data[i + 1], data[i + 2]});
        } else if (name == "tRNS") {
            // Taken as libpng takes it: the first of the length the colour
            // type gives, before the image data (and after an indexed
            // image's palette); any other is passed over.
            if (!idat.empty() || have_transparency)
                continue;
            if (h.colour == 3 && have_palette && len >= 1 && len <= out.palette.size()) {
                out.palette_alpha.assign(data, data + len);
                have_transparency = true;
            } else if ((h.colour == 0 && len == 2) || (h.colour == 2 && len == 6)) {
                const unsigned mask = h.depth == 16 ? 0xFFFFu : (1u << h.depth) - 1;
                for (uint32_t c = 0; c < len / 2; ++c)
                    h.key[c] = (unsigned(data[2 * c]) << 8 | data[2 * c + 1]) & mask;
                h.keyed = have_transparency = true;
            }
        } else if (name == "IDAT") {
            if (h.colour == 3 && out.palette.empty())
                return "an indexed image without a palette before its data";
            // The image data is the first run of IDAT chunks; data split
            // off by another chunk is too late (the stream has ended by
            // then, or it is found to end early), as libpng takes it.
            if (!idat_ended)
                idat.push_back({data, len});
        } else if (name == "IEND") {
            break;
        } else if (!(type[0] & 0x20) && idat.empty()) {
            // After the image data libpng passes over them as well.
            return "unknown critical part " + name;
        }
    }
    if (idat.empty())
        return "no image data";
    return "";
}

// Rows as they come out of the inflate: each pass row unfiltered against
// the one before it and its pixels stored, the rows at or past keep_rows
// only unfiltered.
struct row_assembler {
    const header& h;
    png_decoded& out;
    size_t keep_rows;
    const pass* passes;
    int npasses;
    size_t bpp;
    int p = -1;  // the pass being read
    size_t w = 0, rows = 0, stride = 0, r = 0, filled = 0;
    std::vector<uint8_t> cur, prior;
    bool done = false, too_much = false, bad_filter = false, stop_at_keep = false;
    size_t peak = 0;

    row_assembler(const header& hd, png_decoded& o, size_t keep, const pass* ps, int n, size_t bytes_per_pixel)
        : h(hd), out(o), keep_rows(keep), passes(ps), npasses(n), bpp(bytes_per_pixel) {}

    void next_pass() {
        r = 0;
        filled = 0;
        while (++p < npasses) {
            w = pass_side(h.width, passes[p].x0, passes[p].dx);
            rows = pass_side(h.height, passes[p].y0, passes[p].dy);
            if (w != 0 && rows != 0)
                break;
        }
        if (p >= npasses) {
            done = true;
            return;
        }
        stride = row_bytes(w, h);
        cur.assign(stride + 1, 0);
        prior.assign(stride + 1, 0);
        peak = std::max(peak, cur.capacity() + prior.capacity());
    }

    void finish_row() {
        if (!unfilter_row(cur.data(), prior.data() + 1, r == 0)) {
            bad_filter = true;
            return;
        }
        const size_t y = passes[p].y0 + r * passes[p].dy;
        if (y < keep_rows) {
            const size_t need = (y + 1) * size_t(out.width) * (out.indexed ? 1 : 4);
            std::vector<uint8_t>& px = out.indexed ? out.indices : out.rgba;
            if (px.size() < need)
                px.resize(need, 0);
            peak = std::max(peak, px.capacity() + cur.capacity() + prior.capacity());
            out.rows = std::max(out.rows, int(y + 1));
            if (h.depth == 8 && passes[p].dx == 1 && (h.colour == 3 || h.colour == 6)) {
                // Rows as they are kept: bytes to copy, not samples to take.
                std::memcpy(&px[y * size_t(out.width) * (out.indexed ? 1 : 4)], cur.data() + 1, stride);
            } else {
                for (size_t i = 0; i < w; ++i)
                    store(out, h, cur.data() + 1, i, passes[p].x0 + i * passes[p].dx, y);
            }
        }
        std::swap(cur, prior);
        filled = 0;
        if (++r == rows)
            next_pass();
        if (stop_at_keep && r >= keep_rows)
            done = true;
    }

    // The inflate's sink: false to stop (enough rows, or something wrong).
    bool take(const uint8_t* bytes, size_t n) {
        while (n > 0) {
            if (done) {
                too_much = !stop_at_keep;
                return false;
            }
            const size_t k = std::min(n, stride + 1 - filled);
            std::memcpy(cur.data() + filled, bytes, k);
            filled += k;
            bytes += k;
            n -= k;
            if (filled == stride + 1) {
                finish_row();
                if (bad_filter)
                    return false;
            }
        }
        return !(done && stop_at_keep);
    }

    // Undoes one row's filter; row holds the filter byte, then stride bytes.
    bool unfilter_row(uint8_t* row, const uint8_t* above, bool first) {
        return unfilter(row, 1, stride, bpp, first ? nullptr : above);
    }
};

std::string decode_into(const uint8_t* file, size_t size, png_decoded& out, int top_rows, png_decode_stats* stats) {
    header h{};
    std::vector<idat_piece> idat;
    std::string why = read_chunks(file, size, h, out, idat);
    if (!why.empty())
        return why;

    const pass* passes = h.interlace ? ADAM7 : &WHOLE;
    const int npasses = h.interlace ? 7 : 1;
    size_t expected = 0;
    for (int p = 0; p < npasses; ++p) {
        const size_t w = pass_side(h.width, passes[p].x0, passes[p].dx);
        const size_t rows = pass_side(h.height, passes[p].y0, passes[p].dy);
        if (w != 0)
            expected += rows * (1 + row_bytes(w, h));
    }
    if (expected > PNG_MAX_UNPACKED)
        return "the image holds more than " + std::to_string(PNG_MAX_UNPACKED >> 20) + " MiB of pixel data";
    const bool some_rows = top_rows > 0 && uint32_t(top_rows) < h.height;
    if (some_rows && h.interlace && expected > PNG_MAX_INTERLACED_TOP)
        return "an interlaced image this large must be unpacked whole for its top rows; save it without interlacing";

    // One run of several IDAT chunks is unpacked as one stream.
    std::vector<uint8_t> joined;
    const uint8_t* stream = idat[0].data;
    size_t stream_size = idat[0].size;
    if (idat.size() > 1) {
        // Sized once: tens of MiB of small chunks must not be copied over
        // and over as the buffer grows.
        size_t total = 0;
        for (const idat_piece& piece : idat)
            total += piece.size;
        joined.reserve(total);
        for (const idat_piece& piece : idat)
            joined.insert(joined.end(), piece.data, piece.data + piece.size);
        stream = joined.data();
        stream_size = joined.size();
    }

    out.width = int(h.width);
    out.height = int(h.height);
    out.indexed = h.colour == 3;
    row_assembler rows(h, out, some_rows ? size_t(top_rows) : size_t(h.height), passes, npasses,
                       std::max<size_t>(1, size_t(channels_of(h.colour) * h.depth / 8)));
    rows.stop_at_keep = some_rows && !h.interlace;
    rows.next_pass();
    inflate_result res;
    why = zlib_inflate_stream(
        stream, stream_size, expected, [&](const uint8_t* b, size_t n) { return rows.take(b, n); }, &res);
    if (stats != nullptr)
        stats->peak_bytes = joined.capacity() + res.peak_bytes + rows.peak;
    if (rows.bad_filter)
        return "bad row filter";
    if (rows.too_much)
        return "bad image data: more data than the image holds";
    if (!why.empty())
        return "bad image data: " + why;
    if (!rows.done)
        return "the image data ends early";
    if (!res.stopped) {
        // libpng refuses bytes after the stream in the IDAT chunk it ends in
        // and passes over any further IDAT chunks of the run.
        size_t end = 0;
        for (const idat_piece& piece : idat) {
            end += piece.size;
            if (end >= res.used_in) {
                if (end > res.used_in)
                    return "bad image data: more bytes after its end";
                break;
            }
        }
    }
    if (!out.indexed)
        out.palette.clear();
    return "";
}

}  // namespace

reason png_decode(const uint8_t* file, size_t size, png_decoded& out, int top_rows, png_decode_stats* stats) {
    out = png_decoded{};
    if (stats != nullptr)
        *stats = png_decode_stats{};
    std::string why = decode_into(file, size, out, top_rows, stats);
    if (!why.empty())
        out = png_decoded{};  // nothing half-decoded
    return why;
}

reason png_decode(const std::vector<uint8_t>& file, png_decoded& out) {
    return png_decode(file.data(), file.size(), out);
}

namespace {

void put_chunk(std::vector<uint8_t>& file, const char* type, const uint8_t* data, size_t size) {
    put32(file, uint32_t(size));
    const size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data, data + size);
    put32(file, crc32(&file[start], size + 4));
}

void put_chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    put_chunk(file, type, data.data(), data.size());
}

// Signature, header and palette (and the see-through entry) of an 8-bit
// indexed picture.
std::vector<uint8_t> indexed_head(int width, int height, const std::vector<png_rgb>& palette, int transparent) {
    std::vector<uint8_t> file(SIGNATURE, SIGNATURE + PNG_SIGNATURE_SIZE);
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});
    put_chunk(file, "IHDR", ihdr);
    std::vector<uint8_t> plte;
    for (const png_rgb& c : palette)
        plte.insert(plte.end(), {c.r, c.g, c.b});
    put_chunk(file, "PLTE", plte);
    if (transparent >= 0 && size_t(transparent) < palette.size()) {
        std::vector<uint8_t> trns(size_t(transparent) + 1, 255);
        trns.back() = 0;
        put_chunk(file, "tRNS", trns);
    }
    return file;
}

// Image data is cut into chunks of about this size as it is packed.
constexpr size_t IDAT_BYTES = 1 << 16;

void hand_on(const png_sink& sink, const std::vector<uint8_t>& bytes) {
    if (!bytes.empty())
        sink(bytes.data(), bytes.size());
}

constexpr uint8_t NO_FILTER = 0;  // flat pictures pack well as they are

// A chunk filled in place as its data is packed: its length and name first,
// then (for frame data) its number in the sequence, the data, and at the end
// the length put in and the checksum added. One buffer, no copies.
constexpr size_t CHUNK_HEAD = 8;
void start_chunk(std::vector<uint8_t>& chunk, const char* type) {
    chunk.assign(CHUNK_HEAD, 0);
    std::memcpy(&chunk[4], type, 4);
}
void end_chunk(std::vector<uint8_t>& chunk) {
    const uint32_t len = uint32_t(chunk.size() - CHUNK_HEAD);
    for (int i = 0; i < 4; ++i)
        chunk[size_t(i)] = uint8_t(len >> (24 - 8 * i));
    put32(chunk, crc32(&chunk[4], len + 4));
}

}  // namespace

png_row_writer::png_row_writer(int width, int height, const std::vector<png_rgb>& palette, int transparent,
                               png_sink sink)
    : width_(width), height_(height), sink_(std::move(sink)), z_(std::make_unique<zlib_deflater>()) {
    hand_on(sink_, indexed_head(width, height, palette, transparent));
    start_chunk(chunk_, "IDAT");
}

png_row_writer::png_row_writer(int width, int height, const std::vector<png_rgb>& palette, int transparent)
    : png_row_writer(width, height, palette, transparent,
                     [this](const uint8_t* b, size_t n) { kept_.insert(kept_.end(), b, b + n); }) {}

png_row_writer::~png_row_writer() = default;

// The packed rows so far as one chunk, once there are enough (or all of them).
void png_row_writer::emit_chunk(bool all) {
    z_->take_into(chunk_);
    if (chunk_.size() < CHUNK_HEAD + IDAT_BYTES && !all)
        return;
    end_chunk(chunk_);
    hand_on(sink_, chunk_);
    start_chunk(chunk_, "IDAT");
}

void png_row_writer::add_row(const uint8_t* indices) {
    if (rows_ >= height_ || finished_)
        return;  // the header promised no more
    z_->add(&NO_FILTER, 1);
    z_->add(indices, size_t(width_));
    ++rows_;
    emit_chunk(false);
}

std::vector<uint8_t> png_row_writer::finish() {
    if (finished_)
        return {};
    // Rows not given are of colour 0, so the file always holds what its
    // header says.
    const std::vector<uint8_t> blank(size_t(width_), 0);
    while (rows_ < height_)
        add_row(blank.data());
    z_->finish();
    emit_chunk(true);
    chunk_.clear();
    put_chunk(chunk_, "IEND", nullptr, 0);
    hand_on(sink_, chunk_);
    chunk_ = {};
    finished_ = true;
    return std::move(kept_);
}

std::vector<uint8_t> png_encode(const png_indexed& image) {
    png_row_writer w(image.width, image.height, image.palette, image.transparent);
    for (int y = 0; y < image.height; ++y)
        w.add_row(image.pixels.data() + size_t(y) * size_t(image.width));
    return w.finish();
}

png_animation_writer::png_animation_writer(int width, int height, const std::vector<png_rgb>& palette, int frames,
                                           int delay_ms, png_sink sink)
    : width_(width), height_(height), frames_(frames), delay_ms_(delay_ms), sink_(std::move(sink)) {
    std::vector<uint8_t> head = indexed_head(width, height, palette, -1);
    std::vector<uint8_t> actl;
    put32(actl, uint32_t(frames));
    put32(actl, 0);  // played forever
    put_chunk(head, "acTL", actl);
    hand_on(sink_, head);
    if (frames_ > 0)
        start_frame();
}

png_animation_writer::~png_animation_writer() = default;

void png_animation_writer::start_frame() {
    std::vector<uint8_t> fctl;
    put32(fctl, sequence_++);
    put32(fctl, uint32_t(width_));
    put32(fctl, uint32_t(height_));
    put32(fctl, 0);  // at the top left: every frame is whole
    put32(fctl, 0);
    const uint16_t delay = uint16_t(std::clamp(delay_ms_, 0, 65535));
    fctl.insert(fctl.end(), {uint8_t(delay >> 8), uint8_t(delay), 1000 >> 8, 1000 & 0xFF});
    fctl.insert(fctl.end(), {0, 0});  // nothing disposed, nothing blended: each frame replaces the last
    std::vector<uint8_t> chunk;
    put_chunk(chunk, "fcTL", fctl);
    hand_on(sink_, chunk);
    chunk_.clear();
    z_ = std::make_unique<zlib_deflater>();
    row_ = 0;
}

// The frame's packed rows so far as a chunk, once there are enough: the
// first frame's as the image's own data, which a plain viewer shows, the
// others' as frame data, each chunk with its number in the sequence.
void png_animation_writer::emit_data(bool all) {
    if (chunk_.empty()) {
        start_chunk(chunk_, frame_ == 0 ? "IDAT" : "fdAT");
        if (frame_ != 0)
            put32(chunk_, sequence_++);
    }
    z_->take_into(chunk_);
    if (chunk_.size() < CHUNK_HEAD + IDAT_BYTES && !all)
        return;
    end_chunk(chunk_);
    hand_on(sink_, chunk_);
    chunk_.clear();
}

void png_animation_writer::end_frame() {
    z_->finish();
    emit_data(true);
    if (++frame_ < frames_)
        start_frame();
}

void png_animation_writer::add_row(const uint8_t* indices) {
    if (finished_ || frame_ >= frames_)
        return;
    z_->add(&NO_FILTER, 1);
    z_->add(indices, size_t(width_));
    emit_data(false);
    if (++row_ == height_)
        end_frame();
}

void png_animation_writer::finish() {
    if (finished_)
        return;
    const std::vector<uint8_t> blank(size_t(width_), 0);
    while (frame_ < frames_)
        add_row(blank.data());
    std::vector<uint8_t> end;
    put_chunk(end, "IEND", nullptr, 0);
    hand_on(sink_, end);
    finished_ = true;
}

std::vector<uint8_t> png_encode_animation(const png_animation& a) {
    std::vector<uint8_t> file;
    png_animation_writer w(a.width, a.height, a.palette, int(a.frames.size()), a.delay_ms,
                           [&](const uint8_t* b, size_t n) { file.insert(file.end(), b, b + n); });
    for (const std::vector<uint8_t>& frame : a.frames)
        for (int y = 0; y < a.height; ++y)
            w.add_row(frame.data() + size_t(y) * size_t(a.width));
    w.finish();
    return file;
}
