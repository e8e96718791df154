// mkdata SRCDIR OUTDIR [--preview DIR]
// Builds the editor's fixed data files, the sample crops and the program's
// icon (OUTDIR/icon) from the text sources in SRCDIR. With --preview, also writes the two screens as PNG
// files into DIR, to look at a layout while working on it.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mkdata.h"
#include "state/croprecord.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& path, const byte_list& bytes, size_t size) {
    if (bytes.size() != size)
        throw source_error(path.string() + ": built " + std::to_string(bytes.size()) +
                           " bytes where the editor reads " + std::to_string(size));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
        throw source_error(path.string() + ": cannot be written");
}

int usage() {
    std::fprintf(stderr, "usage: mkdata SRCDIR OUTDIR [--preview DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5)
        return usage();
    fs::path srcdir = argv[1], outdir = argv[2], preview;
    if (argc == 5) {
        if (std::string(argv[3]) != "--preview")
            return usage();
        preview = argv[4];
    }
    try {
        auto source = [&](const char* name) { return load_source((srcdir / name).string()); };
        fs::create_directories(outdir / "samples");

        byte_list palette = build_palette(source("palette.txt"));
        byte_list font = build_font(source("font.txt"));
        byte_list tiles = build_tiles(source("tiles.txt"));
        write_file(outdir / "gralden.pal", palette, PALETTE_BYTES);
        write_file(outdir / "egafont.fnt", font, GLYPH_COUNT * GLYPH_BYTES);
        write_file(outdir / "tiles.til", tiles, TILE_COUNT * TILE_BYTES);

        static const char* const screens[2][2] = {{"title.txt", "title.int"}, {"mainscreen.txt", "mainscrn.int"}};
        for (const auto& s : screens) {
            byte_list chunks = build_screen(source(s[0]), font, palette);
            write_file(outdir / s[1], chunks, SCREEN_CHUNKS * CHUNK_BYTES);
            if (!preview.empty()) {
                fs::create_directories(preview);
                write_preview_png((preview / fs::path(s[1]).replace_extension(".png")).string(), chunks, palette);
            }
        }

        fs::create_directories(outdir / "icon");
        build_icon(source("icon.txt"), palette, (outdir / "icon").string());

        std::vector<fs::path> samples;
        if (fs::is_directory(srcdir / "samples"))
            for (const auto& e : fs::directory_iterator(srcdir / "samples"))
                if (e.path().extension() == ".txt")
                    samples.push_back(e.path());
        if (samples.empty())
            throw source_error((srcdir / "samples").string() + ": no sample crops (*.txt)");
        for (const fs::path& p : samples) {
            byte_list crp = build_sample(load_source(p.string()));
            write_file(outdir / "samples" / p.filename().replace_extension(".crp"), crp, CROPFILE_SIZE);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
