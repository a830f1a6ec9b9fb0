// What the start-up benchmark looks for in the baseline dialog: its title and
// the colour of its client area.
#pragma once

#define MIN_DIALOG_TITLE "Velmora bench dialog"
#define MIN_DIALOG_COLOR RGB(0x2A, 0x6B, 0x3C)
