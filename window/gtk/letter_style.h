// The letter keys' look, as a style rule for the whole screen that matches
// them by name.
#pragma once

#include <string>

// At 30 x 30 the theme's button padding leaves no room for the label and a
// letter key shows blank, so the keys go without it. One rule for the whole
// screen matches them by name, rather than a style sheet parsed and attached
// to each of the 26 keys.
inline constexpr const char* letter_key_name = "letter";

// A used key is pressed and insensitive, which a theme shows as barely
// darker than an open key, open or greyed at a round's end. It is drawn in
// the theme's own text colour instead, with its letter in the window's
// background colour: the two colours every theme sets apart for text to
// read.
inline std::string LetterKeyStyle() {
    const std::string key = std::string("#") + letter_key_name;
    return key + " { padding: 0; min-width: 0; min-height: 0; }\n" + key +
           ":checked:disabled { background-image: none;"
           " background-color: @theme_fg_color; border-color: "
           "@theme_fg_color; box-shadow: none; }\n" +
           key + ":checked:disabled label { color: @theme_bg_color; }";
}
