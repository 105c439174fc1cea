// Text: the labels' font and spacing, the letter keys' style, and text
// measured as GTK draws it.
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/fontutil.h>

#include <string>
#include <vector>

#include "window/gtk/letter_style.h"
#include "window/port.h"

namespace {

// A label that GTK is told needs no mnemonic, measured as GTK draws it
// (see NewPlainLabel).
class PlainLabel : public wxStaticText {
public:
    PlainLabel(wxWindow* parent, const wxString& text, const wxPoint& pos)
        : wxStaticText(parent, wxID_ANY, text, pos) {}

protected:
    bool GTKWidgetNeedsMnemonic() const override { return false; }

    // Some releases of the toolkit (3.2.8) measure a label whose font was
    // set before it is shown in that font themselves, and leave out the
    // text's own attributes: the mask's letter spacing, so that its last
    // letter is cut. GTK's own measure of the text holds all of it; the
    // toolkit's helper takes out the size it has asked of GTK before,
    // which GTK would give back. One pixel more is what the toolkit itself
    // gives.
    //
    // The label holds one line, so it does not wrap: GTK measures a
    // wrapping label anew for each width it tries, a text layout each
    // time, whenever its text changes. The toolkit turns wrapping on again
    // with every new text and then asks for this size, so it is turned off
    // here.
    wxSize DoGetBestSize() const override {
        gtk_label_set_line_wrap(GTK_LABEL(m_widget), FALSE);
        wxSize size = GTKGetPreferredSize(m_widget);
        size.x += 1;
        CacheBestSize(size);
        return size;
    }
};
}  // namespace

void StyleLetterKeys() {
    const std::string rule = LetterKeyStyle();
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
    gtk_style_context_add_provider_for_screen(
        gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
        GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);
}

void MarkLetterKey(wxWindow* key) {
    gtk_widget_set_name(key->GetHandle(), letter_key_name);
}

// The toolkit hands a font to GTK as a style rule, which GTK applies only at
// the window's first layout. Until then the label is measured in the
// default font, and where the first layout comes late, as it does whenever
// a window manager maps the window, the label keeps that size and shows a
// sliver of its text. The same font as an attribute of the label's text is
// in force at once, so the label is measured in it from the start.
//
// The spacing goes the same way, without changing the text itself, which is
// what a screen reader reads (markup would do the same, but the toolkit
// takes an underscore in markup for a mnemonic and hides it).
void SetLabelFont(wxStaticText* text, const wxFont& font, int spacing) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(
        attrs, pango_attr_font_desc_new(font.GetNativeFontInfo()->description));
    if (spacing != 0)
        pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(spacing));
    gtk_label_set_attributes(GTK_LABEL(text->GetHandle()), attrs);
    pango_attr_list_unref(attrs);
    text->SetFont(font);
}

// The same measure as a label's best size (see PlainLabel), for a text it
// does not show yet: its font and spacing are its text's attributes.
wxSize TextSizeAs(wxStaticText* label, const wxString& text) {
    GtkWidget* widget = label->GetHandle();
    PangoLayout* layout =
        gtk_widget_create_pango_layout(widget, text.utf8_str());
    pango_layout_set_attributes(layout,
                                gtk_label_get_attributes(GTK_LABEL(widget)));
    int width = 0;
    int height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    g_object_unref(layout);
    return wxSize(width + 1, height);
}

// The toolkit measures a button's text in the font it read from GTK when
// it first needed one, and keeps that font when the desktop's text size
// changes. The label GTK draws on each button is measured as drawn. The
// buttons are styled alike, so one text layout measures them all: a layout
// made for each of the 26 keys cost about 1 ms at every start.
wxSize LargestTextOn(const std::vector<wxToggleButton*>& buttons) {
    wxSize largest;
    PangoLayout* layout = nullptr;
    for (wxToggleButton* button : buttons) {
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(button->GetHandle()));
        if (child == nullptr || !GTK_IS_LABEL(child)) {
            largest.IncTo(button->GetTextExtent(button->GetLabel()));
            continue;
        }
        const char* text = gtk_label_get_text(GTK_LABEL(child));
        if (layout == nullptr)
            layout = gtk_widget_create_pango_layout(child, text);
        else
            pango_layout_set_text(layout, text, -1);
        int width = 0;
        int height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        largest.IncTo(wxSize(width, height));
    }
    if (layout != nullptr) g_object_unref(layout);
    return largest;
}

wxStaticText* NewPlainLabel(wxWindow* parent, const wxString& text,
                            const wxPoint& pos) {
    return new PlainLabel(parent, text, pos);
}
