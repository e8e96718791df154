#include "shell/undo.h"

#include <cstring>
#include <iterator>

#include "crop/cropfile.h"
#include "crop/hotboxes.h"
#include "crop/ondisk.h"
#include "cropdata/hotboxvalues.h"
#include "screen/repaint.h"
#include "state/editorcrop.h"

namespace {

constexpr size_t TEXT_TAIL = CROPTEXT_BYTES - CROPTEXT_FILE_BYTES;
constexpr size_t NUM_VALUES = std::size(BAR_BOXES) + std::size(TOGGLE_BOXES);
constexpr size_t STATE_SIZE = size_t(CROPFILE_SIZE) + TEXT_TAIL + 2 * NUM_VALUES;

edithistory history;
statebytes asread;
statebytes committed;
uint32_t readsseen = 0;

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
        values[2 * i] = uint8_t(hboxlist[box].bgvalue & 0xFF);
        values[2 * i + 1] = uint8_t(hboxlist[box].bgvalue >> 8);
    });
    return s;
}

void apply_state(const statebytes& s) {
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
    readsseen = ondisk_reads();
}

bool undo_take_changes() {
    if (ondisk_reads() != readsseen) {
        undo_restart();
        return false;
    }
    statebytes now = capture_state();
    if (now == committed)
        return false;
    history.push(committed, now);
    committed = std::move(now);
    return true;
}

namespace {

template <class Step>
bool restore(Step step) {
    undo_take_changes();  // a release not yet taken in is a change of its own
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
