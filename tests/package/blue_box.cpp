// A blue screen with a yellow box until a key, then exit status 7.
#include "hosts/virtual/runner.h"
#include "lib/common.h"
#include "lib/graph.h"
#include "lib/palette.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  return pc::run_headless(argc, argv, [] {
    tessera::set_mode(0x13);
    tessera::dp_palette();
    tessera::clear_screen(1);
    tessera::bar(100, 60, 219, 139, 14);
    tessera::get_key();
    tessera::set_mode(3);
    pc::exit_process(7);
  });
}
