#include "tools/art/scenes.h"

#include <algorithm>
#include <cmath>

#include "tools/art/landscape.h"
#include "tools/art/sprites.h"
#include "tools/art/text.h"

namespace art {
namespace {

constexpr std::uint8_t kClear = 255;

tools::Picture picture(const Page& page) {
  tools::Picture p;
  p.pixels = page;
  return p;
}

// Pictures laid over the scene keep colour 255 only where they are meant to be clear: no painted
// pixel may take it.
void keep_clear_outside(Page& page, int x1, int y1, int x2, int y2) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (x < x1 || x > x2 || y < y1 || y > y2) page[y * 320 + x] = kClear;
}

struct Context {
  const EmojiFont& font;
  Lettering& letters;
  std::string& error;
  bool emoji(char32_t code, int w, int h, bool mirror, Art& out) {
    return emoji_art(font, code, w, h, mirror, out, error);
  }
  void say(Page& page, const std::string& text, int x, int y, const Style& s) {
    letter(page, letters.mask(text), x, y, s);
  }
  void say_centred(Page& page, const std::string& text, int cx, int y, const Style& s) {
    letter_centred(page, letters.mask(text), cx, y, s);
  }
  Art hero{};  // in more than one picture
};

Style plain(std::uint8_t colour, int shadow = 0) {
  Style s;
  s.first = colour, s.shadow = shadow, s.edge_colour = 0;
  return s;
}
Style outlined(std::uint8_t colour, int scale = 1) {
  Style s;
  s.first = colour, s.edge = 1, s.scale = scale;
  return s;
}
Style ramp(std::uint8_t first, int scale, int edge) {
  Style s;
  s.first = first, s.ramp = true, s.scale = scale, s.edge = edge;
  return s;
}

// ---- the road ---------------------------------------------------------------------------------

Colour kDirt = rgb(196, 156, 100);

void day_sky(Canvas& c, int horizon, int seed) {
  // Deep enough at the top for the white caption at (1, 10).
  sky(c, horizon, rgb(30, 90, 190), rgb(170, 215, 245));
  clouds(c, seed, 5, 58, horizon - 30, rgb(250, 250, 255), 0.9f);  // clear of the caption
}

void screen_village(Canvas& c) {
  // Morning: a pale sky for the blue introduction text.
  sky(c, 130, rgb(200, 225, 252), rgb(252, 236, 200));
  sun(c, 270, 96, 12, rgb(255, 250, 200), rgb(255, 220, 150));
  clouds(c, 3, 3, 86, 110, rgb(255, 255, 255), 0.7f);
  hills(c, 136, 16, 210, 1, pal(128), 0.05f);
  hills(c, 150, 12, 150, 2, rgb(80, 160, 70));
  grass(c, 150, 199, rgb(90, 170, 60), rgb(60, 140, 40), 4);
  house(c, 20, 160, 44, 26, rgb(236, 220, 180), rgb(150, 60, 40));
  house(c, 92, 156, 36, 22, rgb(230, 210, 170), rgb(60, 80, 150));
  round_tree(c, 150, 160, 38, rgb(60, 150, 50), 5);
  house(c, 178, 162, 48, 28, rgb(240, 225, 190), rgb(140, 50, 40));
  round_tree(c, 250, 162, 44, rgb(70, 160, 60), 6);
  house(c, 276, 158, 34, 22, rgb(225, 205, 170), rgb(70, 110, 60));
  fence(c, 172, rgb(130, 90, 50));
  road(c, kDirt, false, 7);
}

void screen_fields(Canvas& c, int seed, bool wheat) {
  day_sky(c, 130, seed);
  hills(c, 132, 18, 240, seed, pal(129), 0.05f);
  hills(c, 146, 14, 170, seed + 1, rgb(90, 170, 70));
  grass(c, 150, 199, rgb(110, 185, 70), rgb(70, 150, 45), seed + 2);
  if (wheat) {
    // A ripe field in rows, with ears standing above it.
    c.gradient(150, 172, pal(68), pal(62));
    for (int y = 152; y < 172; y += 3) c.rect(0, y, 319, y, pal(61), 0.5f);
    for (int i = 0; i < 260; ++i) {
      const float x = noise(i, 1, seed) * 320, y = 150 + noise(i, 2, seed) * 22;
      c.line(x, y, x + 1, y - 4, 1, pal(66), 0.9f);
    }
    round_tree(c, 286, 156, 30, rgb(80, 160, 60), seed + 4);
  } else {
    // A windmill on the meadow.
    const float body[8] = {222, 160, 230, 118, 242, 118, 250, 160};
    c.polygon(body, 4, rgb(236, 220, 190));
    const float cap[6] = {226, 120, 236, 108, 246, 120};
    c.polygon(cap, 3, rgb(150, 60, 40));
    for (int k = 0; k < 4; ++k) {
      const float t = 0.5f + k * 1.5708f;
      c.line(236, 122, 236 + 30 * std::cos(t), 122 + 30 * std::sin(t), 3, rgb(120, 80, 50));
    }
    c.rect(233, 146, 239, 160, rgb(90, 55, 30));
    round_tree(c, 60 + seed * 13 % 40, 158, 34, rgb(70, 150, 50), seed + 3);
    flowers(c, seed, 140, 152, 172);
  }
  fence(c, 173, rgb(140, 100, 60));
  road(c, kDirt, false, seed + 5);
}

void screen_forest(Canvas& c, int seed, bool deep) {
  if (deep)
    sky(c, 120, rgb(40, 80, 150), rgb(120, 170, 200));
  else
    day_sky(c, 120, seed);
  hills(c, 128, 14, 200, seed, pal(133), 0.05f);
  for (int i = 0; i < (deep ? 16 : 9); ++i)
    pine_tree(c, i * 23 + noise(i, 1, seed) * 14, 150 + noise(i, 2, seed) * 6, deep ? 88 : 70,
              deep ? pal(106) : pal(104));
  grass(c, 150, 199, deep ? rgb(50, 110, 40) : rgb(70, 140, 50), rgb(40, 100, 30), seed);
  for (int i = 0; i < (deep ? 7 : 5); ++i)
    (deep ? pine_tree(c, i * 52 + noise(i, 3, seed) * 30, 176, 100, pal(108))
          : round_tree(c, i * 70 + noise(i, 3, seed) * 30, 176, 62, rgb(60, 140, 50), seed + i));
  road(c, deep ? rgb(160, 125, 80) : kDirt, false, seed);
  if (deep) c.texture(0, 0, 319, 173, 0.1f, 5, seed);
}

void screen_river(Canvas& c, int seed, bool bridge) {
  day_sky(c, 118, seed);
  mountains(c, 122, 40, seed, rgb(110, 130, 170), rgb(240, 245, 255));
  hills(c, 130, 10, 160, seed, rgb(90, 150, 80));
  water(c, 132, 199, rgb(40, 110, 190), rgb(120, 180, 230), seed);
  // The far bank and reeds.
  for (int x = 0; x < 320; x += 3)
    c.line(x, 162, x + 1, 155 - noise(x, 1, seed) * 6, 1, rgb(60, 120, 40), 0.8f);
  if (!bridge) {
    grass(c, 163, 199, rgb(100, 170, 60), rgb(70, 140, 45), seed);
    road(c, kDirt, false, seed);
    return;
  }
  // A wooden bridge carries the road over the water.
  c.rect(0, kRoadTop, 319, 190, rgb(150, 100, 55));
  for (int x = 0; x < 320; x += 6) c.rect(x, kRoadTop, x, 190, rgb(100, 65, 35));
  c.rect(0, kRoadTop - 1, 319, kRoadTop, rgb(90, 60, 30));
  c.rect(0, 190, 319, 192, rgb(90, 55, 30));
  for (int x = 10; x < 320; x += 40) c.rect(x, 192, x + 4, 199, rgb(80, 50, 25));
  for (int x = 4; x < 320; x += 20) c.rect(x, kRoadTop - 14, x + 2, kRoadTop, rgb(110, 70, 40));
  c.rect(0, kRoadTop - 14, 319, kRoadTop - 13, rgb(130, 85, 45));
}

void screen_hills(Canvas& c, int seed) {
  c.gradient(0, 120, {pal(132), pal(129), pal(48), pal(56)});  // late afternoon
  c.rect(0, 121, 319, 199, pal(56));
  sun(c, 60, 100, 10, rgb(255, 240, 180), rgb(255, 180, 100));
  clouds(c, seed, 4, 58, 84, rgb(255, 220, 200), 0.7f);
  hills(c, 124, 26, 150, seed, pal(134), 0.05f);
  hills(c, 140, 22, 120, seed + 1, pal(86));
  hills(c, 158, 14, 90, seed + 2, pal(85));
  grass(c, 160, 199, rgb(120, 150, 60), rgb(90, 120, 40), seed);
  for (int i = 0; i < 8; ++i)
    c.ellipse(noise(i, 1, seed) * 320, 165 + noise(i, 2, seed) * 6, 6, 4, rgb(130, 120, 110));
  road(c, rgb(180, 140, 90), false, seed);
}

void screen_mountains(Canvas& c, int seed) {
  c.gradient(0, 130, {pal(156), pal(170), pal(184), pal(58)});  // sunset
  c.rect(0, 131, 319, 199, pal(58));
  mountains(c, 150, 100, seed, pal(170), pal(160));
  // The castle far away on its peak.
  castle(c, 226, 262, 70, 14, 0, pal(174), pal(175), true);
  hills(c, 160, 16, 110, seed, pal(216), 0.1f);
  grass(c, 164, 199, pal(212), pal(218), seed);
  road(c, pal(208), false, seed);
}

void screen_gate(Canvas& c) {
  c.gradient(0, 110, {pal(158), pal(172), pal(169)});  // an ominous dusk
  c.rect(0, 111, 319, 199, pal(169));
  stars(c, 9, 40, 60);
  castle(c, 40, 290, 174, 96, 56, pal(25), pal(171), true);
  c.texture(0, 30, 319, 174, 0.12f, 3, 9);
  // Torches beside the gate.
  for (float x : {122.0f, 206.0f}) {
    c.glow(x, 118, 18, rgb(255, 170, 60), 0.7f);
    c.ellipse(x, 118, 3, 5, rgb(255, 220, 90));
    c.rect(static_cast<int>(x - 1), 122, static_cast<int>(x + 1), 132, rgb(60, 40, 20));
  }
  road(c, rgb(140, 130, 130), true, 9);
}

void screen_hall(Canvas& c) {
  // Pale stone walls, so that the wizard's blue words and the dark red cry read on them.
  c.gradient(0, 150, rgb(210, 205, 220), rgb(150, 140, 165));
  for (int y = 6; y < 150; y += 10)
    for (int x = (y / 10 % 2) * 16; x < 320; x += 32) {
      c.rect(0, y, 319, y, rgb(160, 150, 175), 0.5f);
      c.rect(x, y, x, y + 9, rgb(160, 150, 175), 0.5f);
    }
  for (float x : {30.0f, 130.0f, 230.0f}) {
    // Windows of purple glass and banners.
    c.rect(static_cast<int>(x + 20), 70, static_cast<int>(x + 40), 110, rgb(120, 60, 170));
    c.ellipse(x + 30, 70, 10, 10, rgb(120, 60, 170));
    c.rect(static_cast<int>(x + 29), 62, static_cast<int>(x + 31), 110, rgb(60, 40, 80));
    c.rect(static_cast<int>(x + 20), 89, static_cast<int>(x + 40), 90, rgb(60, 40, 80));
  }
  for (float x : {0.0f, 100.0f, 200.0f, 300.0f}) {
    c.rect(static_cast<int>(x), 60, static_cast<int>(x + 18), 174, rgb(180, 170, 190));
    c.rect(static_cast<int>(x + 12), 60, static_cast<int>(x + 18), 174, rgb(140, 130, 155));
    c.rect(static_cast<int>(x - 3), 56, static_cast<int>(x + 21), 60, rgb(120, 110, 135));
  }
  c.gradient(150, 199, rgb(90, 80, 100), rgb(60, 50, 70));
  // A red carpet is the road here.
  c.rect(0, kRoadTop, 319, 199, rgb(170, 30, 40));
  c.rect(0, kRoadTop, 319, kRoadTop + 1, rgb(230, 190, 70));
  c.rect(0, 197, 319, 198, rgb(230, 190, 70));
  c.texture(0, kRoadTop, 319, 199, 0.1f, 3, 10);
}

void screen_freed(Canvas& c) {
  // Bright day with a pale top, for the black text of the freeing.
  sky(c, 130, rgb(190, 230, 252), rgb(230, 245, 252));
  sun(c, 40, 40, 12, rgb(255, 255, 220), rgb(255, 240, 160));
  castle(c, 70, 260, 150, 40, 30, rgb(230, 220, 200), rgb(60, 90, 200), true);  // below the text
  grass(c, 150, 199, rgb(110, 190, 70), rgb(80, 160, 50), 11);
  flowers(c, 11, 200, 152, 172);
  round_tree(c, 30, 170, 40, rgb(70, 170, 60), 12);
  round_tree(c, 296, 170, 36, rgb(80, 170, 60), 13);
  road(c, rgb(210, 200, 180), true, 11);
}

// ---- the riddle panel and the approval ---------------------------------------------------------

// The answers are drawn at (70, 90), (160, 90), (70, 110) and (160, 110), at most four syllables
// wide; the cursor at 10 pixels right of each answer's start takes columns 66 to 83 of it.
constexpr int kAnswerBox[4][4] = {
    {66, 89, 156, 106}, {156 + 6, 89, 246 + 6, 106}, {66, 109, 156, 126}, {162, 109, 252, 126}};

Page riddle_panel() {
  Canvas c;
  c.clear_all();
  // A dark slate board with a golden frame over (24, 40)-(289, 129); the rest shows the scene.
  const int x1 = 24, y1 = 40, x2 = 289, y2 = 129;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const bool corner = (x - x1 < 3 || x2 - x < 3) && (y - y1 < 3 || y2 - y < 3);
      if (corner) continue;
      const bool frame = x - x1 < 3 || x2 - x < 3 || y - y1 < 3 || y2 - y < 3;
      const bool inner = x - x1 == 5 || x2 - x == 5 || y - y1 == 5 || y2 - y == 5;
      const float shade = 0.9f + 0.2f * smooth_noise(x, y, 8, 21);
      c.set(x, y,
            frame   ? rgb(220, 180, 70)
            : inner ? rgb(140, 110, 50)
                    : mix(rgb(12, 16, 32), rgb(28, 30, 48), shade - 0.9f));
    }
  // A box for each answer, with the cursor's room at its right end, so that the cursor reads as
  // belonging to the answer it follows.
  for (const int* box : {kAnswerBox[0], kAnswerBox[1], kAnswerBox[2], kAnswerBox[3]}) {
    c.rect(box[0], box[1], box[2], box[3], rgb(110, 90, 50));
    c.rect(box[0] + 1, box[1] + 1, box[2] - 1, box[3] - 1, rgb(34, 40, 66));
  }
  return to_page(c);
}

