// The fifteen crop pictures on the screen: drawn at double size from their
// buffers, read back at half size after every button release.
#pragma once
#include <cstdint>

int16_t refreshcroppics();
int16_t get_crop_pics();
