// export --animate: the eight growth phases as one animated PNG, the way
// the crop grows in the game.
#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/pictureio.h"

int animate_command(const std::string& file, const std::string& out, int scale, int delay_ms) {
    const cropdoc d = read_cropdoc(file);
    png_rgb pal[16];
    load_game_palette(pal);
    png_animation a;
    a.delay_ms = delay_ms;
    a.palette.assign(pal, pal + 16);
    for (int phase = 0; phase < 8; ++phase) {  // growth0 to growth7 lead import_template
        const template_pic& t = import_template[phase];
        const png_indexed frame = scaled_picture(picture_pixels(d, phase), t.width, t.height, scale, pal);
        a.width = frame.width;
        a.height = frame.height;
        a.frames.push_back(frame.pixels);
    }
    write_file_bytes(out, png_encode_animation(a));
    return 0;
}
