#include "game/frame.h"

namespace game {

pc::TextFile* fp = nullptr;

void main() {}
void set() {}
void mark() {}
void menu() {}
void ex() {}

}  // namespace game
