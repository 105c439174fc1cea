"""The game's widgets as the accessibility bus shows them: each one's
role, name, text, states and place, read at one moment."""

import pyatspi

from desktop import check, wait_for


class Widget:
    """One accessible widget, read at one moment; its rectangle on the X
    screen in device pixels, its accessible coordinates (the program's own
    pixels) scaled and moved by `origin`."""

    def __init__(self, acc, origin=(0, 0), scale=1):
        ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.rect = (ext.x * scale + origin[0], ext.y * scale + origin[1],
                     ext.width * scale, ext.height * scale)
        # Where its text lies, for a widget that has text.
        self.text_rect = None
        try:
            text = acc.queryText()
        except NotImplementedError:
            text = None
        # What it shows, where that differs from what is said (its name).
        self.text = text.getText(0, -1) if text is not None else None
        self.description = acc.description
        self.relations = [(str(r.getRelationType()), r.getTarget(i).name)
                          for r in acc.getRelationSet()
                          for i in range(r.getNTargets())]
        if text is not None and text.characterCount > 0:
            t = tuple(text.getRangeExtents(0, text.characterCount,
                                           pyatspi.DESKTOP_COORDS))
            self.text_rect = (t[0] * scale + origin[0], t[1] * scale + origin[1],
                              t[2] * scale, t[3] * scale)
        self.role = acc.getRole()
        self.name = acc.name
        self.index = acc.getIndexInParent()
        states = acc.getState()
        self.enabled = states.contains(pyatspi.STATE_ENABLED)
        self.pressed = (states.contains(pyatspi.STATE_CHECKED) or
                        states.contains(pyatspi.STATE_PRESSED))
        self.showing = states.contains(pyatspi.STATE_SHOWING)
        self.focused = states.contains(pyatspi.STATE_FOCUSED)

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2


# Roles by their constants: their names change between releases ("push
# button" is "button" from at-spi2-core 2.56 on).
ROLES = (pyatspi.ROLE_LABEL, pyatspi.ROLE_TOGGLE_BUTTON,
         pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_ICON)


class Tree:
    """The game window's widgets as the accessibility bus shows them."""

    def __init__(self, pid, origin=(0, 0), scale=1):
        self.pid = pid
        self.origin = origin
        self.scale = scale

    def _frame(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is None or app.get_process_id() != self.pid:
                    continue
            except Exception:
                continue
            # A child that has gone meanwhile reads as None.
            for child in app:
                if (child is not None and child.getRole() == pyatspi.ROLE_FRAME
                        and child.name == "Hangman"):
                    return child
        return None

    def _panel(self, acc):
        """The panel that holds the game's widgets: the one with the letter
        keys among its children. A title bar drawn by the program itself
        has labels and buttons too, but lies outside it."""
        children = [c for c in acc if c is not None]
        if any(c.getRole() == pyatspi.ROLE_TOGGLE_BUTTON for c in children):
            return acc
        for child in children:
            found = self._panel(child)
            if found is not None:
                return found
        return None

    def title_button(self, name):
        """A button of the title bar that GTK draws itself (on Wayland)."""
        frame = wait_for("the window on the accessibility bus", self._frame)

        def find(acc):
            for child in acc:
                if child is None:
                    continue
                if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == name:
                    return Widget(child, self.origin, self.scale)
                found = find(child)
                if found:
                    return found
            return None
        return wait_for("the title bar's %s button" % name, lambda: find(frame))

    def read(self):
        frame = wait_for("the window on the accessibility bus", self._frame)
        panel = wait_for("the game's panel", lambda: self._panel(frame))
        widgets = [Widget(c, self.origin, self.scale) for c in panel
                   if c is not None and c.getRole() in ROLES]
        return Widgets(Widget(frame, self.origin, self.scale),
                       Widget(panel, self.origin, self.scale), widgets,
                       self.scale)


class Widgets:
    def __init__(self, frame, panel, widgets, scale=1):
        self.scale = scale
        self.frame = frame
        self.panel = panel
        self.all = widgets
        self.letters = [w for w in widgets if w.role == pyatspi.ROLE_TOGGLE_BUTTON]
        self.labels = [w for w in widgets if w.role == pyatspi.ROLE_LABEL]
        self.icons = [w for w in widgets if w.role == pyatspi.ROLE_ICON]
        self.resets = [w for w in widgets
                       if w.role == pyatspi.ROLE_PUSH_BUTTON and w.name == "Reset"]

    def at(self, widget):
        """A widget's position on the panel, where the game places it, in
        the program's own pixels."""
        return ((widget.rect[0] - self.panel.rect[0]) // self.scale,
                (widget.rect[1] - self.panel.rect[1]) // self.scale)

    def label_at(self, pos):
        found = [w for w in self.labels if self.at(w) == pos]
        check(len(found) == 1, "one label at %s, found %d" % (pos, len(found)))
        return found[0]

    def letter(self, letter):
        found = [w for w in self.letters if w.name == letter]
        check(len(found) == 1, "one button %s" % letter)
        return found[0]

    def reset(self):
        """The Reset button if one is on show, else None."""
        shown = [w for w in self.resets if w.showing]
        check(len(shown) <= 1, "more than one Reset button on show")
        return shown[0] if shown else None
