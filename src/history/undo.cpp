/*
 * Turns the editor's state into one flat byte string and back, and builds undo on comparing such
 * strings. Each capture is held against committed, the last state taken in; a difference goes to
 * the history and becomes the new committed. Undo and redo let the history change committed, then
 * write it back to the buffers and hot boxes. undo_restart sets the baseline, so it has to come
 * before the first comparison that counts.
 */
#include "history/undo.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "cropdata/hotboxvalues.h"
#include "screen/repaint.h"
#include "state/editorcrop.h"

namespace {

constexpr size_t TEXT_TAIL = CROPTEXT_BYTES - CROPTEXT_FILE_BYTES;
constexpr size_t NUM_VALUES = std::size(BAR_BOXES) + std::size(TOGGLE_BOXES);
// Layout: the file's bytes, the text tail, then two bytes for each bar and toggle value.
constexpr size_t STATE_SIZE = size_t(CROPFILE_SIZE) + TEXT_TAIL + 2 * NUM_VALUES;

edithistory history;
statebytes asread;
statebytes committed;

// Bars come first, then toggles, under one running index. Capture and apply must agree on this
// order, and state_differences relies on it to tell the two groups apart.
template <class F>
void each_value_box(F f) {
    size_t i = 0;
    for (int16_t box : BAR_BOXES)
        f(box, i++);
    for (int16_t box : TOGGLE_BOXES)
        f(box, i++);
}

}  // namespace

size_t state_size() { return STATE_SIZE; }

statebytes capture_state() {
    statebytes s(STATE_SIZE);
    // The record as Save would write it, so that a Save is no change.
    crop_to_file(what_save_would_write(), s.data());
    std::memcpy(&s[CROPFILE_SIZE], worktextdata + CROPTEXT_FILE_BYTES, TEXT_TAIL);
    uint8_t* values = &s[CROPFILE_SIZE + TEXT_TAIL];
    each_value_box([&](int16_t box, size_t i) {
        // Low byte first: 0x1234 is stored as 34h, 12h, and apply_state joins them again.
        values[2 * i] = uint8_t(hboxlist[box].bgvalue & 0xFF);
        values[2 * i + 1] = uint8_t(hboxlist[box].bgvalue >> 8);
    });
    return s;
}

void apply_state(const statebytes& s) {
    // A state of another size, such as an empty one, leaves the editor untouched.
    if (s.size() != STATE_SIZE)
        return;
    crop_from_file(editorcrop, s.data(), CROPFILE_SIZE);
    std::memcpy(worktextdata + CROPTEXT_FILE_BYTES, &s[CROPFILE_SIZE], TEXT_TAIL);
    const uint8_t* values = &s[CROPFILE_SIZE + TEXT_TAIL];
    each_value_box(
        [&](int16_t box, size_t i) { hboxlist[box].bgvalue = uint16_t(values[2 * i] | values[2 * i + 1] << 8); });
}

void undo_restart() {
    history.clear();
    asread = capture_state();
    committed = asread;
}

bool undo_take_changes() {
    statebytes now = capture_state();
    if (now == committed)
        return false;
    // Both states are handed over before now is moved from.
    history.push(committed, now);
    committed = std::move(now);
    return true;
}

namespace {

template <class Step>
bool restore(Step step) {
    undo_take_changes();  // a release not yet taken in is a change of its own
    // The step rewrites committed in place, so the next undo_take_changes compares against the
    // restored state and not the one left behind.
    if (!step(committed))
        return false;
    apply_state(committed);
    repaintmainscreen();
    return true;
}

}  // namespace

bool undo_step() {
    return restore([](statebytes& s) { return history.undo(s); });
}
bool redo_step() {
    return restore([](statebytes& s) { return history.redo(s); });
}

const statebytes& state_as_read() { return asread; }
const statebytes& state_now() { return committed; }

std::string state_differences(const statebytes& a, const statebytes& b) {
    if (a.size() != STATE_SIZE || b.size() != STATE_SIZE)
        return "everything";
    // Compares the half-open range from..to, so neighbouring sections share a bound without
    // overlapping.
    auto differ = [&](size_t from, size_t to) {
        return !std::equal(a.begin() + long(from), a.begin() + long(to), b.begin() + long(from));
    };
    constexpr size_t RECORD = CROPRECORD_AT, TEXTS = CROPTEXTS_AT;
    constexpr size_t VALUES = CROPFILE_SIZE + TEXT_TAIL;
    constexpr size_t TOGGLES = VALUES + 2 * std::size(BAR_BOXES);
    std::string words;
    auto add = [&](bool yes, const char* word) {
        if (yes)
            words += (words.empty() ? "" : ", ") + std::string(word);
    };
    const bool bars = differ(VALUES, TOGGLES), toggles = differ(TOGGLES, STATE_SIZE);
    add(differ(0, RECORD), "pictures");
    add(differ(RECORD, RECORD + sizeof(crop::cropname)), "name");
    add(bars, "bars");
    add(toggles, "toggles");
    // The record's other bytes follow the bars and toggles; by themselves
    // only vornel-crp changes them.
    add(!bars && !toggles && differ(RECORD + sizeof(crop::cropname), TEXTS), "figures");
    // Runs past the end of the file's bytes, so a change in the text tail counts as texts too.
    add(differ(TEXTS, VALUES), "texts");
    return words.empty() ? "nothing" : words;
}
