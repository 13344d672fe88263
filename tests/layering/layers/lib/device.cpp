// fence: refused missing platform/devices/vga.h
// The library reaching past the machine's contract into a device.
#include "platform/devices/vga.h"
