// diff: what differs between two crop files, item by item, with diff's
// exit statuses (0 the same, 1 different, 2 trouble).
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cropdata/cropfields.h"

namespace {

int differences = 0;

void report(const std::string& what, const std::string& a, const std::string& b) {
    std::printf("%s: %s -> %s\n", what.c_str(), a.c_str(), b.c_str());
    ++differences;
}

std::string quoted(const std::string& bytes) { return "\"" + escaped(bytes) + "\""; }

}  // namespace

int diff_command(const std::string& pa, const std::string& pb) {
    const cropdoc a = read_cropdoc(pa);
    const cropdoc b = read_cropdoc(pb);
    differences = 0;
    if (std::memcmp(a.record.cropname, b.record.cropname, sizeof a.record.cropname) != 0)
        report("name", quoted(std::string(a.record.cropname, 16)), quoted(std::string(b.record.cropname, 16)));
    for (const cropfield& f : CROP_FIELDS) {
        const long va = cropfield_get(a.record, f), vb = cropfield_get(b.record, f);
        if (va != vb)
            report(f.name, std::to_string(va), std::to_string(vb));
    }
    if (std::memcmp(a.record.pad0, b.record.pad0, sizeof a.record.pad0) != 0) {
        const std::string pa0(reinterpret_cast<const char*>(a.record.pad0), sizeof a.record.pad0);
        const std::string pb0(reinterpret_cast<const char*>(b.record.pad0), sizeof b.record.pad0);
        report("pad0", quoted(pa0), quoted(pb0));
    }
    for (int t = 0; t < 2; ++t)
        for (int l = 0; l < CROP_TEXTS[t].lines; ++l) {
            const std::string la = text_line(a.text, t, l), lb = text_line(b.text, t, l);
            if (la != lb)
                report(std::string(CROP_TEXTS[t].name) + " text line " + std::to_string(l + 1), quoted(la), quoted(lb));
        }
    for (uint16_t i = UNSHOWN_TEXT_AT; i < UNSHOWN_TEXT_AT + UNSHOWN_TEXT_BYTES; ++i)
        if (a.text[i] != b.text[i])
            report("text byte " + std::to_string(i), std::to_string(a.text[i]), std::to_string(b.text[i]));
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const std::vector<uint8_t> pxa = picture_pixels(a, n), pxb = picture_pixels(b, n);
        size_t count = 0;
        for (size_t i = 0; i < pxa.size(); ++i)
            count += pxa[i] != pxb[i];
        if (count != 0) {
            std::printf("picture %s: %zu of %zu pixels differ\n", import_template[n].name, count, pxa.size());
            ++differences;
        }
    }
    // Every byte is one of the items above; this only guards that promise.
    if (differences == 0 && a.bytes != b.bytes) {
        std::printf("the files differ in a byte no item covers\n");
        ++differences;
    }
    return differences == 0 ? 0 : 1;
}