// The maker's logo.
bool logo(Context& cx, std::vector<PictureFile>& out) {
  Canvas c;
  c.gradient(0, 199, rgb(0, 0, 0), rgb(10, 10, 30));
  stars(c, 2, 60, 199);
  c.glow(160, 84, 80, rgb(90, 70, 160), 0.5f);
  // A golden seal with the castle in it.
  c.ellipse(160, 84, 50, 50, rgb(230, 190, 80));
  c.ellipse(160, 84, 46, 46, rgb(24, 16, 60));
  castle(c, 132, 188, 116, 30, 12, rgb(230, 190, 80), rgb(200, 140, 40), true);
  c.rect(122, 116, 198, 118, rgb(230, 190, 80));
  Page p = to_page(c);
  cx.say_centred(p, "The Riddle Castle developers", 160, 136, ramp(64, 1, 1));
  out.push_back({"gamelogo.gpg", {picture(p)}});
  return true;
}

// The title menu: the castle on its hill at dusk, the title and the three choices.
bool title_menu(Context& cx, std::vector<PictureFile>& out) {
  Canvas c;
  sky(c, 150, rgb(20, 20, 70), rgb(200, 110, 120));
  stars(c, 1, 70, 90);
  for (int y = 76; y <= 100; ++y)  // a crescent moon below the title
    for (int x = 264; x <= 288; ++x)
      if (std::hypot(x - 276.0f, y - 88.0f) < 10 && std::hypot(x - 281.0f, y - 85.0f) >= 9)
        c.set(x, y, rgb(255, 250, 220));
  hills(c, 168, 30, 260, 3, rgb(40, 30, 60), 0.05f);
  castle(c, 116, 204, 128, 40, 16, rgb(60, 45, 80), rgb(40, 20, 60), true);
  for (float x : {140.0f, 180.0f})
    c.rect(static_cast<int>(x), 108, static_cast<int>(x + 3), 112, rgb(255, 220, 120));
  c.rect(60, 146, 260, 196, rgb(10, 8, 24), 0.8f);
  Page p = to_page(c);
  cx.say_centred(p, "수수께끼의 성", 160, 20, ramp(64, 3, 2));
  cx.say(p, "1  이야기", 92, 148, plain(15, 1));
  cx.say(p, "2  끝내기", 92, 164, plain(15, 1));
  cx.say(p, "다른 키  모험 시작", 92, 180, plain(14, 1));
  out.push_back({"menu.gpg", {picture(p)}});
  return true;
}

