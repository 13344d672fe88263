// The machine reaching down into one of its hosts.
#include "hosts/virtual/virtual_host.h"
