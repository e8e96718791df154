// The editor's crop. Static and zero at start: a missing file at start-up
// shows a blank crop with every bar and toggle at 0.
#include "state/editorcrop.h"

crop_definition editorcrop;

uint8_t (&growphasespics)[1024] = editorcrop.growphasespics;
uint8_t (&bigpicture)[3584] = editorcrop.bigpicture;
uint8_t (&fieldpicture)[512] = editorcrop.fieldpicture;
uint8_t (&harvestandseed)[256] = editorcrop.harvestandseed;
crop& workcropdata = editorcrop.record;
uint8_t (&worktextdata)[388] = editorcrop.texts;

char workfilename[WORKFILENAME_MAX + 1];
