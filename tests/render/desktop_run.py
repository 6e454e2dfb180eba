"""What the desktop-window tests share: failing with a message, reading the game's trace while it
runs, waiting for something to show in it, the mouse through xdotool, and ending the game."""
import json
import subprocess
import sys
import time


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def trace(path):
    """The trace's events so far (none while the file is missing or a line is half written)."""
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except (FileNotFoundError, json.JSONDecodeError):
        return []


def wait_for(path, test, what, timeout=30, last=None):
    """Waits until test(events) is true-ish and returns it; fails after `timeout` seconds, showing
    `last(events)` when given."""
    end = time.time() + timeout
    while time.time() < end:
        hit = test(trace(path))
        if hit:
            return hit
        time.sleep(0.1)
    fail(f"timed out waiting for {what}" + (f"; last: {last(trace(path))}" if last else ""))


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=20).stdout.strip()


def stop(game):
    game.terminate()
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
