// The contact sheet: many crops on one indexed PNG in the game's colours,
// one row each (name, the fifteen pictures, the bar figures and toggles as
// the screen labels them), and a thumbnail of one crop's big picture. Used
// by vornel-crp's sheet and by the web page; nothing here touches the
// editor's crop in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "system/reason.h"

#include "png/png.h"

enum class sheet_order { name, file };

// A crop file as the sheet reads it: its bytes, or why it cannot be drawn.
struct sheet_crop {
    std::string file;
    std::vector<uint8_t> bytes;  // CROPFILE_SIZE when readable
    std::string why;             // empty when readable
};
sheet_crop read_sheet_crop(const std::string& path);

// The crop files (*.crp, any case) in a folder, sorted; empty on success,
// else why the folder cannot be listed.
reason crop_files_in(const std::string& dir, std::vector<std::string>& files);

struct sheet_failure {
    std::string file, why;
};
struct contact_sheet {
    std::vector<uint8_t> png;
    std::vector<sheet_failure> failed;  // the rows that say why instead
};
// Empty on success, else why no sheet could be made (no files, the font or
// palette missing). Files are read one at a time: memory grows only with
// the packed picture and the list of names.
reason make_contact_sheet(const std::vector<std::string>& files, sheet_order order, int scale, contact_sheet& out);
// The same, the PNG handed to sink a chunk at a time as its rows are packed,
// so that memory stays the same for ten crops or ten thousand: nothing goes
// to the sink when no sheet can be made.
reason make_contact_sheet(const std::vector<std::string>& files, sheet_order order, int scale, const png_sink& sink,
                          std::vector<sheet_failure>& failed);
constexpr int SHEET_MAX_SCALE = 8;

// The big picture of a crop file (its bytes) as a PNG; empty on success,
// else why.
reason crop_thumbnail_png(const std::vector<uint8_t>& crop_bytes, std::vector<uint8_t>& png);

// Where things are on the sheet, in pixels at scale 1: a header band, then
// one band per crop. Tests read the sheet back by these.
namespace sheet_layout {
constexpr int HEADER_HEIGHT = 32, ROW_HEIGHT = 80, TOP = 8, LINE = 10;
constexpr int NAME_X = 8, NAME_CELLS = 16, FILE_Y = 22;
constexpr int BIG_X = 152, FIELDS_X = 280, HARVEST_X = 344, SEED_X = 416;
constexpr int GROWTH_X = 464, GROWTH_STEP = 20;
constexpr int FIELD_STEP = 16;  // fields 0-3 as on the screen: 0 1 above, 2 3 below
constexpr int WIDTH = 1140;
constexpr uint8_t BACKGROUND = 7, INK = 0, NAME_PLATE = 1, NAME_INK = 15, TROUBLE_INK = 4, RULE = 8;

// The figures in three columns: a line each, the label left, the value
// right-aligned in `cells` character cells.
struct figure_column {
    int x, cells;
    int16_t boxes[6];
    int count;
};
constexpr figure_column FIGURES[3] = {
    {636, 17, {14, 15, 16, 17, 18, 19}, 6},
    {788, 23, {20, 21, 22, 23, 24, 25}, 6},
    {988, 18, {34, 35, 36, 37, 38, 0}, 5},
};
}  // namespace sheet_layout
