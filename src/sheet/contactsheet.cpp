#include "sheet/contactsheet.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cropdata/controllabels.h"
#include "cropdata/cropfields.h"
#include "cropdata/filekind.h"
#include "cropdata/hotboxvalues.h"
#include "import/gamepalette.h"
#include "import/imagecut.h"
#include "png/png.h"
#include "sheet/canvas.h"
#include "state/cropvalue.h"
#include "system/regularfile.h"
#include "system/spelt.h"

namespace L = sheet_layout;

namespace {

constexpr int BIG = 8, FIELD0 = 9, HARVEST = 13, SEED = 14;  // in import_template

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(uint8_t(c)));
    return out;
}

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name in `cells` cells: a longer one keeps its start and shows a
// '~' where the rest was.
std::string fitted(const std::string& s, size_t cells) { return s.size() <= cells ? s : s.substr(0, cells - 1) + "~"; }

crop record_of(const std::vector<uint8_t>& bytes) { return crop_from_file(bytes.data(), bytes.size()).record; }

const uint8_t* picture_of(const std::vector<uint8_t>& bytes, int n) { return &bytes[import_template[n].at]; }

// A picture in a one-pixel frame just outside it, as the screen frames
// its pictures.
void draw_picture(sheet_canvas& band, int x, int y, const std::vector<uint8_t>& bytes, int n, bool framed = true) {
    const template_pic& t = import_template[n];
    if (framed)
        band.frame(x - 1, y - 1, t.width + 2, t.height + 2, L::INK);
    band.picture(x, y, picture_of(bytes, n), t.width, t.height);
}

std::string figure_value(const crop& c, int16_t box) {
    for (const statusbit& s : statusbits)
        if (s.box == box)
            return statusbit_on(c, s) ? "on" : "off";
    return std::to_string(bar_shown(c, box));
}

void draw_header(sheet_canvas& band, const sheet_font& font) {
    const int y = L::TOP;
    band.text(L::NAME_X, y, font, control_label(28), L::INK);
    band.text(L::BIG_X, y, font, control_label(3), L::INK);
    band.text(L::FIELDS_X, y, font, control_label(2), L::INK);
    band.text(L::HARVEST_X, y, font, control_label(4), L::INK);
    band.text(L::SEED_X, y, font, control_label(5), L::INK);
    band.text(L::GROWTH_X, y, font, control_label(6), L::INK);
    for (int k = 0; k < 8; ++k)
        band.text(L::GROWTH_X + L::GROWTH_STEP * k + 4, y + L::LINE, font, std::to_string(k), L::INK);
    band.fill(0, L::HEADER_HEIGHT - 1, band.width, 1, L::RULE);
}

void draw_row(sheet_canvas& band, const sheet_font& font, const sheet_crop& sc) {
    const int y = L::TOP;
    band.fill(L::NAME_X - 1, y - 1, 8 * L::NAME_CELLS + 2, 10, L::NAME_PLATE);
    if (!sc.why.empty()) {
        band.text(L::NAME_X, y, font, fitted(spelt(base_name(sc.file)), L::NAME_CELLS), L::NAME_INK);
        band.text(L::BIG_X, y, font, spelt(sc.file) + ": " + spelt(sc.why), L::TROUBLE_INK);
    } else {
        const crop c = record_of(sc.bytes);
        band.text(L::NAME_X, y, font, shown_cropname(c), L::NAME_INK, L::NAME_CELLS);
        band.text(L::NAME_X, L::FILE_Y, font, fitted(spelt(base_name(sc.file)), L::NAME_CELLS), L::INK);
        draw_picture(band, L::BIG_X, y, sc.bytes, BIG);
        // The four fields touch, as on the screen: one frame round them all.
        band.frame(L::FIELDS_X - 1, y - 1, 2 * L::FIELD_STEP + 2, 2 * L::FIELD_STEP + 2, L::INK);
        for (int f = 0; f < 4; ++f)
            draw_picture(band, L::FIELDS_X + L::FIELD_STEP * (f % 2), y + L::FIELD_STEP * (f / 2), sc.bytes, FIELD0 + f,
                         false);
        draw_picture(band, L::HARVEST_X, y, sc.bytes, HARVEST);
        draw_picture(band, L::SEED_X, y, sc.bytes, SEED);
        for (int k = 0; k < 8; ++k)
            draw_picture(band, L::GROWTH_X + L::GROWTH_STEP * k, y, sc.bytes, k);
        for (const L::figure_column& col : L::FIGURES)
            for (int i = 0; i < col.count; ++i) {
                const std::string label = control_label(col.boxes[i]);
                const std::string value = figure_value(c, col.boxes[i]);
                const size_t gap = size_t(col.cells) - std::min(size_t(col.cells), label.size() + value.size());
                band.text(col.x, y + L::LINE * i, font, label + std::string(gap, ' ') + value, L::INK, col.cells);
            }
    }
    band.fill(0, L::ROW_HEIGHT - 1, band.width, 1, L::RULE);
}

