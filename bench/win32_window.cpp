// The yardstick for the Windows build: the game's window written directly
// against Win32, without the toolkit: the game's icon at the two sizes the
// game sets, the 26 letter keys of 30 x 30 as push-like check boxes in
// Windows' message font, the two 26 pt italic labels in the font the
// toolkit gives the game (its decorative family, the face left to
// Windows), the mask's characters spaced as the game spaces them, and the
// stage picture read from its file, decoded by the same libpng and drawn
// with its alpha, at the same places. It plays by the game's rules, and a
// click does the work a click in the game does: the key goes off and the
// focus moves on to the next open key; a hit shows the mask anew, a miss
// reads the next picture from its file and shows it with the tries left; a
// round's end shows Reset (made at the first one, as the game makes it),
// which starts the next round. Run it from the pictures folder.
#include <windows.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rules/rules.h"
#include "window/layout.h"
#include "window/stage_files.h"

namespace {

const int label_points = 26;
// The mask's spacing, 5 pt, in pixels at 96 dpi.
const int mask_gap = 5 * 96 / 72;
const int reset_id = 100;

struct Game {
    Round round;
    Places at;
    HWND window = nullptr;
    std::vector<HWND> keys;
    HWND mask = nullptr;
    HWND status = nullptr;
    HWND picture = nullptr;
    HWND reset = nullptr;
    HFONT key_font = nullptr;
    HFONT label_font = nullptr;
    HBITMAP stage = nullptr;
    SIZE stage_size = {};
};
Game game;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The file's bytes, decoded with premultiplied alpha into a bitmap that
// AlphaBlend draws; none where it cannot be read.
HBITMAP ReadStage(const char* file, SIZE& size) {
    HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    std::string bytes(GetFileSize(handle, nullptr), '\0');
    DWORD read = 0;
    ReadFile(handle, &bytes[0], static_cast<DWORD>(bytes.size()), &read,
             nullptr);
    CloseHandle(handle);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), read))
        return nullptr;
    image.format = PNG_FORMAT_BGRA;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(image.width);
    info.bmiHeader.biHeight = -static_cast<LONG>(image.height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr ||
        !png_image_finish_read(&image, nullptr, bits, 0, nullptr)) {
        png_image_free(&image);
        if (bitmap != nullptr) DeleteObject(bitmap);
        return nullptr;
    }
    auto* pixel = static_cast<unsigned char*>(bits);
    for (png_uint_32 i = 0; i < image.width * image.height; ++i, pixel += 4)
        for (int c = 0; c < 3; ++c) pixel[c] = pixel[c] * pixel[3] / 255;
    size = {static_cast<LONG>(image.width), static_cast<LONG>(image.height)};
    return bitmap;
}

void ShowStage() {
    if (game.stage != nullptr) DeleteObject(game.stage);
    const char* file = stage_files[stage_count - game.round.tries - 1];
    game.stage = ReadStage(file, game.stage_size);
    if (game.stage == nullptr) std::fprintf(stderr, "%s: not shown\n", file);
    SetWindowPos(game.picture, nullptr, 0, 0, game.stage_size.cx,
                 game.stage_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(game.picture, nullptr, TRUE);
}

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wparam,
                             LPARAM lparam) {
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (game.stage != nullptr) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, game.stage);
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, 0, 0, game.stage_size.cx, game.stage_size.cy, source,
                   0, 0, game.stage_size.cx, game.stage_size.cy, blend);
        SelectObject(source, old);
        DeleteDC(source);
    }
    EndPaint(window, &paint);
    return 0;
}

HWND Label(const std::string& text, const wxPoint& at) {
    HWND label = CreateWindowW(L"STATIC", Wide(text).c_str(),
                               WS_CHILD | WS_VISIBLE | SS_LEFT, at.x, at.y, 10,
                               10, game.window, nullptr, nullptr, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(game.label_font),
                 FALSE);
    return label;
}

// A label sized to its text, as the toolkit sizes one.
void SetLabel(HWND label, const std::string& text) {
    const std::wstring wide = Wide(text);
    SetWindowTextW(label, wide.c_str());
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, game.label_font);
    if (label == game.mask) SetTextCharacterExtra(dc, mask_gap);
    SIZE size = {};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()),
                          &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy + 1,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The title bar's and the taskbar's sizes of the icon, each loaded from the
// nearest size the resource holds.
void SetIcons(HINSTANCE instance) {
    const struct {
        int metric;
        WPARAM which;
    } sizes[] = {{SM_CXSMICON, ICON_SMALL}, {SM_CXICON, ICON_BIG}};
    for (const auto& size : sizes) {
        const int side = GetSystemMetrics(size.metric);
        HANDLE icon = LoadImageW(instance, L"hangman", IMAGE_ICON, side, side,
                                 LR_DEFAULTCOLOR);
        SendMessageW(game.window, WM_SETICON, size.which,
                     reinterpret_cast<LPARAM>(icon));
    }
}