// The riddle's panel.
bool riddle_page(Context&, std::vector<PictureFile>& out) {
  out.push_back({"main2.gpg", {picture(riddle_panel())}});
  return true;
}

// Approval, shown over (10, 10)-(280, 199).
bool approval(Context& cx, std::vector<PictureFile>& out) {
  Canvas c;
  c.clear_all();
  c.ellipse(145, 96, 92, 56, rgb(250, 210, 60));
  c.ellipse(145, 96, 86, 50, rgb(200, 40, 60));
  c.ellipse(145, 96, 80, 44, rgb(250, 250, 240));
  Page p = to_page(c);
  cx.say_centred(p, "정답!", 145, 62, ramp(32, 3, 2));
  cx.say_centred(p, "길이 열렸다", 145, 116, plain(0));
  keep_clear_outside(p, 10, 10, 280, 199);
  out.push_back({"ok.gpg", {picture(p)}});
  return true;
}

// The hero turned to stone.
bool turned_to_stone(Context& cx, std::vector<PictureFile>& out) {
  Canvas c;
  c.gradient(0, 199, rgb(60, 0, 0), rgb(0, 0, 0));
  c.glow(160, 110, 90, rgb(160, 40, 30), 0.5f);
  c.rect(110, 160, 210, 176, rgb(120, 110, 100));
  c.rect(104, 176, 216, 186, rgb(90, 80, 75));
  c.stamp(stone(cx.hero, 0.9f, 0.88f, 0.85f), 160 - cx.hero.width / 2, 160 - cx.hero.height);
  for (int i = 0; i < 6; ++i)
    c.line(140 + i * 8, 60 + i * 15, 146 + i * 6, 72 + i * 15, 1, rgb(60, 55, 50));
  Page p = to_page(c);
  cx.say_centred(p, "돌이 되어 버렸다...", 160, 14, outlined(15));
  cx.say_centred(p, "- 끝 -", 160, 190 - 2, plain(7));
  out.push_back({"the_end.gpg", {picture(p)}});
  return true;
}

