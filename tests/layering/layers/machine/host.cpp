// fence: refused missing hosts/virtual/virtual_host.h
// The machine reaching into one of the hosts beneath it.
#include "hosts/virtual/virtual_host.h"
