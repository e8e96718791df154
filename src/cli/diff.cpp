// diff: what differs between two crop files, item by item, with diff's
// exit statuses (0 the same, 1 different, 2 trouble). By default in show's
// words (the screen's labels, names and texts without their padding); with
// raw, field by field and byte for byte.
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "cli/cropdoc.h"
#include "cropdata/cropfields.h"
#include "cropdata/hotboxvalues.h"
#include "system/spelt.h"

namespace {

// Shared by report and diff_command; whether it is still zero at the end decides between exit
// status 0 and 1.
int differences = 0;

// Callers compare first and call this only for values that differ, since each call counts as a
// difference even if both strings look alike.
void report(const std::string& what, const std::string& a, const std::string& b) {
    std::printf("%s: %s -> %s\n", what.c_str(), a.c_str(), b.c_str());
    ++differences;
}

std::string quoted(const std::string& bytes) { return "\"" + escaped(bytes) + "\""; }

// Takes off spaces only, so a line of nothing but blanks becomes empty.
std::string rstripped(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// field must point into c itself; the result can then be compared with a cropfield's offset.
size_t offset_in_record(const crop& c, const uint8_t* field) {
    return size_t(field - reinterpret_cast<const uint8_t*>(&c));
}

// A field that a printed bar or toggle line already says all of.
bool told_by_labels(const cropdoc& a, const cropdoc& b, const cropfield& f) {
    const int16_t bar = bar_of_field(f.offset);
    // The bar's own line is enough only if it shows the field's exact value in both files. Where a
    // bar shows some other figure, a change could be lost in it, so the field gets its own line.
    if (bar >= 0)
        return bar_shown(a.record, bar) == cropfield_get(a.record, f) &&
               bar_shown(b.record, bar) == cropfield_get(b.record, f);
    // Several toggles can share one byte, so the masks of all that live in this field are
    // gathered.
    uint8_t masks = 0;
    bool toggled = false;
    for (const statusbit& s : statusbits)
        if (offset_in_record(a.record, &(a.record.*s.field)) == f.offset) {
            toggled = true;
            masks = uint8_t(masks | s.mask);
        }
    // XOR leaves the bits that differ, and any outside the masks was told by no toggle line. With
    // masks 3, values 5 and 6 give 3, all covered; 5 and 12 give 9, which leaves 8, so the field
    // is printed too.
    const long changed = cropfield_get(a.record, f) ^ cropfield_get(b.record, f);
    return toggled && (changed & ~long(masks)) == 0;
}

// Bars and toggles go before the fields, because told_by_labels leaves out a field on the ground
// that its label line was already printed.
void diff_labels(const cropdoc& a, const cropdoc& b) {
    const std::string na = name_bytes(a.record), nb = name_bytes(b.record);
    // Names that read the same can still differ in their 16 stored bytes, which then get a line of
    // their own.
    if (na != nb)
        report("name", quoted(na), quoted(nb));
    else if (std::memcmp(a.record.cropname, b.record.cropname, sizeof a.record.cropname) != 0)
        report("name bytes", quoted(std::string(a.record.cropname, 16)), quoted(std::string(b.record.cropname, 16)));
    for (int16_t box : BAR_BOXES) {
        const unsigned va = bar_shown(a.record, box), vb = bar_shown(b.record, box);
        if (va != vb)
            report(control_key(box), std::to_string(va), std::to_string(vb));
    }
    for (const statusbit& s : statusbits) {
        const bool oa = statusbit_on(a.record, s), ob = statusbit_on(b.record, s);
        if (oa != ob)
            report(s.name, oa ? "on" : "off", ob ? "on" : "off");
    }
    for (const cropfield& f : CROP_FIELDS) {
        const long va = cropfield_get(a.record, f), vb = cropfield_get(b.record, f);
        if (va != vb && !told_by_labels(a, b, f))
            report(f.name, std::to_string(va), std::to_string(vb));
    }
}

// Nothing is left out for a label here: one flipped toggle bit shows as the old and new number of
// its whole field.
void diff_fields(const cropdoc& a, const cropdoc& b) {
    if (std::memcmp(a.record.cropname, b.record.cropname, sizeof a.record.cropname) != 0)
        report("name", quoted(std::string(a.record.cropname, 16)), quoted(std::string(b.record.cropname, 16)));
    for (const cropfield& f : CROP_FIELDS) {
        const long va = cropfield_get(a.record, f), vb = cropfield_get(b.record, f);
        if (va != vb)
            report(f.name, std::to_string(va), std::to_string(vb));
    }
}

void diff_texts(const cropdoc& a, const cropdoc& b, bool raw) {
    for (int t = 0; t < 2; ++t)
        for (int l = 0; l < CROP_TEXTS[t].lines; ++l) {
            const std::string la = text_line(a.text, t, l), lb = text_line(b.text, t, l);
            if (la == lb)
                continue;
            const std::string what = std::string(CROP_TEXTS[t].name) + " text line " + std::to_string(l + 1);
            // A cell of "{" and a cell of space both show as blank, so two unequal lines can come
            // out equal here.
            const std::string sa = rstripped(shown_line(la)), sb = rstripped(shown_line(lb));
            if (raw || sa == sb)  // cells that differ but show alike are told as bytes
                report(what + (raw ? "" : " cells"), quoted(la), quoted(lb));
            else
                report(what, quoted(sa), quoted(sb));
        }
    // These bytes belong to no text line, so they are told in both modes, by their place in the
    // text block.
    for (uint16_t i = UNSHOWN_TEXT_AT; i < UNSHOWN_TEXT_AT + UNSHOWN_TEXT_BYTES; ++i)
        if (a.text[i] != b.text[i])
            report("text byte " + std::to_string(i), std::to_string(a.text[i]), std::to_string(b.text[i]));
}

// What is not a whole crop file cannot be compared as one.
std::string not_comparable(const cropdoc& d, const std::string& foreign) {
    return "vornel-crp diff: " + spelt(d.path) + " is " + foreign_words(foreign) + ", not a crop file";
}

}  // namespace

int diff_command(const std::string& pa, const std::string& pb, bool raw) {
    std::string fa, fb;
    const cropdoc a = read_cropdoc_as_is(pa, fa);
    const cropdoc b = read_cropdoc_as_is(pb, fb);
    // changed[diff-whole-crops]: files that are not two whole crops are trouble, not "equal"
    if (!fa.empty() || !fb.empty()) {
        // Both files are looked at before returning, so two unfit files give two messages.
        for (const auto& [d, foreign] : {std::pair{&a, &fa}, std::pair{&b, &fb}})
            if (!foreign->empty())
                std::fprintf(stderr, "%s\n", not_comparable(*d, *foreign).c_str());
        return 2;
    }
    // The counter outlives a call, so each comparison starts it afresh.
    differences = 0;
    if (raw)
        diff_fields(a, b);
    else
        diff_labels(a, b);
    if (std::memcmp(a.record.pad0, b.record.pad0, sizeof a.record.pad0) != 0) {
        // Built with an explicit length, so zero bytes in the padding do not cut the string short.
        const std::string pa0(reinterpret_cast<const char*>(a.record.pad0), sizeof a.record.pad0);
        const std::string pb0(reinterpret_cast<const char*>(b.record.pad0), sizeof b.record.pad0);
        report("pad0", quoted(pa0), quoted(pb0));
    }
    diff_texts(a, b, raw);
    for (int n = 0; n < NUM_CROPPICS; ++n) {
        const std::vector<uint8_t> pxa = picture_pixels(a, n), pxb = picture_pixels(b, n);
        size_t count = 0;
        // Both vectors hold the same template picture n, so one index serves both.
        for (size_t i = 0; i < pxa.size(); ++i)
            count += pxa[i] != pxb[i];
        if (count != 0) {
            std::printf("picture %s: %zu of %zu pixels differ\n", import_template[n].name, count, pxa.size());
            // This line bypasses report, so it counts itself: one per picture, however many pixels
            // differ.
            ++differences;
        }
    }
    // Every byte is one of the items above; this only guards that promise.
    if (differences == 0 && a.bytes != b.bytes) {
        std::printf("the files differ in a byte no item covers\n");
        ++differences;
    }
    // The count itself would not do as a status: 2 means trouble, and 256 would wrap to 0.
    return differences == 0 ? 0 : 1;
}
