/*
 * Composes still frames from the finished pictures and writes each as a PNG. Each scene block
 * starts a fresh 640 x 480 Frame, looks pictures up by key and paints them back to front, since
 * later drawing covers earlier. The two dance scenes place the pole and dancers first, then paint
 * them in depth order onto a stage picture that goes to the screen as one piece. The street scenes
 * share one backdrop routine, which wipes the frame and so has to run before trucks and floats are
 * added.
 */
#include "mockups.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace texgen {

namespace {

// Holds the map by reference, so the map must outlive the frame.
struct Frame {
    const std::map<std::string, Image>& pics;
    Image screen{640, 480, Rgb{0, 0, 0}};

    // A missing key throws std::out_of_range, which ends the whole run of mockups.
    const Image& get(const std::string& key) const { return pics.at(key); }
    // With w and h both 0 the picture keeps its size. Centring uses the scaled size: 19 x 19 at
    // (152, 325) starts at (143, 316).
    void blit(const Image& img, int x, int y, int w = 0, int h = 0, bool centre = false)
    {
        const Image scaled = (w > 0 || h > 0) ? img.scaled(w, h) : img;
        if (centre) {
            x -= scaled.width() / 2;
            y -= scaled.height() / 2;
        }
        screen.draw(scaled, x, y);
    }
    // The sheet starts at code 33 with 19 columns a glyph, so 'A' (65) is cut from column 608.
    // Characters must lie in 33..122 or be spaces; h counts only when w is given.
    void text(Image& target, const std::string& s, int x, int y, int w = 0, int h = 0) const
    {
        const Image& sheet = get("font");
        const int advance = w > 0 ? w : 19;
        for (size_t i = 0; i < s.size(); ++i) {
            // A space would give column -19. It is skipped, but still takes up its advance because
            // x comes from the index.
            if (s[i] == ' ') continue;
            Image glyph = sheet.crop((s[i] - 33) * 19, 0, 19, 32);
            if (w > 0) glyph = glyph.scaled(w, h);
            target.draw(glyph, x + int(i) * advance, y);
        }
    }
    void fill(Rgb c) { screen = Image(640, 480, c); }
};

struct Sprite {
    const Image* img;
    int x, y;
};

// Sorts by bottom edge, so whatever stands lower on the screen is painted later and in front. The
// stable sort keeps list order on ties.
void drawSorted(Image& target, std::vector<Sprite> sprites)
{
    std::stable_sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) {
        return a.y + a.img->height() < b.y + b.img->height();
    });
    for (const Sprite& s : sprites) target.draw(*s.img, s.x, s.y);
}

// The pole goes in first, so a dancer whose feet share its row is drawn in front of it.
std::vector<Sprite> dance(const Frame& f, const std::vector<std::string>& keys, float angle, int groundY)
{
    std::vector<Sprite> sprites;
    const Image& pole = f.get("festpole");
    sprites.push_back({&pole, 320 - pole.width() / 2, groundY - pole.height()});
    for (size_t k = 0; k < keys.size(); ++k) {
        const Image& d = f.get(keys[k]);
        // Dancers stand one radian apart on an ellipse of 200 x 30. For angle -2.2 and groundY 368
        // the first has its feet at column 159, row 351, behind the pole.
        const float a = angle + float(k);
        sprites.push_back({&d, int(std::sin(a) * 200) - d.width() / 2 + 320, int(std::cos(a) * 30) - d.height() + groundY});
    }
    return sprites;
}

