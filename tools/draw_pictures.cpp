// Draws the game's seven stage pictures and its icons.
//
//   draw_pictures PICTURES_DIR ICONS_DIR
//
// Every stage is the one before plus one more part, drawn in dark ink on a
// light paper card with a soft edge, so that it reads on light and dark
// window backgrounds alike. The icons show the last stage on the same card.

#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "window/stage_files.h"

namespace {

// Canvas of a stage picture; the window shows it unscaled between the
// keyboard and the status line.
const int pic_w = 140;
const int pic_h = 134;

const int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

const double ink[] = {0.14, 0.11, 0.08};
const double paper[] = {0.97, 0.94, 0.86};
const double card_radius = 14;
const int card_feather = 5;  // px of soft edge

const double gallows_width = 4.5;
const double figure_width = 3.5;

void Line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h,
                 double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The card: layers inset one pixel each, so the edge fades in over
// `card_feather` pixels and the inside is fully opaque.
void Card(cairo_t* cr, double w, double h) {
    for (int i = 0; i < card_feather; ++i) {
        const double alpha = 1.0 / (card_feather - i);
        cairo_set_source_rgba(cr, paper[0], paper[1], paper[2], alpha);
        RoundedRect(cr, i, i, w - 2 * i, h - 2 * i, card_radius - i);
        cairo_fill(cr);
    }
}

// Parts in the order they appear: stage s shows the first s of them.
void Part(cairo_t* cr, int part) {
    cairo_set_source_rgb(cr, ink[0], ink[1], ink[2]);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, part == 0 ? gallows_width : figure_width);
    switch (part) {
        case 0:  // gallows
            Line(cr, 18, 120, 78, 120);
            Line(cr, 34, 120, 34, 16);
            Line(cr, 34, 16, 98, 16);
            Line(cr, 34, 38, 56, 16);
            cairo_set_line_width(cr, 2.5);
            Line(cr, 98, 16, 98, 32);
            break;
        case 1:  // head
            cairo_arc(cr, 98, 43, 11, 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case 2:  // body
            Line(cr, 98, 54, 98, 88);
            break;
        case 3:  // left hand, on the viewer's left
            Line(cr, 98, 62, 82, 79);
            break;
        case 4:  // right hand
            Line(cr, 98, 62, 114, 79);
            break;
        case 5:  // left leg
            Line(cr, 98, 88, 84, 111);
            break;
        case 6:  // right leg: the whole figure
            Line(cr, 98, 88, 112, 111);
            break;
    }
}

// Draws the stage (1 to 7) on a w x h card, scaled to fit and centred.
void Stage(cairo_t* cr, int stage, double w, double h) {
    Card(cr, w, h);
    const double scale = std::min(w / pic_w, h / pic_h);
    cairo_save(cr);
    cairo_translate(cr, (w - scale * pic_w) / 2, (h - scale * pic_h) / 2);
    cairo_scale(cr, scale, scale);
    for (int part = 0; part < stage; ++part) Part(cr, part);
    cairo_restore(cr);
}

// Writes the stage on a w x h card, drawn at `scale` device pixels to each
// of its own, so that a larger file shows the same picture, finer.
bool WritePng(int stage, int w, int h, const std::string& path, int scale = 1) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    Stage(cr, stage, w, h);
    cairo_destroy(cr);
    const bool ok =
        cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

bool WriteSvg(int stage, int size, const std::string& path) {
    cairo_surface_t* s = cairo_svg_surface_create(path.c_str(), size, size);
    cairo_t* cr = cairo_create(s);
    Stage(cr, stage, size, size);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURES_DIR ICONS_DIR\n", argv[0]);
        return 2;
    }
    const std::string pictures = argv[1];
    const std::string icons = argv[2];
    bool ok = true;
    for (int stage = 1; stage <= stage_count; ++stage) {
        const std::string file = stage_files[stage - 1];
        ok &= WritePng(stage, pic_w, pic_h, pictures + "/" + file);
        ok &= WritePng(stage, pic_w, pic_h, pictures + "/" + ScaledFile(file),
                       picture_scale);
    }
    // The sizes desktops ask of the icon theme: menus and task bars, the
    // software centre (64 and 128), and large views; any other size is
    // drawn from the scalable one.
    for (int size : icon_sizes)
        ok &= WritePng(stage_count, size, size,
                       icons + "/hangman-" + std::to_string(size) + ".png");
    ok &= WriteSvg(stage_count, 256, icons + "/hangman.svg");
    return ok ? 0 : 1;
}