// The intro story, first: the peaceful country.
bool story_country(Context&, std::vector<PictureFile>& out) {
  Canvas c;
  sky(c, 120, rgb(80, 150, 230), rgb(200, 230, 250));
  clouds(c, 31, 4, 40, 90, rgb(255, 255, 255), 0.9f);
  mountains(c, 110, 40, 31, rgb(120, 140, 180), rgb(250, 250, 255));
  castle(c, 226, 272, 104, 18, 6, rgb(230, 220, 200), rgb(60, 90, 200), true);
  hills(c, 126, 12, 180, 32, rgb(90, 170, 80));
  grass(c, 128, 150, rgb(100, 180, 70), rgb(80, 160, 50), 33);
  house(c, 30, 138, 30, 18, rgb(236, 220, 180), rgb(150, 60, 40));
  house(c, 80, 134, 26, 15, rgb(230, 210, 170), rgb(60, 80, 150));
  round_tree(c, 128, 140, 30, rgb(70, 160, 60), 34);
  house(c, 150, 138, 30, 18, rgb(240, 225, 190), rgb(140, 50, 40));
  story_band(c, 144);
  out.push_back({"back.gpg", {picture(to_page(c))}});
  return true;
}

// The intro story: the wizard's shadow over the country. Laid over (40, 10)-(300, 150): a storm
// of dark magic with the wizard in it, ragged at its edges so that the land shows around it.
bool story_wizard(Context& cx, std::vector<PictureFile>& out) {
  Art a;
  Canvas c;
  c.clear_all();
  for (int y = 10; y <= 140; ++y)
    for (int x = 40; x <= 300; ++x) {
      const float dx = (x - 170) / 130.0f, dy = (y - 72) / 66.0f;
      const float d = std::sqrt(dx * dx + dy * dy) + (smooth_noise(x, y, 14, 41) - 0.5f) * 0.35f;
      if (d > 1.0f) continue;
      c.set(x, y, mix(rgb(120, 40, 170), rgb(20, 0, 40), std::clamp(d * 1.1f, 0.0f, 1.0f)));
    }
  c.texture(40, 10, 300, 140, 0.25f, 6, 42);
  if (!cx.emoji(U'\U0001F9D9', 110, 100, false, a)) return false;
  c.glow(170, 76, 60, rgb(200, 120, 255), 0.5f);
  c.stamp(a, 170 - a.width / 2, 126 - a.height);
  for (int i = 0; i < 3; ++i)
    c.line(70 + i * 90, 30 + i * 12, 90 + i * 90, 90, 2, rgb(255, 250, 160));
  out.push_back({"ma.gpg", {picture(to_page(c))}});
  return true;
}

