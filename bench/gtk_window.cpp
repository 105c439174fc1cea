// A second yardstick for start-up and memory: the game's window, written
// directly in GTK 3 without the toolkit: the 26 letter keys of 30 x 30 with
// the same style rule, the two 26 pt italic labels and the stage 1 picture,
// at the same positions. Run it from the pictures folder.
#include <gtk/gtk.h>

#include <string>

namespace {

const char* const letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

GtkWidget* Label(const char* text) {
    GtkWidget* label = gtk_label_new(text);
    PangoAttrList* attrs = pango_attr_list_new();
    PangoFontDescription* font =
        pango_font_description_from_string("Serif Italic 26");
    pango_attr_list_insert(attrs, pango_attr_font_desc_new(font));
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(5 * 1024));
    gtk_label_set_attributes(GTK_LABEL(label), attrs);
    pango_attr_list_unref(attrs);
    pango_font_description_free(font);
    return label;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        css, "#letter { padding: 0; min-width: 0; min-height: 0; }", -1,
        nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "GTK window");
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 480);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), fixed);
    gtk_fixed_put(GTK_FIXED(fixed), gtk_image_new_from_file("1hang_small.png"),
                  220, 250);
    gtk_fixed_put(GTK_FIXED(fixed), Label(""), 200, 390);
    gtk_fixed_put(GTK_FIXED(fixed), Label("S___D"), 220, 10);
    int column = 0;
    int y = 120;
    for (int i = 0; i < 26; ++i) {
        GtkWidget* key = gtk_toggle_button_new_with_label(
            std::string(1, letters[i]).c_str());
        gtk_widget_set_name(key, "letter");
        gtk_widget_set_size_request(key, 30, 30);
        gtk_fixed_put(GTK_FIXED(fixed), key, 80 + 20 * column, y);
        column += 2;
        if (i == 10 || i == 21) {
            column = 0;
            y += 35;
        }
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
