// The places where the toolkit leaves a gap, and the window reaches the
// platform beneath it. Each function knows widgets, events and files, never
// a round. Each of the toolkit's ports the game is built for has a folder of
// its own that implements this header (window/gtk/, window/msw/), doing each
// the way that port needs, or leaving it to the toolkit where the toolkit
// does it there; CMake picks the folder.
#pragma once

#include <wx/tglbtn.h>
#include <wx/toplevel.h>
#include <wx/wx.h>

#include <functional>
#include <string>
#include <vector>

// The display, the program's name and its messages (display.cpp).

// Sends the toolkit's messages, one plain line each, where a player who
// started the game from a terminal, or a developer, would read them.
void LogPlainLines();
// Says in one line which display the toolkit tried, when it could open
// none.
void SayNoDisplay();
// Ends the game with one line on standard error when its display goes.
void SayWhenDisplayLost();
// Starts the font system's one-time set-up early, on a thread of its own.
void StartFontSystem();
// Names the program to the desktop, which matches it to its launcher by it.
void SetProgramName(const char* app_id);
// Lets the game's installer and uninstaller see, for as long as the game
// runs, that it does.
void MarkRunning(const char* app_id);

// Files (files.cpp).

// Reads a whole file of at most `max_bytes` into `bytes`, without ever
// waiting on it: only a regular file is read. Returns false with, in
// `reason`, why it could not be, in a player's words ("not found", "not a
// regular file", "too large: N bytes", "unreadable: ...").
bool ReadRegularFile(const std::string& file, long max_bytes,
                     std::string& bytes, std::string& reason);

// The desktop's settings: its style, text size, theme and scale
// (settings.cpp).

// Keeps the toolkit's own following of the dark style from starting, once
// the toolkit has opened the display and before its modules start.
void KeepToolkitFromTheStyle();
// Follows the desktop's dark style switch, at start and while the game
// runs.
void FollowDarkStyle();
// Calls `changed` whenever the desktop changes a size: the text size (dots
// per inch, text scale), the default font or the theme, as GTK restyles
// `styled` or the text on it.
void OnSizesChanged(wxWindow* styled, std::function<void()> changed);
// Calls `changed` whenever the screen's scale changes under the window.
void OnScaleChanged(wxTopLevelWindow* frame, std::function<void()> changed);

// The frame: its size, place, title bar and icon (frame.cpp).

// The place and outer size a frame of this size (in the window's own
// pixels at the default scale) is made with, where the port knows before
// the window exists where it shows; the toolkit's defaults elsewhere.
wxRect FrameAtMaking(const wxSize& size);
// Calls `known` once, when the window manager's frame around the window is
// first known and before the window maps; never where there is no such
// frame.
void OnFrameKnown(wxTopLevelWindow* frame, std::function<void()> known);
// Maps a top-level window where the toolkit placed it, not top-left.
void KeepPosition(wxTopLevelWindow* frame);
// Declares the least size of the window's content area, exactly, whatever
// the window manager's frame around it.
void DeclareLeastContent(wxTopLevelWindow* frame, const wxSize& content);
// Whether GTK draws the window's title bar itself, as on Wayland.
bool HasTitleBarOfItsOwn(wxTopLevelWindow* frame);
// Sizes a window whose title bar GTK draws itself to its outer size, or to
// more where its content needs more.
void FitUnderTitleBar(wxTopLevelWindow* frame, const wxSize& outer,
                      const wxSize& content);
// Sets the window's icon from the icon theme's files once it has been drawn.
void SetIconOnceDrawn(wxTopLevelWindow* frame, const char* icon_name);

// Keys (keys.cpp).

// Keeps the desktop's input method out of the game, which has no text to
// compose: every key is read before an input method would see it.
void LeaveOutInputMethods();
// Whether a key came with Ctrl, Alt, Super or the like.
bool IsShortcut(const wxKeyEvent& event);
// The letter A to Z that a key stands for in any keyboard layout, or 0.
int LatinLetter(const wxKeyEvent& event);
// Lets only the first press of a held key through to the window.
void DropKeyRepeats(wxTopLevelWindow* frame);

// The keys' and labels' text (text.cpp).

// One style rule that lets a key as small as a letter key show its label.
void StyleLetterKeys();
// Makes a button a letter key, under the rule StyleLetterKeys() sets.
void MarkLetterKey(wxWindow* key);
// Gives a label its font at once, and spaces its characters apart.
void SetLabelFont(wxStaticText* text, const wxFont& font, int spacing = 0);
// The size of a text as this label draws it, font and spacing included.
wxSize TextSizeAs(wxStaticText* label, const wxString& text);
// The size of the largest of the buttons' texts as GTK draws them there.
wxSize LargestTextOn(const std::vector<wxToggleButton*>& buttons);
// A label that labels no other widget: the toolkit makes a label the label
// of the widget after it, for its mnemonic, which a screen reader then
// reports as what the label names. It is sized to its text as GTK draws
// it, font and spacing included.
wxStaticText* NewPlainLabel(wxWindow* parent, const wxString& text,
                            const wxPoint& pos);

// The picture area (picture_area.cpp).

// Shows a picture in the picture area, or none where the bundle is empty.
void ShowPicture(wxStaticBitmap* area, const wxBitmapBundle& picture);

// What a screen reader is told (reader.cpp).

// What a screen reader says of a widget: its name, and its description,
// which it speaks when the widget takes the focus and when the description
// of the focused widget changes.
void SetAccessibleName(wxWindow* widget, const wxString& name);
void SetAccessibleDescription(wxWindow* widget, const wxString& text);
// Starts learning, without waiting, which screen readers listen and for
// what, and keeps it known while the game runs.
void WatchScreenReaders();
// Whether a screen reader on the accessibility bus listens for
// announcements, which older ones (Orca 43) do not, as last known.
bool AnnouncementsHeard();
// Tells a screen reader something wherever the focus is.
void Announce(wxWindow* source, const wxString& text);
// Tells a screen reader that a widget has been added to its parent.
void ShowAsNewChild(wxWindow* child);
