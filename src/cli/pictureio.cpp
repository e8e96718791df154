#include "cli/pictureio.h"

#include <cerrno>
#include <cstring>

#include "cli/cropdoc.h"
#include "platform/safewrite.h"
#include "pcx/pcx_write.h"
#include "import/gamepalette.h"

namespace {

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::string why;
    if (!safe_write_file(path.c_str(), bytes.data(), bytes.size(), &why))
        throw cli_error("cannot write " + path + ": " + why);
}

}  // namespace

void load_game_palette(png_rgb (&pal)[16])
{
    const std::string why = game_palette(pal);
    if (!why.empty())
        throw cli_error(why + " (set VORNEL_DATA_DIR to the folder that holds it)");
}

void write_png_file(const std::string& path, const png_indexed& image) { write_bytes(path, png_encode(image)); }

void write_pcx_file(const std::string& path, const std::vector<uint8_t>& indices, int width, int height,
                    const png_rgb (&pal)[16])
{
    pcx_pal p[16];
    for (int i = 0; i < 16; ++i)
        p[i] = {pal[i].r, pal[i].g, pal[i].b};
    write_bytes(path, pcx_encode16(indices.data(), width, height, p));
}
