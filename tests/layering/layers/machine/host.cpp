// fence: refused missing platform/host/virtual/virtual_host.h
// The machine reaching into one of the hosts beneath it.
#include "platform/host/virtual/virtual_host.h"
