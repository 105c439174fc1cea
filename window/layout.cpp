#include "layout.h"

#include <algorithm>

namespace {

// Larger text (a larger font, more dots per inch or GTK's text scale) makes
// the labels, the keys and Reset larger: each row then keeps at least
// `spacing` below the one above it, and the content ends `margin` inside
// its right and bottom edges. (At the default size the content ends that
// far inside the window on every desktop, title bar or not.)
const int spacing = 6;
const int margin = 12;
const wxPoint img_pos(220, 250);
const wxPoint heading_pos(200, 390);
const wxPoint hang_pos(220, 10);
const wxPoint rbtn_pos(250, 75);
const int keyboard_x = 80;
const int keyboard_y = 120;
const int column_step = 40;
const int row_step = 35;
// Indexes after which the keyboard starts a new row (K and V).
const std::size_t row_end_1 = 10;
const std::size_t row_end_2 = 21;

}  // namespace

Places LayOut(const Measures& m, std::size_t keys) {
    // Each row starts at its place, or lower where the row above it has
    // grown past it; room is kept for what shows only later: Reset, the
    // pictures and the longest status text.
    Places l;
    l.mask = hang_pos;
    int bottom = l.mask.y + m.mask.y;
    int right = l.mask.x + m.mask.x;

    l.reset = wxPoint(rbtn_pos.x, std::max(rbtn_pos.y, bottom + spacing));
    bottom = l.reset.y + m.reset.y;
    right = std::max(right, l.reset.x + m.reset.x);

    // A key is square, and holds its letter.
    l.key = letter_size;
    l.key.IncTo(m.letter);
    l.key.x = l.key.y = std::max(l.key.x, l.key.y);
    const wxSize step(column_step + l.key.x - letter_size.x,
                      row_step + l.key.y - letter_size.y);
    const int top = std::max(keyboard_y, bottom + spacing);
    int column = 0;
    int row = 0;
    for (std::size_t i = 0; i < keys; ++i) {
        const wxPoint at(keyboard_x + step.x * column, top + step.y * row);
        l.keys.push_back(at);
        right = std::max(right, at.x + l.key.x);
        bottom = std::max(bottom, at.y + l.key.y);
        ++column;
        if (i == row_end_1 || i == row_end_2) {
            column = 0;
            ++row;
        }
    }

    l.picture = wxPoint(img_pos.x, std::max(img_pos.y, bottom + spacing));
    bottom = l.picture.y + m.picture.y;
    right = std::max(right, l.picture.x + m.picture.x);

    l.status =
        wxPoint(heading_pos.x, std::max(heading_pos.y, bottom + spacing));
    bottom = l.status.y + m.status.y;
    right = std::max(right, l.status.x + m.status.x);
    l.content = wxSize(right + margin, bottom + margin);

    // In more room than the window has at its size (maximized, tiled),
    // what is drawn stands in the middle of it: the widgets' own extent,
    // not the window's size around them, whose margins differ (80 px left
    // of the keys and 89 px right of the status line at the default size,
    // 10 px above the mask and 54 px below the status line).
    wxPoint drawn_from = l.mask;
    wxPoint drawn_to = l.mask + m.mask;
    const auto draw = [&](const wxPoint& at, const wxSize& size) {
        drawn_from.x = std::min(drawn_from.x, at.x);
        drawn_from.y = std::min(drawn_from.y, at.y);
        drawn_to.x = std::max(drawn_to.x, at.x + size.x);
        drawn_to.y = std::max(drawn_to.y, at.y + size.y);
    };
    draw(l.reset, m.reset);
    for (const wxPoint& key : l.keys) draw(key, l.key);
    if (m.picture.x > 0 && m.picture.y > 0) draw(l.picture, m.picture);
    draw(l.status, m.status);
    wxSize stage = l.content;
    stage.IncTo(window_size);
    wxPoint shift;
    if (m.room.x > stage.x)
        shift.x = (m.room.x - drawn_from.x - drawn_to.x) / 2;
    if (m.room.y > stage.y)
        shift.y = (m.room.y - drawn_from.y - drawn_to.y) / 2;
    for (wxPoint* p : {&l.mask, &l.reset, &l.picture, &l.status}) *p += shift;
    for (wxPoint& p : l.keys) p += shift;
    return l;
}
