// The picture area.
#include "window/port.h"

// Where the common controls are older than version 6, as the toolkit finds
// them under Wine whatever the manifest, the toolkit draws the picture
// itself and fails an assertion on an empty one: none is shown as one
// transparent pixel.
void ShowPicture(wxStaticBitmap* area, const wxBitmapBundle& picture) {
    if (picture.IsOk()) {
        area->SetBitmap(picture);
        return;
    }
    wxImage none(1, 1);
    none.InitAlpha();
    none.SetAlpha(0, 0, 0);
    area->SetBitmap(wxBitmapBundle::FromBitmap(wxBitmap(none)));
}
