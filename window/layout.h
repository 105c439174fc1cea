// Where every widget of the window stands, worked out from what the widgets
// measure and the room the window gives them. It knows no widget: the
// window measures, asks, and applies the answer.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <vector>

// At the default text size the widgets stand at their places in a window of
// this size.
inline const wxSize window_size(600, 480);
// A letter key's size at the default text size; larger text makes it larger.
inline const wxSize letter_size(30, 30);
// The stage picture's place: the size of the pictures the game ships. A
// picture of another size is drawn into it.
inline const wxSize picture_size(140, 134);

// What the widgets measure at the current text size and theme.
struct Measures {
    wxSize mask;     // the mask line at its widest, over every word
    wxSize reset;    // the Reset button
    wxSize letter;   // the largest letter as a key shows it, border included
    wxSize picture;  // the stage picture's place
    wxSize status;   // the status line at its longest text
    wxSize room;     // the content area the window has now

    // The same sizes of the widgets, whatever the room.
    bool operator==(const Measures& o) const {
        return mask == o.mask && reset == o.reset && letter == o.letter &&
               picture == o.picture && status == o.status;
    }
};

struct Places {
    wxPoint mask;
    wxPoint reset;
    wxSize key;
    std::vector<wxPoint> keys;
    wxPoint picture;
    wxPoint status;
    // The least content area that holds it all.
    wxSize content;
};

// The places for `keys` letter keys, in three rows.
Places LayOut(const Measures& m, std::size_t keys);
