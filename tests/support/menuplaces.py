#!/usr/bin/env python3
# Prints where each entry of the application menu stands, one line a place:
# the sub-menu's path ("Office", "口座振替"), a tab, the desktop entry's id.
# The menu is read as the desktops read it (python3-xdg, by the freedesktop
# menu rules), from the XDG folders of the environment; argument 1 is the
# menu file's name prefix ("" for applications.menu, "lxde-", "gnome-").
import os
import sys

os.environ["XDG_MENU_PREFIX"] = sys.argv[1]
import xdg.Menu  # noqa: E402  (reads the environment when imported)


def walk(menu, path):
    for entry in menu.getEntries():
        if isinstance(entry, xdg.Menu.Menu):
            walk(entry, path + [entry.getName()])
        elif isinstance(entry, xdg.Menu.MenuEntry):
            print("/".join(path) + "\t" + entry.DesktopFileID)


walk(xdg.Menu.parse(), [])
