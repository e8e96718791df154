// Runs a stretch of a test as an ordinary user when the tests run as root,
// so that file permissions are enforced (root may write a read-only file).
// The saved user id stays root, so the test gets its rights back.
#pragma once
#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

class asordinaryuser {
public:
    static constexpr uid_t NOBODY = 65534;
    asordinaryuser() : asordinaryuser(NOBODY, NOBODY, {}) {}
    // A given user with the given supplementary groups (a group member).
    asordinaryuser(uid_t uid, gid_t gid, std::vector<gid_t> groups) : dropped_(geteuid() == 0) {
        if (dropped_) {
            savedgroups_.resize(size_t(getgroups(0, nullptr)));
            ok_ = getgroups(int(savedgroups_.size()), savedgroups_.data()) >= 0 &&
                  setgroups(groups.size(), groups.data()) == 0 && setresgid(gid, gid, 0) == 0 &&
                  setresuid(uid, uid, 0) == 0;
        }
    }
    ~asordinaryuser() {
        if (dropped_) {
            (void)!setresuid(0, 0, 0);
            (void)!setresgid(0, 0, 0);
            (void)!setgroups(savedgroups_.size(), savedgroups_.data());
        }
    }
    bool ok() const { return ok_; }
    asordinaryuser(const asordinaryuser&) = delete;
    asordinaryuser& operator=(const asordinaryuser&) = delete;

private:
    bool dropped_;
    bool ok_ = true;
    std::vector<gid_t> savedgroups_;
};
