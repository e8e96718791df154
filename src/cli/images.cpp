// template and put: all fifteen pictures as one image in the layout the
// editor's import cuts, to paint in any program, and back.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cli/pictureio.h"
#include "import/pngimport.h"
#include "sheet/canvas.h"
#include "system/spelt.h"

namespace {

constexpr int IMAGE_WIDTH = 640, IMAGE_HEIGHT = 480;

// The guides, all outside the part the import reads: a frame round that
// part, and beside it a map of it three times as large, each picture's place
// outlined and named, the parts no picture takes marked "-".
constexpr int MAP_X = 152, MAP_Y = 16, MAP_SCALE = 3;
// In white alone, so that the template of a black and white crop stays
// black and white.
constexpr uint8_t GUIDE_INK = 15, GUIDE_LINE = 15, GUIDE_FRAME = 15;

std::string map_label(const template_pic& t) {
    const std::string name = t.name;
    if (name.rfind("growth", 0) == 0)
        return "G" + name.substr(6);
    if (name.rfind("field", 0) == 0)
        return "F" + name.substr(5);
    if (name == "big")
        return "big picture";
    return name == "harvest" ? "H" : "S";
}

void draw_guides(sheet_canvas& c, const sheet_font& font) {
    static_assert(MAP_X > TEMPLATE_WIDTH + 8 && MAP_X + MAP_SCALE * TEMPLATE_WIDTH <= IMAGE_WIDTH);
    static_assert(MAP_Y + MAP_SCALE * TEMPLATE_HEIGHT + 7 * 10 <= IMAGE_HEIGHT);
    c.fill(TEMPLATE_WIDTH, 0, 1, TEMPLATE_HEIGHT + 1, GUIDE_FRAME);
    c.fill(0, TEMPLATE_HEIGHT, TEMPLATE_WIDTH, 1, GUIDE_FRAME);
    const char* note[] = {"paint the pictures", "above and left of", "this line; the", "rest is not read"};
    for (int k = 0; k < 4; ++k)
        c.text(0, TEMPLATE_HEIGHT + 4 + 10 * k, font, note[k], GUIDE_INK, (MAP_X - 8) / 8);
    c.text(MAP_X, MAP_Y - 12, font, "the top-left 128 x 112, three times as large:", GUIDE_INK);
    c.frame(MAP_X, MAP_Y, MAP_SCALE * TEMPLATE_WIDTH, MAP_SCALE * TEMPLATE_HEIGHT, GUIDE_FRAME);
    const struct { int x, y; } unused[] = {{112, 16}, {64, 80}, {32, 96}};  // a corner of each part no picture takes
    for (const auto& u : unused)
        c.text(MAP_X + MAP_SCALE * u.x + 4, MAP_Y + MAP_SCALE * u.y + 4, font, "-", GUIDE_INK);
    for (const template_pic& t : import_template) {
        const int x = MAP_X + MAP_SCALE * t.x, y = MAP_Y + MAP_SCALE * t.y;
        c.frame(x, y, MAP_SCALE * t.width, MAP_SCALE * t.height, GUIDE_LINE);
        c.text(x + 4, y + 4, font, map_label(t), GUIDE_INK);
    }
    const char* legend[] = {
        "G0-G7  growth phases 0-7, 16 x 16 each",
        "big picture  112 x 64",
        "F0-F3  fields 0-3, 16 x 16 each (the screen shows",
        "       them 2 x 2: 0 and 1 above 2 and 3)",
        "H  harvest, S  seed, 16 x 16 each",
        "-  taken by no picture",
    };
    int y = MAP_Y + MAP_SCALE * TEMPLATE_HEIGHT + 8;
    for (const char* line : legend) {
        c.text(MAP_X, y, font, line, GUIDE_INK);
        y += 10;
    }
}

}  // namespace

int template_command(const std::string& file, const std::string& out) {
    const bool png = has_extension(out, ".png");
    if (!png && !has_extension(out, ".pcx"))
        throw usage_error(out + ": the template is written as .png or .pcx; name it so");
    const cropdoc d = read_cropdoc(file);
    png_rgb pal[16];
    load_game_palette(pal);
    sheet_font font;
    const std::string no_font = load_sheet_font(font);
    if (!no_font.empty())
        throw cli_error(no_font + " (set VORNEL_DATA_DIR to the folder that holds it)");
    sheet_canvas guides(IMAGE_WIDTH, IMAGE_HEIGHT, 0);
    // changed[template-guides]: the template names its pictures, outside what the import reads
    draw_guides(guides, font);
    std::vector<uint8_t> image = std::move(guides.pixels);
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

int put_command(const std::string& file, const std::string& image, bool force, picture_reading reading) {
    const crop_write_turn turn(file);
    const cropdoc d = read_cropdoc_to_change(file, force);
    // The editor's own import steps: recognise, decode, cut.
    std::string note;
    const reason why = read_import_image(image.c_str(), reading == picture_reading::by_index,
                                         reading == picture_reading::by_colour, &note);
    if (why.failed())
        throw cli_error("cannot put " + image + ": " + why);
    if (!note.empty())
        std::fprintf(stderr, "vornel-crp: %s: %s\n", spelt(image).c_str(), spelt(note).c_str());
    put_read_image(file, d);
    return 0;
}

void put_read_image(const std::string& file, const cropdoc& d) {
    crop_definition c = cropdoc_value(d);
    cutpics_to_crop(c);
    write_crop_value(file, c);
}
