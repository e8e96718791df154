// The crop definition in memory. Static and zero at start: a missing file at
// start-up shows a blank crop with every bar and toggle at 0.
#include "state/croprecord.h"

uint8_t growphasespics[1024];
uint8_t bigpicture[3584];
uint8_t fieldpicture[512];
uint8_t harvestandseed[256];
crop workcropdata;
uint8_t worktextdata[388];
char workfilename[WORKFILENAME_MAX + 1];
