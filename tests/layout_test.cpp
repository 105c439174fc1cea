// The window's layout as data: what the widgets measure and the room the
// window gives, in; every place and the least content area, out.
#include "window/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::size_t key_count = 26;

// What the widgets measure at the default text size on this desktop.
Measures Default() {
    Measures m;
    m.mask = wxSize(123, 36);
    m.reset = wxSize(58, 34);
    m.letter = wxSize(15, 21);
    m.picture = wxSize(140, 134);
    m.status = wxSize(311, 36);
    m.room = window_size;
    return m;
}

wxRect Rect(const wxPoint& at, const wxSize& size) { return wxRect(at, size); }

// Every widget of a layout, with its size, top to bottom.
struct Row {
    std::string what;
    wxRect rect;
};

std::vector<Row> Rows(const Places& l, const Measures& m) {
    std::vector<Row> rows = {{"mask", Rect(l.mask, m.mask)},
                             {"Reset", Rect(l.reset, m.reset)}};
    for (std::size_t i = 0; i < l.keys.size(); ++i)
        rows.push_back({"key " + std::to_string(i), Rect(l.keys[i], l.key)});
    rows.push_back({"picture", Rect(l.picture, m.picture)});
    rows.push_back({"status", Rect(l.status, m.status)});
    return rows;
}

}  // namespace

// At the default sizes every widget stands at its place.
TEST(Layout, DefaultSizesGiveThePlaces) {
    const Places l = LayOut(Default(), key_count);
    EXPECT_EQ(l.mask, wxPoint(220, 10));
    EXPECT_EQ(l.reset, wxPoint(250, 75));
    EXPECT_EQ(l.picture, wxPoint(220, 250));
    EXPECT_EQ(l.status, wxPoint(200, 390));
    EXPECT_EQ(l.key, wxSize(30, 30));
    ASSERT_EQ(l.keys.size(), key_count);
    for (std::size_t i = 0; i < key_count; ++i) {
        const int row = i <= 10 ? 0 : i <= 21 ? 1 : 2;
        const int k = static_cast<int>(i) - (row == 0 ? 0 : row == 1 ? 11 : 22);
        EXPECT_EQ(l.keys[i], wxPoint(80 + 40 * k, 120 + 35 * row)) << i;
    }
    EXPECT_EQ(l.keys.back(), wxPoint(200, 190));
    // It fits the window at its size.
    EXPECT_LE(l.content.x, window_size.x);
    EXPECT_LE(l.content.y, window_size.y);
}

// Larger text: each row lies below the one above it by the spacing at
// least, the keys grow square around their letter, nothing overlaps and
// nothing lies outside the content area; in a window smaller than that the
// layout does not move off its top left.
struct Larger {
    std::string name;
    double scale;  // of every text
    wxSize room;
};

void PrintTo(const Larger& l, std::ostream* os) { *os << l.name; }

class LargerText : public ::testing::TestWithParam<Larger> {};

