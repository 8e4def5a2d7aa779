#!/bin/sh
# Runs a test program on an X server of its own with no window manager (Xvfb through xvfb-run)
# and a 1280 x 1024 screen; a test that wants one starts it there (tests/window/x11_desktop.h).
# The search for a free display starts at a random number, so runs side by side do not reach for
# the same one.
start=$(( $(od -An -N2 -tu2 /dev/urandom) % 30000 + 100 ))
exec xvfb-run -a -n "$start" -s "-screen 0 1280x1024x24" "$@"
