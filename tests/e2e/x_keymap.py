#!/usr/bin/python3
"""Binds every character of a text that the keyboard map lacks to a free key, and leaves it
bound. xdotool types such a character through a key it binds and unbinds at once: a program
that reads the map after the unbinding takes another character, or none.

    x_keymap.py <text>
Exits 1 when the map has no free key left."""
import sys

from Xlib import display


def keysym(char):
    code = ord(char)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x01000000 + code


def main():
    conn = display.Display()
    wanted = []
    for char in sys.argv[1]:
        sym = keysym(char)
        if sym not in wanted and conn.keysym_to_keycode(sym) == 0:
            wanted.append(sym)
    if not wanted:
        return
    first = conn.display.info.min_keycode
    count = conn.display.info.max_keycode - first + 1
    mapping = conn.get_keyboard_mapping(first, count)
    free = [first + i for i, syms in enumerate(mapping) if not any(syms)]
    if len(free) < len(wanted):
        print("x_keymap: no free key for %d characters" % len(wanted), file=sys.stderr)
        sys.exit(1)
    for code, sym in zip(free, wanted):
        conn.change_keyboard_mapping(code, [(sym, sym)])
    conn.sync()


if __name__ == "__main__":
    main()
