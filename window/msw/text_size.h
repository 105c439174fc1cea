// Windows' text size, which the player sets for every program (Settings,
// Accessibility, Text size): the size of the message font, which the
// toolkit reads once, as its controls start, and never again.
#pragma once

#include <wx/font.h>
#include <wx/window.h>

// The message font as Windows gives it now, at the window's scale.
wxFont MessageFont(const wxWindow* window);
// How much larger the message font is than Windows' own default, 9 pt: the
// factor the game's own fonts grow by. 1 at that size and below (Wine's
// default is 8.25 pt).
double TextScale(const wxWindow* window);
// Gives every label under `top` that the game gave a font of its own that
// font at the text size now (see SetLabelFont).
void RescaleLabels(wxWindow* top);
