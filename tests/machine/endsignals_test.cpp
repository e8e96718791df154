// The signals that end the editor: caught at any moment, they end the
// program at the interrupt window they come in, also when they come while
// the host has the window (asleep on its events, or at work).
#include <signal.h>

#include "machine.h"
#include "machine/irq.h"
#include "system/endsignals.h"

namespace {

class EndSignals : public Machine {
protected:
    void SetUp() override {
        Machine::SetUp();
        catch_end_signals();
        take_end_signal();
    }
    void TearDown() override {
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            ::signal(sig, SIG_DFL);
        Machine::TearDown();
    }
};

TEST_F(EndSignals, ASignalCaughtWhileTheHostHasTheWindowEndsThatWindow) {
    const struct {
        const char* what;
        void (*open)();
    } windows[] = {{"a poll", irq_poll}, {"a plain window", irq_window}};
    for (const auto& w : windows)
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(w.what) + ", " + strsignal(sig));
            TestHost host;
            host.on_window = [&] {
                if (host.windows == 1)
                    ::raise(sig);
            };
            host.limit = 10;
            host_install(&host);
            // The window the signal came in ends the program: the routine
            // that opened it (a wait for a key, a drag) goes on no further.
            int status = -1;
            try {
                w.open();
            } catch (const host_quit& q) {
                status = q.status;
            }
            EXPECT_EQ(status, 128 + sig);
            EXPECT_EQ(host.windows, 1);
            EXPECT_EQ(take_end_signal(), 0) << "taken";
            host_install(nullptr);
        }
}

}  // namespace
