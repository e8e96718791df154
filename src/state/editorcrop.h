// The editor's crop: the one crop definition it holds from start to exit,
// and the names its routines have always used for its parts. Only the
// editor links it; vornel-crp and the sheet work on values of their own.
#pragma once
#include <cstdint>

#include "state/cropvalue.h"

extern crop_definition editorcrop;

extern uint8_t (&growphasespics)[1024];
extern uint8_t (&bigpicture)[3584];
extern uint8_t (&fieldpicture)[512];
extern uint8_t (&harvestandseed)[256];
extern crop& workcropdata;
extern uint8_t (&worktextdata)[388];

extern char workfilename[WORKFILENAME_MAX + 1];
