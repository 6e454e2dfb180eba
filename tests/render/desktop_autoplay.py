#!/usr/bin/env python3
"""The bot plays in the desktop window under an X display (the test runner's virtual one): it taps
the title, takes dumbbells and wins its first fight, as the game's trace tells.

Usage: desktop_autoplay.py GAME
"""
import os
import subprocess
import sys
import tempfile

from desktop_run import fail, need_display, states, stop, wait_for

GAME = sys.argv[1]

need_display()


def pickups(ev):
    return [e for e in ev if e["event"] == "pickup"]


with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "trace.jsonl")
    game = subprocess.Popen([GAME, "--autoplay", "--trace", path, "--frames", "6000"],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        def fought(ev):
            if game.poll() is not None:
                fail(f"the game ended early: {game.stderr.read()[-2000:]}")
            return any(e["event"] == "fight" for e in ev) and ev

        ev = wait_for(path, fought, "a fight within 90 s", timeout=90,
                      last=lambda ev: f"{len(pickups(ev))} dumbbells taken")
        fights = [e for e in ev if e["event"] == "fight"]
        if fights[0]["outcome"] != "win":
            fail(f"the bot's first fight: {fights[0]}")
        if len(pickups(ev)) < 3:
            fail(f"the bot took {len(pickups(ev))} dumbbells before its first fight")
        if "Game" not in states(ev):
            fail("the bot did not start play from the title")
    finally:
        stop(game)
print("ok")
