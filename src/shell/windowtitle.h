// The window's title: the crop file's name, with a "*" in front while the
// crop in memory would change that file when saved, and a note while its
// unsaved changes cannot be kept.
#pragma once

void showwindowtitle(const char* filename, bool changed);
// The title follows the crop file's events (read, saved, kept, changed
// outside) from now on, or no longer.
void windowtitle_watch(bool on = true);
