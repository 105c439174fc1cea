// The yardstick for start-up, memory and clicks: the game's window, written
// directly in GTK 3 without the toolkit: the 26 letter keys of 30 x 30 with
// the same style rules, the two 26 pt italic labels and the stage 1 picture,
// at the same places. The labels are drawn in the face the toolkit gives the
// game's font on this machine, which the bench passes in HANGMAN_LABEL_FONT
// (a Pango font description); a face costs its own to load and to draw. It
// plays by the game's rules, and a click does the work a click in the game
// does: the key goes off and the focus moves on to the next open key; a
// hit shows the mask anew, a miss reads the next picture from its file and
// shows it with the tries left; a round's end shows Reset (made at the first
// one, as the game makes it), which starts the next round. Run it from the
// pictures folder.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "window/layout.h"
#include "window/gtk/letter_style.h"
#include "window/stage_files.h"

namespace {

struct Game {
    Round round;
    GtkWidget* fixed = nullptr;
    wxPoint reset_at;
    std::vector<GtkWidget*> keys;
    GtkWidget* mask = nullptr;
    GtkWidget* status = nullptr;
    GtkWidget* picture = nullptr;
    GtkWidget* reset = nullptr;
};

// A 26 pt italic label, its characters `spacing` apart (in 1/1024 pt).
GtkWidget* Label(const char* text, int spacing) {
    GtkWidget* label = gtk_label_new(text);
    PangoAttrList* attrs = pango_attr_list_new();
    const char* face = std::getenv("HANGMAN_LABEL_FONT");
    PangoFontDescription* font = pango_font_description_from_string(
        face != nullptr ? face : "Serif Italic 26");
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(font));
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(spacing));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
    pango_font_description_free(font);
    return label;
}

void ShowStage(Game& game) {
    const char* file = stage_files[stage_count - game.round.tries - 1];
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, &error);
    if (pixbuf == nullptr) {
        std::fprintf(stderr, "%s: %s\n", file, error->message);
        g_error_free(error);
        gtk_image_clear(GTK_IMAGE(game.picture));
        return;
    }
    gtk_image_set_from_pixbuf(GTK_IMAGE(game.picture), pixbuf);
    g_object_unref(pixbuf);
}

void Reset(GtkButton*, gpointer data);

void EndRound(Game& game, const char* text) {
    gtk_label_set_text(GTK_LABEL(game.status), text);
    if (game.reset == nullptr) {
        game.reset = gtk_button_new_with_label("Reset");
        gtk_fixed_put(GTK_FIXED(game.fixed), game.reset, game.reset_at.x,
                      game.reset_at.y);
        g_signal_connect(game.reset, "clicked", G_CALLBACK(Reset), &game);
    }
    for (GtkWidget* key : game.keys) gtk_widget_set_sensitive(key, FALSE);
    gtk_widget_set_sensitive(game.reset, TRUE);
    gtk_widget_show(game.reset);
    gtk_widget_grab_focus(game.reset);
}

void Guessed(GtkToggleButton* key, gpointer data) {
    Game& game = *static_cast<Game*>(data);
    if (!gtk_toggle_button_get_active(key)) return;
    gtk_widget_set_sensitive(GTK_WIDGET(key), FALSE);
    const Guess g =
        game.round.GuessLetter(gtk_button_get_label(GTK_BUTTON(key)));
    if (g.hit) {
        gtk_label_set_text(GTK_LABEL(game.mask), game.round.guess_word.c_str());
        if (g.outcome == Outcome::won) {
            RemoveWonWord(game.round.word);
            EndRound(game, "You have won!");
            return;
        }
    } else {
        if (g.counted) ShowStage(game);
        if (g.outcome == Outcome::lost) {
            EndRound(game, "   Game Over!");
            return;
        }
        const std::string left =
            "You have " + std::to_string(g.tries) + " tries left";
        gtk_label_set_text(GTK_LABEL(game.status), left.c_str());
    }
    std::size_t at = 0;
    while (game.keys[at] != GTK_WIDGET(key)) ++at;
    for (std::size_t step = 1; step < game.keys.size(); ++step) {
        GtkWidget* next = game.keys[(at + step) % game.keys.size()];
        if (gtk_widget_get_sensitive(next)) {
            gtk_widget_grab_focus(next);
            break;
        }
    }
}

void Reset(GtkButton*, gpointer data) {
    Game& game = *static_cast<Game*>(data);
    game.round.StartRound();
    for (GtkWidget* key : game.keys) {
        gtk_widget_set_sensitive(key, TRUE);
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(key), FALSE);
    }
    gtk_label_set_text(GTK_LABEL(game.status), " ");
    gtk_label_set_text(GTK_LABEL(game.mask), game.round.guess_word.c_str());
    ShowStage(game);
    gtk_widget_set_sensitive(game.reset, FALSE);
    gtk_widget_hide(game.reset);
    gtk_widget_grab_focus(game.keys.front());
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, LetterKeyStyle().c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    Game game;
    game.round.StartRound();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), window_size.x,
                                window_size.y);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    // The places of the game's window at the default text size.
    const Places at = LayOut(Measures(), alpha.size());
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    game.fixed = fixed;
    game.reset_at = at.reset;
    game.picture = gtk_image_new();
    ShowStage(game);
    gtk_fixed_put(GTK_FIXED(fixed), game.picture, at.picture.x, at.picture.y);
    game.status = Label("", 0);
    gtk_fixed_put(GTK_FIXED(fixed), game.status, at.status.x, at.status.y);
    game.mask = Label(game.round.guess_word.c_str(), 5 * 1024);
    gtk_fixed_put(GTK_FIXED(fixed), game.mask, at.mask.x, at.mask.y);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        GtkWidget* key = gtk_toggle_button_new_with_label(alpha[i].c_str());
        gtk_widget_set_name(key, letter_key_name);
        gtk_widget_set_size_request(key, at.key.x, at.key.y);
        gtk_fixed_put(GTK_FIXED(fixed), key, at.keys[i].x, at.keys[i].y);
        g_signal_connect(key, "toggled", G_CALLBACK(Guessed), &game);
        game.keys.push_back(key);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
