// Runs a stretch of a test as an ordinary user when the tests run as root,
// so that file permissions are enforced (root may write a read-only file).
// The saved user id stays root, so the test gets its rights back.
#pragma once
#include <sys/types.h>
#include <unistd.h>

class asordinaryuser {
public:
    static constexpr uid_t NOBODY = 65534;
    asordinaryuser() : dropped_(geteuid() == 0) {
        if (dropped_) {
            ok_ = setresgid(NOBODY, NOBODY, 0) == 0 && setresuid(NOBODY, NOBODY, 0) == 0;
        }
    }
    ~asordinaryuser() {
        if (dropped_) {
            (void)!setresuid(0, 0, 0);
            (void)!setresgid(0, 0, 0);
        }
    }
    bool ok() const { return ok_; }
    asordinaryuser(const asordinaryuser&) = delete;
    asordinaryuser& operator=(const asordinaryuser&) = delete;

private:
    bool dropped_;
    bool ok_ = true;
};
