// The VGA adapter of the machine stand-in: four 64 KiB planes, the latches,
// the Sequencer and Graphics Controller registers the library programs, the
// attribute palette and the DAC. The program reaches it DOS-style through
// ports and the A000h segment; the host reads the shown picture from it.
#pragma once
#include <cstddef>
#include <cstdint>

// Port access.
void outpw(uint16_t port, uint16_t word);  // index in the low byte, value in the high byte
void outp(uint16_t port, uint8_t value);
uint8_t inp(uint16_t port);

// Display memory at segment A000h: a read loads the four latches and returns
// the plane Read Map Select names; a write follows write mode 0.
uint8_t vga_read(uint16_t offset);
void vga_write(uint16_t offset, uint8_t value);
// count writes of values to offset, offset + 1, ... (wrapping at 64 KiB):
// what as many vga_write calls do, the write mode looked at once.
void vga_write_run(uint16_t offset, const uint8_t* values, size_t count);

struct vga_state {
    uint8_t planes[4][65536];
    uint8_t latch[4];
    uint8_t seq_index;
    uint8_t map_mask;  // Sequencer 2
    uint8_t gc_index;
    uint8_t set_reset;          // GC 0
    uint8_t enable_set_reset;   // GC 1
    uint8_t data_rotate;        // GC 3: bits 0-2 rotate count, bits 3-4 function
    uint8_t read_map;           // GC 4
    uint8_t mode;               // GC 5
    uint8_t color_dont_care;    // GC 7
    uint8_t bit_mask;           // GC 8
    uint8_t attr_palette[16];   // attribute controller 0-15 (6 bits each)
    uint8_t attr_mode;          // attribute mode control (10h); bit 7 = palette bits 5-4 from colour select
    uint8_t attr_color_select;  // colour select (14h)
    uint8_t dac[256][3];        // six-bit red, green, blue
    uint8_t video_mode;         // mode set through the BIOS
    uint8_t retrace_reads;      // Input Status 1 reads, for the retrace bit
};

// The one adapter of the machine. Tests may look at it and set it up directly.
extern vga_state vga;

// Mode defaults, as the video BIOS's set-mode loads them.
void vga_set_mode_defaults(uint8_t mode, bool clear_memory);

// The colour registers as the BIOS sets them, keeping the shown picture's
// identity: the attribute palette (0-15), mode control, colour select, and
// one six-bit component (0 red, 1 green, 2 blue) of a DAC register.
void vga_set_attr_palette(unsigned index, uint8_t value);
void vga_set_attr_mode(uint8_t value);
void vga_set_attr_color_select(uint8_t value);
void vga_set_dac(unsigned index, unsigned component, uint8_t value);

// Rows shown in the current mode: 480 for 12h, 350 for 10h, 0 in text modes.
int vga_shown_rows();

// The picture as the adapter shows it: rows 0 to rows - 1, 640 pixels each.
void vga_render_indices(uint8_t* out, int rows);  // colour index 0-15 per pixel
void vga_render_rgb(uint32_t* out, int rows);     // 0x00RRGGBB per pixel
// Rows first to last - 1 only, into out at their place in a 640-wide frame.
void vga_render_rgb_rows(uint32_t* frame, int first, int last);
// What colour index i shows: attribute palette and colour select, then the
// DAC, six-bit values scaled to eight.
uint32_t vga_index_rgb(int index);
// A six-bit DAC level as eight bits, as every picture we write shows it.
constexpr uint8_t dac_level8(uint8_t v) { return uint8_t((v & 0x3F) << 2 | (v & 0x3F) >> 4); }

// The identity of the shown picture: a hash of the shown rows of the four
// planes, the attribute palette and the DAC. Each changed byte notes its
// row, and a look hashes only the rows noted since the last one, so a host
// may ask for it at every interrupt window; two pictures that look alike
// have the same hash, whatever was drawn and undrawn in between.
uint64_t vga_shown_hash();
// Recomputes the hash and marks every row changed, for code that wrote the
// adapter's state directly (tests, tools) rather than through its ports.
void vga_rehash();

// A set of shown rows (0 to 479), one bit each: changes far apart are two
// rows, not every row between them.
class vga_row_set {
public:
    static constexpr int CAPACITY = 480;
    void add(int row) { bits_[row >> 6] |= uint64_t(1) << (row & 63); }
    void add_range(int first, int last);  // rows first to last - 1
    void clear() { *this = vga_row_set{}; }
    bool empty() const;
    int count() const;
    bool has(int row) const { return (bits_[row >> 6] >> (row & 63)) & 1; }
    // Calls f(first, last) for each run of rows first to last - 1, in order.
    template <class F>
    void for_each_span(F&& f) const;

private:
    static constexpr int WORDS = (CAPACITY + 63) / 64;
    uint64_t bits_[WORDS] = {};
};

// Shown rows changed since the host last took them. A palette or DAC change
// marks every shown row.
vga_row_set vga_take_changed_rows();

// How a host wants its pixels: 0x00RRGGBB words (a window), or the bytes
// red, green, blue, 255 in memory order (a canvas's ImageData).
enum class vga_pixel_order { xrgb, rgba_bytes };
// The given rows of the picture into frame (640 pixels a row, each row at
// its place). The colour tables are kept from call to call until a colour
// shown changes.
void vga_render_rows(uint32_t* frame, const vga_row_set& rows, vga_pixel_order order);

template <class F>
void vga_row_set::for_each_span(F&& f) const {
    int row = 0;
    while (row < CAPACITY) {
        const uint64_t from_here = bits_[row >> 6] >> (row & 63);
        if (from_here == 0) {
            row = (row | 63) + 1;  // the rest of this word is clear
            continue;
        }
        row += __builtin_ctzll(from_here);
        int end = row;
        while (end < CAPACITY && has(end)) {
            const uint64_t set_run = ~(bits_[end >> 6] >> (end & 63));
            end += set_run == 0 ? 64 - (end & 63) : __builtin_ctzll(set_run);
        }
        f(row, end < CAPACITY ? end : CAPACITY);
        row = end;
    }
}
