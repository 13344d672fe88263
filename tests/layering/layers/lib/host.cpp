// fence: refused missing hosts/virtual/runner.h
// The library choosing a host: only a program's main does.
#include "hosts/virtual/runner.h"
