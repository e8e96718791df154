// export --animate: the eight growth phases as one animated PNG, the way
// the crop grows in the game.
#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/pictureio.h"
#include "system/safewrite.h"

int animate_command(const std::string& file, const std::string& out, int scale, int delay_ms) {
    const cropdoc d = read_cropdoc(file);
    png_rgb pal[16];
    load_game_palette(pal);
    // growth0 to growth7 lead import_template, all of one size; each row is
    // scaled, packed and written as it comes, so no frame is ever held.
    const template_pic& first = import_template[0];
    const auto source = [&](const safe_write_put& put, std::string&) {
        bool written = true;
        png_animation_writer a(first.width * scale, first.height * scale, {pal, pal + 16}, 8, delay_ms,
                               [&](const uint8_t* b, size_t n) { written = written && put(b, n); });
        std::vector<uint8_t> row(size_t(first.width) * size_t(scale));
        for (int phase = 0; phase < 8 && written; ++phase) {
            const std::vector<uint8_t> px = picture_pixels(d, phase);
            for (int y = 0; y < first.height * scale; ++y) {
                for (size_t x = 0; x < row.size(); ++x)
                    row[x] = px[size_t(y / scale) * size_t(first.width) + x / size_t(scale)];
                a.add_row(row.data());
            }
        }
        a.finish();
        return written;
    };
    std::string why;
    if (!safe_write_stream(out.c_str(), source, &why))
        throw cli_error("cannot write " + out + ": " + why);
    return 0;
}
