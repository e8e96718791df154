// Shared between the adapter's own files only.
#pragma once

// Something the adapter shows changed value (registers set by the BIOS).
void vga_touch();
