// PNG images in and out, with no outside library, so that every program of
// the project (the browser page too) reads and writes them the same way.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "system/reason.h"

struct png_rgb {
    uint8_t r, g, b;
    bool operator==(const png_rgb&) const = default;
};

// An 8-bit indexed picture: one palette index per pixel, rows top first.
struct png_indexed {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_rgb> palette;
    int transparent = -1;  // a palette index shown see-through (an icon's background), or none
};

// What a file holds. An indexed file keeps its indices (whatever its
// palette); any other kind is turned into 8-bit RGBA, where the colour its
// transparency chunk names is see-through (alpha 0).
struct png_decoded {
    int width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> indices;        // width x height, when indexed
    std::vector<png_rgb> palette;        // when indexed
    std::vector<uint8_t> palette_alpha;  // the first palette entries' alpha (tRNS); the rest are opaque
    std::vector<uint8_t> rgba;           // width x height x 4, when not indexed
    int rows = 0;                        // rows held: height, or fewer when only the top ones were asked for
};

// What a decode cost: the most the reader held at once for its own use
// (the compressed data joined, the inflate's window, rows and pixels), an
// upper bound; the file itself is the caller's.
struct png_decode_stats {
    size_t peak_bytes = 0;
};

constexpr size_t PNG_SIGNATURE_SIZE = 8;
// True when the bytes start with the PNG signature.
bool png_signature(const uint8_t* bytes, size_t size);
// The sides the header gives, before anything is decoded; false when the
// bytes do not start with the signature and a header chunk.
bool png_header_sides(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height);

// Refuses images wider or taller than this, with more pixels, or whose
// unpacked rows would take more bytes: nothing the project reads needs more
// (the big picture exported at scale 64 is 7168 x 4096), and a small forged
// file must not make us allocate gigabytes.
constexpr int PNG_MAX_SIDE = 8192;
constexpr size_t PNG_MAX_PIXELS = size_t(1) << 25;
constexpr size_t PNG_MAX_UNPACKED = size_t(128) << 20;

// An interlaced image spreads its top rows over the whole data: when only
// the top rows are asked for, it is read only up to this much pixel data
// (a 640 x 480 template in 8-bit RGBA fits), so a small file cannot cost a
// long pause.
constexpr size_t PNG_MAX_INTERLACED_TOP = size_t(2) << 20;

// Empty on success, else why the image cannot be read, in a few words.
// Refuses what libpng refuses (with its 32 KiB inflate window): a bad
// checksum or chunk name, chunks out of order or twice, image data that is
// split, damaged, short or too long. top_rows > 0 decodes only that many rows
// from the top; the rest of a non-interlaced image is then not looked at.
// Memory is taken only as the data proves to hold the rows.
reason png_decode(const uint8_t* file, size_t size, png_decoded& out, int top_rows = 0,
                  png_decode_stats* stats = nullptr);
reason png_decode(const std::vector<uint8_t>& file, png_decoded& out);
// The encoded file of an indexed picture (bit depth 8, compressed).
std::vector<uint8_t> png_encode(const png_indexed& image);

// Where a file being made goes, a piece at a time, in order.
using png_sink = std::function<void(const uint8_t* bytes, size_t size)>;

// The same file made a row at a time, so that a tall picture (a contact
// sheet of ten thousand crops) never lies in memory: each chunk of packed
// rows goes to the sink as soon as it is full, and only the packer's window
// and one chunk are held.
class zlib_deflater;
class png_row_writer {
public:
    // The file goes to sink as it is made; finish() returns nothing.
    png_row_writer(int width, int height, const std::vector<png_rgb>& palette, int transparent, png_sink sink);
    // The file is kept, for finish() to return whole.
    png_row_writer(int width, int height, const std::vector<png_rgb>& palette, int transparent = -1);
    ~png_row_writer();
    png_row_writer(const png_row_writer&) = delete;
    png_row_writer& operator=(const png_row_writer&) = delete;
    // `width` indices; rows past the height are dropped.
    void add_row(const uint8_t* indices);
    // Ends the file (rows not added are of colour 0); the whole file when it
    // was kept.
    std::vector<uint8_t> finish();

private:
    void emit_chunk(bool all);
    int width_, height_, rows_ = 0;
    std::vector<uint8_t> kept_;   // the file, when no sink was given
    std::vector<uint8_t> chunk_;  // the image data chunk being filled
    png_sink sink_;
    std::unique_ptr<zlib_deflater> z_;
    bool finished_ = false;
};

// Frames of one size and palette shown in turn, each for delay_ms, over
// and over (APNG: acTL, fcTL, fdAT). The first frame is also the plain
// image, which a viewer without animation shows.
struct png_animation {
    int width = 0, height = 0;
    std::vector<png_rgb> palette;
    std::vector<std::vector<uint8_t>> frames;  // width x height indices each
    int delay_ms = 500;
};
std::vector<uint8_t> png_encode_animation(const png_animation& animation);

// The same file made a row at a time, frame after frame, each frame's
// packed rows handed to the sink in chunks as they fill: only the packer's
// window and one chunk are held, whatever the frames' size.
class png_animation_writer {
public:
    png_animation_writer(int width, int height, const std::vector<png_rgb>& palette, int frames, int delay_ms,
                         png_sink sink);
    ~png_animation_writer();
    png_animation_writer(const png_animation_writer&) = delete;
    png_animation_writer& operator=(const png_animation_writer&) = delete;
    // `width` indices: the frames' rows in order, top first; rows past the
    // last frame are dropped.
    void add_row(const uint8_t* indices);
    // Ends the file; frames or rows not given are of colour 0.
    void finish();

private:
    void start_frame();
    void end_frame();
    void emit_data(bool all);
    int width_, height_, frames_, delay_ms_;
    int frame_ = 0, row_ = 0;
    uint32_t sequence_ = 0;
    std::vector<uint8_t> chunk_;  // the frame's data chunk being filled
    png_sink sink_;
    std::unique_ptr<zlib_deflater> z_;
    bool finished_ = false;
};