// The intro story: the people turned to stone.
bool story_people(Context& cx, std::vector<PictureFile>& out) {
  Art a;
  Canvas c;
  c.gradient(0, 120, {pal(158), pal(155), pal(126)});  // a gloomy, stony dusk
  c.rect(0, 121, 319, 199, pal(126));
  clouds(c, 51, 6, 20, 80, pal(157), 0.9f);
  hills(c, 120, 14, 160, 52, pal(109));
  grass(c, 120, 150, pal(107), pal(110), 53);
  house(c, 20, 128, 40, 24, rgb(150, 140, 130), rgb(90, 60, 60));
  house(c, 250, 128, 44, 26, rgb(150, 140, 130), rgb(70, 70, 90));
  // People caught as they stood, fled or knelt.
  const char32_t people[4] = {U'\U0001F9CD', U'\U0001F3C3', U'\U0001F9CE', U'\U0001F6B6'};
  for (int i = 0; i < 4; ++i) {
    if (!cx.emoji(people[i], 40, 62, i == 3, a)) return false;
    c.stamp(stone(a, 0.85f, 0.85f, 0.85f), 70 + i * 40 - a.width / 2, 142 - a.height);
  }
  if (!cx.emoji(U'\U0001F479', 56, 50, false, a)) return false;
  c.stamp(a, 238, 80);
  story_band(c, 144);
  out.push_back({"stone.gpg", {picture(to_page(c))}});
  return true;
}

