#!/usr/bin/env python3
"""The desktop window without a sound device, under an X display (the test runner's virtual one):
the game says so in its one line, and what the sound library (OpenAL Soft, and ALSA below it)
prints of its own while it looks for a device is kept off the console, unless the library is
asked for its messages (ALSOFT_LOGLEVEL). The device is one that exists nowhere, so the run has no
sound on any machine.

Usage: desktop_no_sound.py GAME
"""
import os
import subprocess
import sys
import tempfile

from desktop_run import fail, need_display

GAME = sys.argv[1]

need_display()

with tempfile.TemporaryDirectory() as d:
    conf = os.path.join(d, "alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=alsa\n[alsa]\ndevice=no_such_device\n")

    def run(**env):
        e = {k: v for k, v in os.environ.items() if k != "ALSOFT_LOGLEVEL"}
        e.update(ALSOFT_CONF=conf, **env)
        r = subprocess.run([GAME, "--frames", "30"], capture_output=True, text=True, env=e,
                           timeout=60)
        if r.returncode != 0:
            fail(f"exit {r.returncode}: {r.stderr[-2000:]}")
        return r.stderr.splitlines()

    lines = run()
    said = [line for line in lines if "No sound" in line]
    if len(said) != 1 or "no sound device could be opened" not in said[0]:
        fail(f"the game's own line: {lines}")
    library = [line for line in lines if line.startswith(("ALSA lib", "AL lib"))]
    if library:
        fail(f"the sound library's own messages reached the console: {library}")
    others = [line for line in lines if not line.startswith("[")]
    if others:
        fail(f"lines that are not the game's log: {others}")

    # Asked for, the library's messages are there as it prints them.
    lines = run(ALSOFT_LOGLEVEL="2")
    if not any(line.startswith("AL lib") for line in lines):
        fail(f"ALSOFT_LOGLEVEL=2 shows no messages of the library: {lines}")
    if not any("No sound" in line for line in lines):
        fail(f"the game's own line is missing: {lines}")
print("ok")
