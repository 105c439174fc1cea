// Sets Windows' text size as its Settings app does: the height of every
// font of the non-client metrics, saved, and told to every window.
//
//     text_size HEIGHT    the fonts' height in pixels at 96 dpi (Wine's
//                         default is 11, Windows' 12)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

int wmain(int argc, wchar_t** argv) {
    const long height = argc == 2 ? std::wcstol(argv[1], nullptr, 10) : 0;
    if (height <= 0) {
        std::fprintf(stderr, "usage: text_size HEIGHT\n");
        return 2;
    }
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics,
                               &metrics, 0))
        return 1;
    for (LOGFONTW* font :
         {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
          &metrics.lfStatusFont, &metrics.lfMessageFont})
        font->lfHeight = -height;
    return SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof metrics,
                                 &metrics, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)
               ? 0
               : 1;
}
