// The machine reaching down into one of its hosts.
#include "platform/host/virtual/virtual_host.h"