// The intro story: the hero at dawn.
bool story_hero(Context& cx, std::vector<PictureFile>& out) {
  Canvas c;
  c.gradient(0, 140, {pal(153), pal(170), pal(183), pal(58)});  // dawn
  c.rect(0, 141, 319, 199, pal(58));
  for (int i = 0; i < 12; ++i) {
    const float t = i / 11.0f * 3.0f + 0.07f;
    c.line(160, 120, 160 + 300 * std::cos(t), 120 - 300 * std::sin(t), 6, rgb(255, 230, 160),
           0.25f);
  }
  sun(c, 160, 122, 18, rgb(255, 250, 210), rgb(255, 210, 120));
  hills(c, 134, 16, 260, 61, rgb(60, 70, 90), 0.05f);
  hills(c, 150, 10, 200, 62, rgb(70, 110, 60));
  grass(c, 140, 150, rgb(80, 120, 60), rgb(60, 100, 45), 63);
  Art big = fit(cx.hero, 60, 96);
  c.stamp(big, 160 - big.width / 2, 143 - big.height);
  story_band(c, 144);
  out.push_back({"oung.gpg", {picture(to_page(c))}});
  return true;
}

// The road.
bool road(Context&, std::vector<PictureFile>& out) {
  PictureFile f{"gamback.gpg", {}};
  // The twelve screens in the order the hero walks them.
  void (*const screens[12])(Canvas&) = {
      screen_village,
      [](Canvas& c) { screen_fields(c, 101, true); },
      [](Canvas& c) { screen_fields(c, 102, false); },
      [](Canvas& c) { screen_forest(c, 103, false); },
      [](Canvas& c) { screen_forest(c, 104, true); },
      [](Canvas& c) { screen_river(c, 105, false); },
      [](Canvas& c) { screen_river(c, 106, true); },
      [](Canvas& c) { screen_hills(c, 107); },
      [](Canvas& c) { screen_mountains(c, 108); },
      screen_gate,
      screen_hall,
      screen_freed,
  };
  for (const auto paint : screens) {
    Canvas c;
    paint(c);
    f.pictures.push_back(picture(to_page(c)));
  }
  out.push_back(std::move(f));
  return true;
}