TEST_P(LargerText, RowsKeepApartAndAllFits) {
    const Larger& p = GetParam();
    Measures m = Default();
    for (wxSize* s : {&m.mask, &m.reset, &m.letter, &m.status})
        *s = wxSize(static_cast<int>(s->x * p.scale),
                    static_cast<int>(s->y * p.scale));
    m.room = p.room;
    const Places l = LayOut(m, key_count);
    EXPECT_GE(l.key.x, m.letter.x);
    EXPECT_GE(l.key.y, m.letter.y);
    EXPECT_EQ(l.key.x, l.key.y);

    const std::vector<Row> rows = Rows(l, m);
    const wxRect content(wxPoint(0, 0), l.content);
    for (const Row& r : rows) {
        EXPECT_TRUE(content.Contains(r.rect)) << r.what;
        EXPECT_LE(r.rect.GetRight() + 12, l.content.x) << r.what;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_FALSE(rows[i].rect.Intersects(rows[j].rect))
                << rows[i].what << " and " << rows[j].what;
    // Mask, Reset, the keyboard, the picture and the status line, each
    // below the one before.
    const int keys_top = l.keys.front().y;
    const int keys_bottom = l.keys.back().y + l.key.y;
    EXPECT_GE(l.reset.y, l.mask.y + m.mask.y + 6);
    EXPECT_GE(keys_top, l.reset.y + m.reset.y + 6);
    EXPECT_GE(l.picture.y, keys_bottom + 6);
    EXPECT_GE(l.status.y, l.picture.y + m.picture.y + 6);
    // Rows of keys keep their spacing too.
    EXPECT_GE(l.keys[11].y, l.keys[0].y + l.key.y + 5);
    EXPECT_GE(l.keys[1].x, l.keys[0].x + l.key.x + 10);
    if (p.room.x <= l.content.x) {
        EXPECT_EQ(l.mask.x, 220);
    }
    if (p.room.y <= l.content.y) {
        EXPECT_EQ(l.mask.y, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, LargerText,
                         ::testing::Values(Larger{"x1_25", 1.25, window_size},
                                           Larger{"x1_5", 1.5, window_size},
                                           Larger{"x2", 2.0, window_size},
                                           Larger{"x2_in_a_small_window", 2.0,
                                                  wxSize(200, 100)},
                                           Larger{"x3", 3.0, window_size}),
                         [](const ::testing::TestParamInfo<Larger>& info) {
                             return info.param.name;
                         });

// The extent of what is drawn: every widget of the layout.
wxRect Drawn(const Places& l, const Measures& m) {
    wxRect drawn;
    for (const Row& r : Rows(l, m))
        drawn = drawn.IsEmpty() ? r.rect : drawn.Union(r.rect);
    return drawn;
}

// In more room than the window has at its size, what is drawn stands in
// the middle of it (within a pixel), each widget moved by the same, at
// every text size; in as much room or less it stays at its place.
TEST(Layout, LargerWindowCentresWhatIsDrawn) {
    struct Case {
        double text;
        wxSize room;
    };
    const Case cases[] = {{1, window_size},        {1, wxSize(590, 450)},
                          {1, wxSize(601, 481)},   {1, wxSize(1000, 800)},
                          {1, wxSize(1920, 1050)}, {1, wxSize(800, 480)},
                          {1, wxSize(600, 700)},   {1.5, wxSize(1920, 1050)},
                          {2, wxSize(2000, 1000)}, {2, wxSize(3840, 2100)},
                          {3, wxSize(3840, 2100)}};
    for (const Case& c : cases) {
        Measures m = Default();
        for (wxSize* s : {&m.mask, &m.reset, &m.letter, &m.status})
            *s = wxSize(static_cast<int>(s->x * c.text),
                        static_cast<int>(s->y * c.text));
        const Places at_size = LayOut(m, key_count);
        m.room = c.room;
        const Places l = LayOut(m, key_count);
        SCOPED_TRACE("text " + std::to_string(c.text) + ", " +
                     std::to_string(c.room.x) + " x " +
                     std::to_string(c.room.y));
        wxSize stage = at_size.content;
        stage.IncTo(window_size);
        const wxRect drawn = Drawn(l, m);
        const wxPoint shift = l.mask - at_size.mask;
        if (c.room.x > stage.x) {
            EXPECT_NEAR(drawn.GetLeft(), c.room.x - 1 - drawn.GetRight(), 1);
        } else {
            EXPECT_EQ(shift.x, 0);
        }
        if (c.room.y > stage.y) {
            EXPECT_NEAR(drawn.GetTop(), c.room.y - 1 - drawn.GetBottom(), 1);
        } else {
            EXPECT_EQ(shift.y, 0);
        }
        EXPECT_EQ(l.reset, at_size.reset + shift);
        EXPECT_EQ(l.picture, at_size.picture + shift);
        EXPECT_EQ(l.status, at_size.status + shift);
        for (std::size_t i = 0; i < key_count; ++i)
            EXPECT_EQ(l.keys[i], at_size.keys[i] + shift) << i;
        EXPECT_EQ(l.content, at_size.content);
    }
}

// Without a picture to show (its file missing), what is drawn is the rest.
TEST(Layout, NoPictureIsNotDrawn) {
    Measures m = Default();
    m.picture = wxSize();
    m.room = wxSize(1000, 800);
    const Places l = LayOut(m, key_count);
    wxRect drawn;
    for (const Row& r : Rows(l, m))
        if (r.what != "picture")
            drawn = drawn.IsEmpty() ? r.rect : drawn.Union(r.rect);
    EXPECT_NEAR(drawn.GetLeft(), m.room.x - 1 - drawn.GetRight(), 1);
    EXPECT_NEAR(drawn.GetTop(), m.room.y - 1 - drawn.GetBottom(), 1);
}
