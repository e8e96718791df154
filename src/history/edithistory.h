// The editor's history of changes, for undo and redo. A state is the crop as
// bytes (whatever the caller puts in it, always of one size); each change is
// kept as the bytes that differ between the state before and after it, so a
// stroke over one picture costs a few hundred bytes, not two whole states.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

using statebytes = std::vector<uint8_t>;

class edithistory {
public:
    // The bound: never more than this many changes nor bytes of kept
    // changes; the oldest go first. A change of a whole ~6 KB state packs
    // to a little more than the state, so at least 1,000 of the largest
    // changes always fit.
    static constexpr size_t MAX_CHANGES = 10'000;
    static constexpr size_t MAX_BYTES = size_t(16) << 20;

    // Forgets every change (a new crop was read).
    void clear();
    // A change from `before` to `after` (same size) was made; the changes
    // undone before it can no longer be redone.
    void push(const statebytes& before, const statebytes& after);
    // Turns `now` (the state after the last change) into the state before
    // it; false, leaving `now` alone, when there is nothing to undo.
    bool undo(statebytes& now);
    // Turns `now` into the state after the change undone last; false when
    // there is nothing to redo.
    bool redo(statebytes& now);

    size_t undoable() const { return done_.size(); }
    size_t redoable() const { return undone_.size(); }
    // Memory held by the kept changes, their packed bytes.
    size_t bytes() const { return bytes_; }

private:
    using delta = std::vector<uint8_t>;
    static delta pack(const statebytes& before, const statebytes& after);
    static void apply(const delta& d, statebytes& state);
    void drop_oldest();

    std::deque<delta> done_, undone_;
    size_t bytes_ = 0;
};