// A band's rows, each pixel scale x scale, to the picture.
void emit(png_row_writer& png, const sheet_canvas& band, int scale, std::vector<uint8_t>& row) {
    for (int y = 0; y < band.height; ++y) {
        const uint8_t* from = &band.pixels[size_t(y) * size_t(band.width)];
        for (int x = 0; x < band.width; ++x)
            std::fill_n(&row[size_t(x) * size_t(scale)], scale, from[x]);
        for (int k = 0; k < scale; ++k)
            png.add_row(row.data());
    }
}

// What the rows sort by: the name as shown, as a file manager orders names
// (letters of either case alike, numbers by value); crops that cannot be
// read come last. Small and of fixed size, with the
// file by its place in the list: ten thousand crops sort in well under a
// MiB.
struct sort_key {
    uint32_t file;  // index into the files given
    bool readable;
    char name[sizeof crop::cropname], folded[sizeof crop::cropname];
    uint8_t length;
};

// Names as a file manager orders them: letters of either case alike, and a
// run of digits by its value, so "crop9" comes before "crop10". Negative
// when a comes first.
int compare_as_names(std::string_view a, std::string_view b) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie]))
                ++ie;
            while (je < b.size() && digit(b[je]))
                ++je;
            // Leading zeros add nothing to the value.
            size_t iv = i, jv = j;
            while (iv + 1 < ie && a[iv] == '0')
                ++iv;
            while (jv + 1 < je && b[jv] == '0')
                ++jv;
            if (ie - iv != je - jv)
                return ie - iv < je - jv ? -1 : 1;
            if (const int c = a.substr(iv, ie - iv).compare(b.substr(jv, je - jv)); c != 0)
                return c;
            i = ie;
            j = je;
            continue;
        }
        if (a[i] != b[j])
            return uint8_t(a[i]) < uint8_t(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

sort_key key_of(const std::vector<std::string>& files, uint32_t i) {
    sort_key k{i, false, {}, {}, 0};
    const sheet_crop sc = read_sheet_crop(files[i]);
    k.readable = sc.why.empty();
    if (k.readable) {
        // The view looks into the record: it must outlive the view.
        const crop record = record_of(sc.bytes);
        const std::string_view name = shown_cropname(record);
        k.length = uint8_t(std::min(name.size(), sizeof k.name));
        for (size_t c = 0; c < k.length; ++c) {
            k.name[c] = name[c];
            k.folded[c] = char(std::tolower(uint8_t(name[c])));
        }
    }
    return k;
}

}  // namespace

sheet_crop read_sheet_crop(const std::string& path) {
    sheet_crop sc;
    sc.file = path;
    int fault = 0;
    std::FILE* f = fopen_regular(path.c_str(), &fault);
    if (f == nullptr) {
        sc.why = std::string("cannot be read: ") + open_fault_text(fault);
        return sc;
    }
    std::vector<uint8_t> bytes(size_t(CROPFILE_SIZE) + 1);  // one more tells a long file
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f) != 0;
    struct stat st;
    const long long size = fstat(fileno(f), &st) == 0 ? (long long)st.st_size : (long long)n;
    std::fclose(f);
    // changed[sheet-names-kind]: a row that is no crop says what the file is, as the editor does
    const std::string kind = foreign_file_kind(bytes.data(), std::min(n, size_t(CROPFILE_SIZE)), size);
    if (failed)
        sc.why = std::string("cannot be read: ") + (errno ? std::strerror(errno) : "read error");
    else if (!kind.empty() && kind[0] >= '0' && kind[0] <= '9')
        sc.why = "not a crop file: " + kind + " long, a crop file has " + std::to_string(CROPFILE_SIZE);
    else if (!kind.empty())
        sc.why = "not a crop file: " + kind;
    else
        sc.bytes.assign(bytes.begin(), bytes.begin() + CROPFILE_SIZE);
    return sc;
}

