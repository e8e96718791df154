// The shown screen as an 8-bit indexed PNG: each pixel is its colour index
// 0-15, and the PNG palette holds the 16 colours those indices show.
#pragma once
#include <string>

// Empty on success, else what went wrong.
std::string write_snapshot_png(const std::string& path);