// In the finale one house picture replaces the three layers, and rowX and layer3X have no effect.
void street(Frame& f, int rowX, int layer3X, int scroll, bool finale)
{
    f.fill({90, 94, 255});
    f.blit(f.get("streetsky"), 0, 0);
    const int h1 = f.get("houselayer1").height();
    if (!finale) {
        f.blit(f.get("houselayer1_1"), 140, 348 - h1);
        const Image& r0 = f.get("houselayer2_0");
        const Image& r1 = f.get("houselayer2_1");
        f.blit(r0, rowX - 640, 358 - r0.height());
        f.blit(r1, rowX, 358 - r1.height());
        f.blit(r0, rowX + 640, 358 - r0.height());
        const Image& h3 = f.get("houselayer3");
        f.blit(h3, layer3X, 368 - h3.height());
        f.blit(h3, layer3X + 640, 368 - h3.height());
    } else {
        const Image& h4 = f.get("houselayer4");
        f.blit(h4, 0, 368 - h4.height());
    }
    // Strips laid out as the scene lays them, then rotated by the scroll.
    auto strip = [&](int height, const std::vector<std::pair<const Image*, int>>& tiles) {
        Image s(640, height);
        for (const auto& [img, x] : tiles) s.draw(*img, x, 0);
        Image r(640, height);
        // Column x takes column (x + scroll) % 640, so the strip moves left and wraps: at scroll
        // 217, column 0 shows column 217. scroll must not be negative, or the remainder could be
        // too.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 640; ++x) r.set(x, y, s.at((x + scroll) % 640, y));
        return r;
    };
    const Image& sw1 = f.get("sidewalk1");
    std::vector<std::pair<const Image*, int>> t1, t2, t3;
    for (int i = 0; i < 8; ++i) t1.push_back({&sw1, i * sw1.width()});
    const Image& road = f.get("road");
    // The crossing replaces the first road tile, so it has to be as wide as one to meet the next
    // without a gap.
    t2.push_back({&f.get("roadcrossing"), 0});
    for (int i = 1; i < 7; ++i) t2.push_back({&road, i * road.width()});
    const Image& sw2 = f.get("sidewalk2_0");
    for (int i = 0; i < 7; ++i) t3.push_back({&sw2, i * sw2.width()});
    // The strips cover rows 368..386, 387..458 and 380..479. The last overlaps both others, so
    // their order matters.
    f.blit(strip(19, t1), 0, 368);
    f.blit(strip(72, t2), 0, 387);
    f.blit(strip(100, t3), 0, 380);
}

}  // namespace

