// The editor's crop. Static and zero at start: a missing file at start-up
// shows a blank crop with every bar and toggle at 0.
#include "state/editorcrop.h"

crop_definition editorcrop;

// Bound at compile time, so no routine ever sees an unbound name.
constinit uint8_t (&growphasespics)[1024] = editorcrop.growphasespics;
constinit uint8_t (&bigpicture)[3584] = editorcrop.bigpicture;
constinit uint8_t (&fieldpicture)[512] = editorcrop.fieldpicture;
constinit uint8_t (&harvestandseed)[256] = editorcrop.harvestandseed;
constinit crop& workcropdata = editorcrop.record;
constinit uint8_t (&worktextdata)[388] = editorcrop.texts;

char workfilename[WORKFILENAME_MAX + 1];
