// The game in a web page: the site packs the game's data into /data.
#include <unistd.h>

#include "game/frame.h"
#include "hosts/web/web_host.h"

int main() {
  if (chdir("/data") != 0) return 2;
  return pc::run_web(game::main);
}
