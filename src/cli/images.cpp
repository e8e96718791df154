// template and put: all fifteen pictures as one image in the layout the
// editor's import cuts, to paint in any program, and back.
#include <cctype>
#include <cstring>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/pictureio.h"
#include "import/pngimport.h"

namespace {

constexpr int IMAGE_WIDTH = 640, IMAGE_HEIGHT = 480;

}  // namespace

int template_command(const std::string& file, const std::string& out) {
    const bool png = has_extension(out, ".png");
    if (!png && !has_extension(out, ".pcx"))
        throw usage_error(out + ": the template is written as .png or .pcx; name it so");
    const cropdoc d = read_cropdoc(file);
    png_rgb pal[16];
    load_game_palette(pal);
    std::vector<uint8_t> image(size_t(IMAGE_WIDTH) * IMAGE_HEIGHT, 0);
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const template_pic& t = import_template[n];
        const std::vector<uint8_t> px = picture_pixels(d, n);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                image[size_t(t.y + y) * IMAGE_WIDTH + size_t(t.x + x)] = px[size_t(y) * size_t(t.width) + size_t(x)];
    }
    if (png)
        write_png_file(out, png_indexed{IMAGE_WIDTH, IMAGE_HEIGHT, image, {pal, pal + 16}});
    else
        write_pcx_file(out, image, IMAGE_WIDTH, IMAGE_HEIGHT, pal);
    return 0;
}

int put_command(const std::string& file, const std::string& image, bool force, bool by_index) {
    const crop_write_turn turn(file);
    const cropdoc d = read_cropdoc_to_change(file, force);
    // The editor's own import steps: recognise, decode, cut.
    const reason why = read_import_image(image.c_str(), by_index);
    if (why.failed())
        throw cli_error("cannot put " + image + ": " + why);
    crop_definition c = cropdoc_value(d);
    cutpics_to_crop(c);
    write_crop_value(file, c);
    return 0;
}