void EndRound(const char* text) {
    SetLabel(game.status, text);
    if (game.reset == nullptr) {
        game.reset = CreateWindowW(
            L"BUTTON", L"Reset", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON,
            game.at.reset.x, game.at.reset.y, 75, 25, game.window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(reset_id)), nullptr,
            nullptr);
        SendMessageW(game.reset, WM_SETFONT,
                     reinterpret_cast<WPARAM>(game.key_font), FALSE);
    }
    for (HWND key : game.keys) EnableWindow(key, FALSE);
    EnableWindow(game.reset, TRUE);
    ShowWindow(game.reset, SW_SHOW);
    SetFocus(game.reset);
}

void Guessed(std::size_t index) {
    HWND key = game.keys[index];
    EnableWindow(key, FALSE);
    const Guess g = game.round.GuessLetter(alpha[index]);
    if (g.hit) {
        SetLabel(game.mask, game.round.guess_word);
        if (g.outcome == Outcome::won) {
            RemoveWonWord(game.round.word);
            EndRound("You have won!");
            return;
        }
    } else {
        if (g.counted) ShowStage();
        if (g.outcome == Outcome::lost) {
            EndRound("   Game Over!");
            return;
        }
        SetLabel(game.status,
                 "You have " + std::to_string(g.tries) + " tries left");
    }
    for (std::size_t step = 1; step < game.keys.size(); ++step) {
        HWND next = game.keys[(index + step) % game.keys.size()];
        if (IsWindowEnabled(next)) {
            SetFocus(next);
            break;
        }
    }
}

void Reset() {
    game.round.StartRound();
    for (HWND key : game.keys) {
        EnableWindow(key, TRUE);
        SendMessageW(key, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SetLabel(game.status, " ");
    SetLabel(game.mask, game.round.guess_word);
    ShowStage();
    EnableWindow(game.reset, FALSE);
    ShowWindow(game.reset, SW_HIDE);
    SetFocus(game.keys.front());
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) == BN_CLICKED) {
                const int id = LOWORD(wparam);
                if (id == reset_id)
                    Reset();
                else if (id >= 1 && id <= static_cast<int>(game.keys.size()))
                    Guessed(id - 1);
            }
            return 0;
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wparam);
            SetTextCharacterExtra(
                dc, reinterpret_cast<HWND>(lparam) == game.mask ? mask_gap : 0);
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW frame = {};
    frame.lpfnWndProc = WindowProc;
    frame.hInstance = instance;
    frame.hCursor = LoadCursor(nullptr, IDC_ARROW);
    frame.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    frame.lpszClassName = L"Win32Window";
    RegisterClassW(&frame);
    WNDCLASSW picture = frame;
    picture.lpfnWndProc = PictureProc;
    picture.lpszClassName = L"Win32Picture";
    RegisterClassW(&picture);

    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    game.key_font = CreateFontIndirectW(&metrics.lfMessageFont);
    LOGFONTW label = {};
    label.lfHeight = -MulDiv(label_points, 96, 72);
    label.lfWeight = FW_NORMAL;
    label.lfItalic = TRUE;
    label.lfPitchAndFamily = DEFAULT_PITCH | FF_DECORATIVE;
    game.label_font = CreateFontIndirectW(&label);

    game.round.StartRound();
    game.at = LayOut(Measures(), alpha.size());
    const int left = (GetSystemMetrics(SM_CXSCREEN) - window_size.x) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - window_size.y) / 2;
    game.window = CreateWindowW(L"Win32Window", L"Win32 window",
                                WS_OVERLAPPEDWINDOW, left, top, window_size.x,
                                window_size.y, nullptr, nullptr, instance,
                                nullptr);
    SetIcons(instance);
    game.picture = CreateWindowW(L"Win32Picture", L"", WS_CHILD | WS_VISIBLE,
                                 game.at.picture.x, game.at.picture.y, 0, 0,
                                 game.window, nullptr, instance, nullptr);
    ShowStage();
    game.status = Label(" ", game.at.status);
    SetLabel(game.status, " ");
    game.mask = Label(game.round.guess_word, game.at.mask);
    SetLabel(game.mask, game.round.guess_word);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        HWND key = CreateWindowW(
            L"BUTTON", Wide(alpha[i]).c_str(),
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE,
            game.at.keys[i].x, game.at.keys[i].y, game.at.key.x, game.at.key.y,
            game.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
            instance, nullptr);
        SendMessageW(key, WM_SETFONT, reinterpret_cast<WPARAM>(game.key_font),
                     FALSE);
        game.keys.push_back(key);
    }
    ShowWindow(game.window, SW_SHOW);
    SetFocus(game.keys.front());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