reason crop_files_in(const std::string& dir, std::vector<std::string>& files) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return "cannot list " + dir + ": " + std::strerror(errno);
    std::vector<std::string> found;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && lower(name.substr(name.size() - 4)) == ".crp")
            found.push_back(dir + (dir.back() == '/' ? "" : "/") + name);
    }
    closedir(d);
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return "";
}

reason make_contact_sheet(const std::vector<std::string>& files, sheet_order order, int scale, contact_sheet& out) {
    out = contact_sheet{};
    return make_contact_sheet(
        files, order, scale, [&](const uint8_t* b, size_t n) { out.png.insert(out.png.end(), b, b + n); }, out.failed);
}

reason make_contact_sheet(const std::vector<std::string>& files, sheet_order order, int scale, const png_sink& sink,
                          std::vector<sheet_failure>& failed) {
    failed.clear();
    if (files.empty())
        return "no crop files to put on a sheet";
    if (scale < 1 || scale > SHEET_MAX_SCALE)
        return "the scale must be 1 to " + std::to_string(SHEET_MAX_SCALE);
    sheet_font font;
    std::string why = load_sheet_font(font);
    if (!why.empty())
        return why;
    png_rgb pal[GAME_COLOURS];
    why = game_palette(pal);
    if (!why.empty())
        return why;

    // A first pass for the order only; each crop is read again for its row.
    std::vector<sort_key> keys;
    keys.reserve(files.size());
    for (uint32_t i = 0; i < files.size(); ++i)
        keys.push_back(key_of(files, i));
    if (order == sheet_order::name)
        std::stable_sort(keys.begin(), keys.end(), [&](const sort_key& a, const sort_key& b) {
            if (a.readable != b.readable)
                return a.readable;
            if (const int c = compare_as_names({a.folded, a.length}, {b.folded, b.length}); c != 0)
                return c < 0;
            const std::string_view na(a.name, a.length), nb(b.name, b.length);
            return na != nb ? na < nb : files[a.file] < files[b.file];
        });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const sort_key& a, const sort_key& b) { return files[a.file] < files[b.file]; });

    const int height = L::HEADER_HEIGHT + L::ROW_HEIGHT * int(keys.size());
    png_row_writer png(L::WIDTH * scale, height * scale, {pal, pal + GAME_COLOURS}, -1, sink);
    std::vector<uint8_t> row(size_t(L::WIDTH) * size_t(scale));
    sheet_canvas header(L::WIDTH, L::HEADER_HEIGHT, L::BACKGROUND);
    draw_header(header, font);
    emit(png, header, scale, row);
    for (const sort_key& k : keys) {
        const sheet_crop sc = read_sheet_crop(files[k.file]);
        if (!sc.why.empty())
            failed.push_back({sc.file, sc.why});
        sheet_canvas band(L::WIDTH, L::ROW_HEIGHT, L::BACKGROUND);
        draw_row(band, font, sc);
        emit(png, band, scale, row);
    }
    png.finish();
    return "";
}

reason crop_thumbnail_png(const std::vector<uint8_t>& crop_bytes, std::vector<uint8_t>& png) {
    if (crop_bytes.size() != size_t(CROPFILE_SIZE))
        return "not a crop file";
    png_rgb pal[GAME_COLOURS];
    const std::string why = game_palette(pal);
    if (!why.empty())
        return why;
    const template_pic& t = import_template[BIG];
    sheet_canvas pic(t.width, t.height, 0);
    pic.picture(0, 0, picture_of(crop_bytes, BIG), t.width, t.height);
    png = png_encode(png_indexed{t.width, t.height, pic.pixels, {pal, pal + GAME_COLOURS}});
    return "";
}
