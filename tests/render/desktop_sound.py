#!/usr/bin/env python3
"""Sound in the desktop window: the bot plays, and what the game plays reaches the sound device,
here OpenAL Soft's wave writer (no sound card needed). The window and the device are the desktop
module's, loaded by the game when it opens a window.

Usage: desktop_sound.py GAME
"""
import os
import struct
import subprocess
import sys
import tempfile

from desktop_run import fail, need_display, wait_for

GAME = sys.argv[1]

need_display()


def samples(path):
    """The 16-bit samples of a wave file's data chunk (plain or extensible PCM)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        fail(f"{path} is no wave file: {data[:16]!r}")
    # The writer fills the sizes in when the device closes: the game closed it before its end.
    if struct.unpack("<I", data[4:8])[0] != len(data) - 8:
        fail(f"{path} was not finished: its header says {data[4:8]!r} for {len(data)} bytes")
    pos = 12
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if kind == b"data":
            body = data[pos + 8:pos + 8 + size]
            return struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 2 * 2])
        pos += 8 + size + (size & 1)
    fail(f"{path} has no data chunk")


with tempfile.TemporaryDirectory() as d:
    wav, conf, path = (os.path.join(d, n) for n in ("sound.wav", "alsoft.conf", "trace.jsonl"))
    with open(conf, "w") as f:
        f.write(f"[general]\ndrivers=wave\nfrequency=44100\nchannels=mono\nsample-type=int16\n"
                f"[wave]\nfile={wav}\n")
    env = dict(os.environ, ALSOFT_CONF=conf)
    game = subprocess.Popen([GAME, "--autoplay", "--trace", path, "--frames", "100000"], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        def sounds(ev):
            if game.poll() is not None:
                fail(f"the game ended early: {game.stderr.read()[-2000:]}")
            played = [e for e in ev if e["event"] == "sound"]
            return len(played) >= 3 and played

        played = wait_for(path, sounds, "three sounds within 90 s", timeout=90)
    finally:
        # SIGTERM ends the run as at its last frame: the device closes and the file is finished.
        game.terminate()
        out, err = game.communicate(timeout=30)
    if game.returncode != 143:
        fail(f"exit {game.returncode}: {err[-2000:]}")
    if "No sound" in err:
        fail(f"no sound device: {err}")
    s = samples(wav)
    loud = [i for i, v in enumerate(s) if abs(v) > 1000]
    if len(s) < 44100 or not loud:
        fail(f"{len(s)} samples, {len(loud)} of them loud: the sounds {played} were not heard")
print("ok")
