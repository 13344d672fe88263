// fence: refused missing platform/host/virtual/runner.h
// The game choosing a host: only a program's main does.
#include "platform/host/virtual/runner.h"
