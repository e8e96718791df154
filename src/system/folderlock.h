// The one lock every writer of a crop takes around its read-modify-write:
// an exclusive flock on the crop's folder, through a read-only descriptor
// of the folder, so it works in folders that refuse new files and for every
// user who may read the folder. The system drops it when its holder ends,
// however it ends.
#pragma once
#include <string>

// How long a second writer waits for the lock before it gives up.
constexpr int FOLDER_LOCK_WAIT_SECONDS = 10;

class crop_folder_lock {
public:
    // Takes the lock of the folder filename's content lands in (links
    // followed), waiting up to FOLDER_LOCK_WAIT_SECONDS. A folder that cannot
    // be opened (none yet, or one we may not read) gives no lock and no
    // fault: nobody else can take its lock either.
    explicit crop_folder_lock(const char* filename);
    ~crop_folder_lock();
    crop_folder_lock(const crop_folder_lock&) = delete;
    crop_folder_lock& operator=(const crop_folder_lock&) = delete;

    // False when another writer held the lock all that while.
    bool taken() const { return why_.empty(); }
    // Why not, in words naming the folder.
    const std::string& why() const { return why_; }
    // The folder locked (as the user named it, without its slash).
    const std::string& folder() const { return folder_; }

private:
    int fd_ = -1;
    std::string folder_;
    std::string why_;
};

// The folder whose lock guards filename: the one its content lands in.
std::string crop_lock_folder(const char* filename);
