// The flood fill of the big picture's area: a plain one-colour area against
// the deepest nesting there is, a maze of one-cell vertical corridors. The
// counters give the most runs pending at once and the bytes they took.
#include <benchmark/benchmark.h>

#include "machine/host.h"
#include "machine/irq.h"
#include "pictures/floodfill.h"
#include "video/ega.h"

namespace {

constexpr int16_t AX = 200, AY = 56, AW = 224, AH = 128;

void machine() {
    host_install(nullptr);
    sti();
    setvidmode(0x12);
    initvideovars();
    wleft = 0, wtop = 0, wright = 639, wbottom = 479;
}

void paint(int x, int y, int w, int h, uint8_t color) {
    wleft = 0, wtop = 0, wright = 639, wbottom = 479;
    for (int j = y; j < y + h; ++j)
        enewhline(int16_t(x), int16_t(x + w), int16_t(j), color);
}

// Corridors in the even cell columns, joined alternately at the bottom and
// the top: one path winding through the whole area.
void maze() {
    paint(AX, AY, AW, AH, 0);
    for (int i = 1; i < AW / 2; i += 2) {
        int gap = (i / 2) % 2 == 0 ? AH / 2 - 1 : 0;
        for (int j = 0; j < AH / 2; ++j)
            if (j != gap)
                paint(AX + 2 * i, AY + 2 * j, 2, 2, 1);
    }
}

// Each pass fills the region back and forth between two colours, so every
// fill has the whole region to paint.
void fillrepeatedly(benchmark::State& state, uint8_t a, uint8_t b) {
    uint8_t next = b;
    for (auto _ : state) {
        floodfill(AX, AY, AW, AH, AX, AY, next);
        next = next == a ? b : a;
    }
    state.counters["peak_frames"] = double(fillpeakframes);
    state.counters["peak_bytes"] = double(fillpeakbytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_FillPlainArea(benchmark::State& state) {
    machine();
    paint(AX, AY, AW, AH, 0);
    fillrepeatedly(state, 0, 3);
}
BENCHMARK(BM_FillPlainArea)->Unit(benchmark::kMicrosecond);

void BM_FillCorridorMaze(benchmark::State& state) {
    machine();
    maze();
    fillrepeatedly(state, 0, 2);
}
BENCHMARK(BM_FillCorridorMaze)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