// The princess, awake again, with a pale top for the black line over her.
bool princess(Context& cx, std::vector<PictureFile>& out) {
  Art a, b;
  Canvas c;
  c.gradient(0, 199, rgb(252, 240, 245), rgb(240, 190, 210));
  c.glow(160, 100, 110, rgb(255, 255, 200), 0.7f);
  for (int x = 20; x < 320; x += 70) {
    c.rect(x, 40, x + 14, 199, rgb(250, 230, 235));
    c.rect(x + 10, 40, x + 14, 199, rgb(230, 200, 210));
  }
  c.rect(0, 170, 319, 199, rgb(200, 60, 90));
  if (!cx.emoji(U'\U0001F478', 120, 120, false, a)) return false;
  c.stamp(a, 160 - a.width / 2, 176 - a.height);
  const char32_t blooms[3] = {U'\U0001F337', U'\U0001F338', U'\U0001F339'};
  for (int i = 0; i < 6; ++i) {
    if (!cx.emoji(blooms[i % 3], 26, 26, false, b)) return false;
    c.stamp(b, i < 3 ? 10 + i * 26 : 220 + (i - 3) * 26, 168);
  }
  out.push_back({"princess.gpg", {picture(to_page(c))}});
  return true;
}

// The credits: fireworks over the castle at night.
bool credits_night(Context&, std::vector<PictureFile>& out) {
  Canvas c;
  sky(c, 199, rgb(5, 5, 30), rgb(40, 30, 80));
  stars(c, 71, 120, 150);
  const Colour sparks[4] = {rgb(255, 90, 90), rgb(255, 230, 90), rgb(120, 200, 255),
                            rgb(200, 120, 255)};
  for (int i = 0; i < 5; ++i) {
    const float fx = 40 + i * 60 + noise(i, 1, 72) * 20, fy = 30 + noise(i, 2, 72) * 50;
    for (int k = 0; k < 16; ++k) {
      const float t = k / 16.0f * 6.283f;
      c.line(fx + 4 * std::cos(t), fy + 4 * std::sin(t), fx + 18 * std::cos(t),
             fy + 18 * std::sin(t), 1, sparks[i % 4], 0.9f);
    }
  }
  hills(c, 180, 16, 200, 73, rgb(20, 15, 40), 0.02f);
  castle(c, 110, 210, 184, 40, 18, rgb(40, 30, 60), rgb(30, 20, 50), true);
  out.push_back({"larst2.gpg", {picture(to_page(c))}});
  return true;
}

