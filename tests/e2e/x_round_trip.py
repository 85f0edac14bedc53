#!/usr/bin/python3
"""Returns once the program that owns a window has handled every X event sent to it before,
and the window manager has shown the windows that came of them.

A _NET_WM_PING queues behind the input already sent, and the program answers it from its own
event loop; a few in a row take that loop through the work the input posted. A frame-extents
request then queues behind the map requests the program made, and the window manager answers it
only after it has handled them.

    x_round_trip.py <window id> [seconds]
Exits 1 when an answer does not come in time, 2 when the window is or goes away. Window 0 asks the
window manager alone, and exits 1 while none that answers runs."""
import random
import select
import sys
import time

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

ROUNDS = 3


def fail(status, why):
    print("x_round_trip: %s" % why, file=sys.stderr)
    sys.exit(status)


def wait_for(conn, deadline, matches, window_id=None):
    while True:
        while conn.pending_events():
            e = conn.next_event()
            if e.type == X.DestroyNotify and e.window.id == window_id:
                fail(2, "window %#x went away" % window_id)
            if matches(e):
                return True
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        select.select([conn], [], [], left)


def main():
    window_id = int(sys.argv[1], 0)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10
    deadline = time.monotonic() + seconds
    conn = display.Display()
    root = conn.screen().root
    # The program sends its answer to the root window for its structure listeners.
    root.change_attributes(event_mask=X.StructureNotifyMask)
    protocols = conn.intern_atom("WM_PROTOCOLS")
    ping = conn.intern_atom("_NET_WM_PING")
    window = conn.create_resource_object("window", window_id)
    if window_id != 0:
        try:
            window.get_attributes()
            window.change_attributes(event_mask=X.StructureNotifyMask, onerror=error.CatchError())
        except error.BadWindow:
            fail(2, "window %#x is gone" % window_id)

    for _ in range(ROUNDS if window_id != 0 else 0):
        stamp = random.randrange(1, 1 << 31)
        window.send_event(event.ClientMessage(window=window, client_type=protocols,
                                              data=(32, [ping, stamp, window_id, 0, 0])),
                          onerror=error.CatchError())
        conn.flush()
        answered = wait_for(conn, deadline, lambda e: e.type == X.ClientMessage
                            and e.client_type == protocols
                            and e.data[1][0] == ping and e.data[1][1] == stamp, window_id)
        if not answered:
            fail(1, "the program of window %#x did not answer a ping within %g s" % (window_id, seconds))

    supported = root.get_full_property(conn.intern_atom("_NET_SUPPORTED"), Xatom.ATOM)
    request = conn.intern_atom("_NET_REQUEST_FRAME_EXTENTS")
    if supported is None or request not in supported.value:
        if window_id == 0:
            fail(1, "no window manager answers frame-extents requests")
        return
    extents = conn.intern_atom("_NET_FRAME_EXTENTS")
    probe = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
    root.send_event(event.ClientMessage(window=probe, client_type=request, data=(32, [0, 0, 0, 0, 0])),
                    event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    conn.flush()
    answered = wait_for(conn, deadline, lambda e: e.type == X.PropertyNotify
                        and e.window.id == probe.id and e.atom == extents)
    probe.destroy()
    conn.flush()
    if not answered:
        fail(1, "the window manager did not answer within %g s" % seconds)


if __name__ == "__main__":
    main()