void writeMockups(const std::map<std::string, Image>& pictures, const std::string& dir)
{
    {  // Intro, near its end.
        Frame f{pictures};
        const Image& logo = f.get("torvane3d");
        f.blit(logo, 320 - logo.width() / 2, 100);
        f.text(f.screen, "Proudly Presents", 168, 230);
        f.text(f.screen, "tr-003:", 254, 280);
        const Image& title = f.get("lindoria");
        f.blit(title, 320 - title.width() / 2, 310);
        const int sx[] = {152, 187, 228, 275, 325, 372, 405, 462, 488};
        const int sy[] = {325, 341, 317, 346, 327, 345, 318, 346, 319};
        for (int k = 0; k < 9; ++k)
            f.blit(f.get("flower" + std::to_string(k)).scaled(19, 19), sx[k], sy[k], 19, 19, true);
        // The same frame is drawn on afterwards, so the field picture contains everything in this
        // one.
        writePng(f.screen, dir + "/mock-intro.png");
        // The last four records of the field at bloom 457: number, x, y.
        const int records[][3] = {{17, 227, 169}, {18, 120, 197}, {19, 178, 306}, {20, 308, 281}};
        const int number[] = {1, 2, 3, 4};
        for (int i = 0; i < 4; ++i) {
            // Sizes run 287, 277, 267, 257, so each later, smaller bloom lies over the earlier
            // ones.
            const int size = 457 - 10 * records[i][0];
            f.blit(f.get("flower" + std::to_string(number[i])), records[i][1], records[i][2], size, size, true);
        }
        writePng(f.screen, dir + "/mock-intro-field.png");
    }
    {  // Rolling cube scene, late.
        Frame f{pictures};
        f.blit(f.get("bg0"), 0, 0);
        f.text(f.screen, "Welcome to Lindoria @ Ravelon 04", 35, 20);
        // A one-pixel outline, 162 x 122 with both ends included; the backdrop shows through
        // inside.
        for (int x = 419; x <= 580; ++x) {
            f.screen.set(x, 199, {255, 255, 255});
            f.screen.set(x, 320, {255, 255, 255});
        }
        for (int y = 199; y <= 320; ++y) {
            f.screen.set(419, y, {255, 255, 255});
            f.screen.set(580, y, {255, 255, 255});
        }
        f.text(f.screen, "Let's dance!", 418, 385);
        writePng(f.screen, dir + "/mock-cube.png");
    }
    {  // Greets: the dance.
        Frame f{pictures};
        Image stage = f.get("midsky");
        drawSorted(stage, dance(f, {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4"}, -2.2f, 368));
        f.blit(stage, 0, 0);
        writePng(f.screen, dir + "/mock-dance.png");
    }
    {  // Greets: the street with the truck and the first floats.
        Frame f{pictures};
        street(f, 300, -200, 217, false);
        const Image& truck = f.get("tr-mobile-1");
        const Image& pole = f.get("festpole");
        const int c = 320 - truck.width() / 2;
        // The pole comes before the truck here, so the truck hides its foot where they overlap.
        f.blit(pole, c + 35, 368 - pole.height());
        f.blit(truck, c, 440 - truck.height());
        writePng(f.screen, dir + "/mock-street.png");
        Frame g{pictures};
        street(g, 120, -330, 401, false);
        // Vehicles are spaced 640 apart: the truck starts at 900, past the right edge, and the
        // floats at 260 and -380.
        const int tx = 900;
        g.blit(g.get("tr-mobile-2"), tx, 440 - truck.height());
        g.blit(g.get("greets_greets2"), tx - 640, 440 - g.get("greets_greets2").height());
        g.blit(g.get("greets_QXR1"), tx - 1280, 440 - g.get("greets_QXR1").height());
        writePng(g.screen, dir + "/mock-greets.png");
        Frame e{pictures};
        street(e, 0, 0, 77, true);
        e.blit(truck, c, 440 - truck.height());
        // Unlike in the street frame, the pole is drawn after the truck and stands in front of it.
        e.blit(pole, c + 35, 368 - pole.height());
        writePng(e.screen, dir + "/mock-finale.png");
    }
    {  // End scene at rest.
        Frame f{pictures};
        Image stage = f.get("enddance");
        drawSorted(stage, dance(f, {"boy1", "boy2", "boy3", "boy4", "girl1", "girl2", "girl3", "girl4", "boy5"}, -1.0f, 440));
        // Squeezing the finished stage narrows dancers and floor together; the pole's column 320
        // lands on 210.
        f.blit(stage, 0, 0, 420, 480);
        const Image& sep = f.get("seperator");
        for (int j = 0; j < 15; ++j) f.blit(sep, 420, j * sep.height());
        // Stage 420, separator 10 and this panel 210 add up to the screen's 640 columns.
        Image scroller(210, 480, Rgb{0, 0, 0});
        const char* lines[] = {"THE END", "", "Hope you liked it!", "", "Concept and code:", "- kolm", "- vesk", "",
                               "Graphics:", "- vesk", "", "Music:", "- Pordane/QXR", "", "This is our third demo",
                               "and the second one at", "Ravelon.", "", "Thanks for a great", "party,",
                               "Ravelon Scenara 2004!", "", "Torvane", "torvane.example", "", "Btw,  All trademarks",
                               "and registered", "trademarks are the", "property of their", "respective owners."};
        // The bound must match the number of lines; 30 rows of 16 fill the 480 exactly. At 9
        // pixels a letter from column 5, 22 characters fit.
        for (int n = 0; n < 30; ++n) f.text(scroller, lines[n], 5, 16 * n, 9, 16);
        f.blit(scroller, 430, 0);
        writePng(f.screen, dir + "/mock-end.png");
    }
}

}  // namespace texgen