// The credits: the two pages that rise over the night.
bool credits_pages(Context& cx, std::vector<PictureFile>& out) {
  PictureFile f{"end.gpg", {}};
  Page p(64000, kClear);
  cx.say_centred(p, "만든 사람들", 160, 16, ramp(64, 2, 1));
  cx.say_centred(p, "The Riddle Castle developers", 160, 64, outlined(15));
  cx.say_centred(p, "이야기, 수수께끼, 프로그램,", 160, 92, outlined(112));
  cx.say_centred(p, "그림과 음악을 모두", 160, 112, outlined(112));
  cx.say_centred(p, "함께 지었습니다", 160, 132, outlined(112));
  cx.say_centred(p, "성을 구해 주셔서", 160, 156, outlined(64));
  cx.say_centred(p, "고맙습니다!", 160, 176, outlined(64));
  f.pictures.push_back(picture(p));
  Page q(64000, kClear);
  cx.say_centred(q, "쓰인 자료", 160, 10, ramp(64, 2, 1));
  cx.say_centred(q, "글꼴: GNU Unifont", 160, 52, outlined(112));
  cx.say_centred(q, "GPL-2.0+ with font exception", 160, 70, outlined(15));
  cx.say_centred(q, "/ OFL-1.1", 160, 86, outlined(15));
  cx.say_centred(q, "그림: Noto Color Emoji", 160, 112, outlined(112));
  cx.say_centred(q, "OFL-1.1", 160, 130, outlined(15));
  // The melodies are old and free; only the arrangements are ours.
  cx.say_centred(q, "음악: 옛 선율, 우리의 편곡", 160, 156, outlined(112));
  cx.say_centred(q, "public domain / MIT", 160, 174, outlined(15));
  f.pictures.push_back(picture(q));
  out.push_back(std::move(f));
  return true;
}

// One function a picture file, in the order make-art writes them.
using PaintFile = bool (*)(Context&, std::vector<PictureFile>&);
constexpr PaintFile kPictureFiles[] = {
    logo,         title_menu, riddle_page, approval, turned_to_stone, story_country, story_wizard,
    story_people, story_hero, road,        princess, credits_night,   credits_pages,
};

}  // namespace

bool make_pictures(const EmojiFont& font, const std::string& data_dir,
                   std::vector<PictureFile>& out, std::string& error) {
  Lettering letters;
  if (!letters.load_fonts(data_dir, error)) return false;
  Context cx{font, letters, error};
  // The hero, turned to stone at the end and standing at dawn in the story.
  if (!cx.emoji(U'\U0001F6B6', 80, 120, true, cx.hero)) return false;
  out.clear();
  for (const PaintFile paint : kPictureFiles) {
    if (!paint(cx, out)) return false;
  }
  return true;
}

}  // namespace art
