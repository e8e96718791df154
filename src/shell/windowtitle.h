// The window's title: the crop file's name, with a "*" in front while the
// crop in memory would change that file when saved.
#pragma once

void showwindowtitle(const char* filename, bool changed);
