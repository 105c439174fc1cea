// The picture area.
#include "window/port.h"

// GTK shows an empty bundle as an empty area.
void ShowPicture(wxStaticBitmap* area, const wxBitmapBundle& picture) {
    area->SetBitmap(picture);
}
