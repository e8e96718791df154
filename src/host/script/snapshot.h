// The shown screen as an 8-bit indexed PNG: each pixel is its colour index
// 0-15, and the PNG palette holds the 16 colours those indices show.
#pragma once
#include <string>
#include "system/reason.h"

// Empty on success, else what went wrong.
reason write_snapshot_png(const std::string& path);
