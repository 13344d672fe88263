// fence: refused poisoned
// The game taking memory of the host's heap.
struct Monster {
  int hit_points;
};

Monster* spawn() {
  return new Monster{3};
}
