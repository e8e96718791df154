// The window host's wait and the signals that end the editor: a wake-up the
// signal watcher posted must never be taken in with the desktop's other
// events and then slept past.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <future>
#include <thread>

#include "e2e/xsession.h"
#include "host/sdl/sdlhost.h"
#include "system/endsignals.h"

// SDL and the desktop's libraries keep some memory to the end of the
// process; the host's own leaks are the sanitizers' business elsewhere.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libdbus\nleak:libGLX\nleak:libGL\nleak:libEGL\n"
           "leak:_dri\nleak:libgallium\nleak:libLLVM\n";
}

namespace {

// The signal comes after the machine has looked for one and before the
// host's wait looks at the desktop, which takes the watcher's wake-up in
// with its events: the wait must end all the same, on each way of drawing.
TEST(SdlHostWait, ASignalWhoseWakeUpIsTakenWithTheEventsIsNotSleptOn) {
    if (find_program("Xvfb").empty())
        GTEST_SKIP() << "Xvfb is not installed";
    XServer x;
    ASSERT_TRUE(x.ok()) << x.error();
    ::setenv("DISPLAY", x.display().c_str(), 1);
    catch_end_signals();
    for (const char* way : {"surface", "texture"}) {
        SCOPED_TRACE(way);
        ::setenv("VORNEL_PRESENT", way, 1);
        sdl_host host;
        host.mode_set(0x12);  // the window, and the signal watcher
        ASSERT_EQ(take_end_signal(), 0);
        ::raise(SIGTERM);
        // The watcher has posted its wake-up long since.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // A program that waits: polls until the host says nothing comes.
        std::future<void> waiting = std::async(std::launch::async, [&] {
            for (int i = 0; i < 50; ++i)
                host.poll();
        });
        const bool ended = waiting.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!ended) {
            // Asleep on the desktop: wake it to be done with the test.
            while (waiting.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                SDL_Event e{};
                e.type = SDL_USEREVENT;
                SDL_PushEvent(&e);
            }
        }
        EXPECT_TRUE(ended) << "the host slept with a signal caught";
        EXPECT_EQ(take_end_signal(), SIGTERM);
    }
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::signal(sig, SIG_DFL);
    ::unsetenv("VORNEL_PRESENT");
}

}  // namespace
