#!/usr/bin/env python3
"""Whole-game checks of the executable: runs `game` and reads its trace and messages.

Usage: check_run.py GAME FIXTURES CASE
"""
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

import e2e_common
from e2e_common import fail, refused, runner

GAME, FIXTURES, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
# The built-in tuning file, which the hostile-data cases take apart.
TUNING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "data",
                      "tuning.json")
COURSE = os.path.join(os.path.dirname(TUNING), "course.json")


run = runner(GAME, timeout=120)


def read_trace(path):
    return e2e_common.read_trace(path, keys=("frame", "time", "event"))


def traced_run(*extra):
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "trace.jsonl")
        r = run("--headless", "--trace", trace, *extra)
        if r.returncode != 0:
            fail(f"exit {r.returncode}: {r.stderr}")
        return read_trace(trace)


def case_one_attempt():
    ev = traced_run("--frames", "400", "--seed", "3", "--replay", os.path.join(FIXTURES, "tap_at_120.jsonl"))
    scenes = [e["name"] for e in ev if e["event"] == "scene"]
    if scenes != ["Boot", "MainScene"]:
        fail(f"scenes {scenes}")
    states = [e for e in ev if e["event"] == "state" and e["machine"] == "GameMain"]
    road = [e["to"] for e in states]
    if road != ["Init", "FadeIn", "FadeInWait", "Title", "Game"]:
        fail(f"GameMain went {road}")
    game = states[-1]
    if game["frame"] <= 121:
        fail(f"play began at frame {game['frame']}, before the tap and the title's fade-out")
    boot_frame = next(e["frame"] for e in ev if e["event"] == "scene" and e["name"] == "Boot")
    main_frame = next(e["frame"] for e in ev if e["event"] == "scene" and e["name"] == "MainScene")
    if not boot_frame <= main_frame <= states[0]["frame"] + 1:
        fail("the scenes and the first state are out of order")
    calls = [(e["service"], e["call"]) for e in ev if e["event"] == "analytics"]
    for want in [("social", "init"), ("social", "initialized"), ("social", "activateApp"),
                 ("attribution", "start"), ("analytics", "initialize")]:
        if want not in calls:
            fail(f"no {want} in {calls}")
    if calls.index(("social", "init")) > calls.index(("social", "activateApp")):
        fail("the app was activated before the social service started")
    frames = [e["frame"] for e in ev]
    if frames != sorted(frames):
        fail("trace frames go backwards")


def case_no_tap_stays_on_title():
    ev = traced_run("--frames", "400")
    road = [e["to"] for e in ev if e["event"] == "state" and e["machine"] == "GameMain"]
    if road[-1] != "Title":
        fail(f"without a tap the flow should wait on the title, went {road}")


def case_same_seed_same_trace():
    a = traced_run("--frames", "200", "--seed", "9")
    b = traced_run("--frames", "200", "--seed", "9")
    if a != b:
        fail("two runs with the same seed differ")


def case_failed_social_service():
    ev = traced_run("--frames", "30", "--fail-service", "social")
    logs = [e["text"] for e in ev if e["event"] == "log"]
    if "Failed to Initialize the Facebook SDK" not in logs:
        fail(f"no failure line in {logs}")
    if any(e["event"] == "analytics" and e["call"] == "activateApp" for e in ev):
        fail("the app was activated after a failed start")


def case_forced_results():
    for result, state in (("clear", "Success"), ("failed", "Failed")):
        ev = traced_run("--frames", "200", "--force-result", result)
        road = [e["to"] for e in ev if e["event"] == "state" and e["machine"] == "GameMain"]
        if road[-3:] != ["Game", state, "Bonus"]:
            fail(f"--force-result {result}: went {road}")
    # A forced clear with the services up reports the stage and the character's level.
    ev = traced_run("--frames", "200", "--force-result", "clear")
    sent = [e for e in ev if e["event"] == "analytics" and e["call"] in ("logAppEvent", "sendEvent")]
    if [e.get("params") for e in sent] != [{"fb_level": "1"}, {"af_level": "1", "af_score": "1"}]:
        fail(f"level-clear reports {sent}")


def case_bad_replay():
    r = run("--headless", "--frames", "10", "--replay", os.path.join(FIXTURES, "bad_replay.jsonl"))
    if r.returncode == 0:
        fail("a malformed replay was accepted")
    if "line 3" not in r.stderr or "sideways" not in r.stderr:
        fail(f"the message does not name the line: {r.stderr!r}")
    if r.stdout:
        fail("frames ran before the replay was checked")


def case_bad_data():
    r = run("--headless", "--frames", "10", "--data", os.path.join(FIXTURES, "bad_tuning", "tuning.json"))
    if r.returncode == 0:
        fail("a bad data file was accepted")
    for part in ("tuning.json", "/gameParam/palette/Blue", "expected a colour"):
        if part not in r.stderr:
            fail(f"the message lacks {part!r}: {r.stderr!r}")
    r = run("--headless", "--data", os.path.join(FIXTURES, "tap_at_120.jsonl"))
    if r.returncode == 0 or "not one of the game's data files" not in r.stderr:
        fail(f"an unknown data file was accepted: {r.stderr!r}")


def case_command_line():
    r = run("--help")
    if r.returncode != 0 or "--replay FILE" not in r.stdout:
        fail("--help")
    with open("/dev/full", "w") as full:
        r = subprocess.run([GAME, "--help"], stdout=full, stderr=subprocess.PIPE, text=True,
                           timeout=60)
    if r.returncode != 1 or "game: writing the help failed: No space left on device" not in r.stderr:
        fail(f"--help > /dev/full: exit {r.returncode}, {r.stderr!r}")
    for args, text in ((["--frames", "ten"], "--frames"), (["--bogus"], "unknown option"),
                       (["--scene", "Nowhere", "--headless"], "no scene"),
                       (["--fail-service", "mail"], "--fail-service"),
                       (["--force-result", "win"], "--force-result"),
                       (["--at-frame", "3"], "--screenshot")):
        r = run(*args)
        if r.returncode != 2 or text not in r.stderr:
            fail(f"{args}: exit {r.returncode}, {r.stderr!r}")
    # An empty file name is no file name, a value given twice is not silently the last, and a
    # number is digits alone (a player on a scene without play would play nothing for ten minutes).
    empty = [([option, ""], [f"{option} needs a file name, not an empty one"])
             for option in ("--trace", "--replay", "--data", "--report", "--record",
                            "--sdk-journal", "--screenshot")]
    for args, parts in empty + [
            (["--scene", ""], ["--scene needs a scene name"]),
            (["--seed", "1", "--seed", "2"], ["--seed is given twice"]),
            (["--frames", "10", "--frames", "20"], ["--frames is given twice"]),
            (["--trace", "a.jsonl", "--trace", "b.jsonl"], ["--trace is given twice"]),
            (["--autoplay", "--attempts", " 3"], ["--attempts", "' 3'"]),
            (["--autoplay", "--attempts", "3 "], ["--attempts", "'3 '"]),
            (["--seed", " 7"], ["--seed", "' 7'"]),
            (["--frames", "1e3"], ["--frames", "'1e3'"]),
            (["--autoplay", "--scene", "Showcase"], ["--autoplay", "'Showcase'", "no play"]),
            (["--random-input", "--scene", "ShowcaseModels"], ["--random-input", "'ShowcaseModels'"]),
            (["--autoplay", "--attempts", "2", "--scene", "ShowcaseFields"], ["'ShowcaseFields'"])]:
        refused(run("--headless", *args), f"{args}", *parts)
    # What may repeat does, and a flag given twice means what it says once.
    r = run("--headless", "--frames", "5", "--fail-service", "social", "--fail-service", "analytics",
            "--summary", "--summary")
    if r.returncode != 0:
        fail(f"repeated --fail-service: exit {r.returncode}, {r.stderr!r}")


def tuning_with(old, new):
    with open(TUNING) as f:
        text = f.read()
    if old not in text:
        fail(f"the built-in tuning file has no {old!r}")
    return text.replace(old, new, 1)


def case_hostile_data():
    fade = '"fade": {\n    "fadeTime": 1.0,\n    "startFadeIn": true,\n    "color": [1.0, 1.0, 1.0]\n  }'
    deep = "[" * 70000 + "]" * 70000
    table = [
        # (what is replaced, by what, what the message names)
        ('"stageMax": 5', '"stageMax": 1e400', ["line 4", "/gameParam/stageMax", "1e400"]),
        ('"isStageRandom": false', '"isStageRandom": ' + deep, ["line 5", "nested deeper"]),
        ('{"level": 1,', '{"level": 18446744073709551615,',
         ["/player/colorData/0/level", "18446744073709551615"]),
        ('"startStage": 1', '"startStag": 1', ['unknown member "startStag"', '"startStage"']),
        ('"stageMax": 5,', '"stageMax": 5, "stageMax": 6,', ["line 4", '"stageMax" is given twice']),
        ('"startStage": 1', '"startStage": 6', ["/gameParam/startStage", "stageMax (5)"]),
        ('"title": {', '"title": null, "titl": {', ["/title", "expected an object", "null"]),
        ('"levelMax": 70', '"levelMx": 70', ['"levelMax"', '"levelMx" is given']),
    ] + [(fade, '"fade": ' + v, ["/fade", "expected an object"]) for v in ('"white"', "1", "null", "[]")]
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "tuning.json")
        for old, new, parts in table:
            with open(path, "w") as f:
                f.write(tuning_with(old, new))
            r = run("--headless", "--frames", "10", "--data", path)
            refused(r, f"{new[:40]!r}", path, *parts)


def case_hostile_files():
    with tempfile.TemporaryDirectory() as d:
        # Not regular files: a directory and a named pipe with no writer, each under the name of
        # a data file. Neither is read as an empty file, nor waited on.
        folder = os.path.join(d, "folder", "tuning.json")
        os.makedirs(folder)
        pipe = os.path.join(d, "tuning.json")
        os.mkfifo(pipe)
        for path, kind in ((folder, "a directory"), (pipe, "a named pipe")):
            for option in ("--data", "--replay"):
                try:
                    r = run("--headless", "--frames", "10", option, path, timeout=20)
                except subprocess.TimeoutExpired:
                    fail(f"{option} {kind}: the game waited on it")
                refused(r, f"{option} {kind}", path, kind)
        # Two replacements of one data file: neither is dropped unseen.
        other = os.path.join(d, "other")
        os.makedirs(other)
        with open(os.path.join(other, "tuning.json"), "w") as f:
            f.write(tuning_with("{", "{"))
        first = os.path.join(other, "tuning.json")
        second = os.path.join(d, "folder2", "tuning.json")
        os.makedirs(os.path.dirname(second))
        with open(second, "w") as f:
            f.write(tuning_with("{", "{"))
        refused(run("--headless", "--data", first, "--data", second), "two tuning files", first,
                second)
        # Replay lines: positions a float cannot hold, a number no double holds, stray members.
        replay = os.path.join(d, "r.jsonl")
        for line, parts in (('{"frame": 5, "pointer": "down", "x": 1e300, "y": 9}', ["/x", "finite"]),
                            ('{"frame": 5, "pointer": "down", "x": 1e400, "y": 9}', ["/x", "1e400"]),
                            ('{"frame": 5, "pointer": "down", "x": 1, "y": 9, "frme": 6}',
                             ['unknown member "frme"', '"frame"']),
                            ('{"frame": 18446744073709551615, "pointer": "up", "x": 1, "y": 9}',
                             ["/frame"])):
            with open(replay, "w") as f:
                f.write('{"frame": 1, "pointer": "down", "x": 1, "y": 9}\n' + line + "\n")
            refused(run("--headless", "--frames", "10", "--replay", replay), line, replay, "line 2",
                    *parts)


def case_outputs_checked_first():
    with tempfile.TemporaryDirectory() as d:
        trace = os.path.join(d, "t.jsonl")
        with open(trace, "w") as f:
            f.write("earlier run\n")
        missing = os.path.join(d, "no-such-folder", "out")
        for args, parts in (
                (["--headless", "--scene", "Nope"], ["no scene"]),
                (["--headless", "--data", os.path.join(FIXTURES, "bad_tuning", "tuning.json")],
                 ["bad_tuning"]),
                (["--headless", "--sdk-journal", missing], [missing, "does not exist"]),
                (["--headless", "--sdk-journal", d], [d, "directory"]),
                (["--screenshot", missing + ".png"], [missing + ".png"]),
                (["--screenshot", os.path.join(d, "s.png"), "--at-frame", "50", "--frames", "40"],
                 ["--at-frame 50", "--frames 40"]),
                (["--screenshot", os.path.join(d, "s.png"), "--headless"], ["--headless"])):
            r = run("--trace", trace, *args)
            refused(r, f"{args}", *parts)
            with open(trace) as f:
                if f.read() != "earlier run\n":
                    fail(f"{args}: the trace file was emptied before the run was refused")
        refused(run("--headless", "--trace", d), "a folder as the trace", d, "directory")


def listing(d):
    """Every file under `d` with its bytes and mode (links as their targets)."""
    out = {}
    for root, _, files in os.walk(d):
        for name in files:
            p = os.path.join(root, name)
            if os.path.islink(p):
                out[p] = ("link", os.readlink(p))
            else:
                with open(p, "rb") as f:
                    out[p] = (f.read(), os.stat(p).st_mode)
    return out


def case_outputs_clash():
    """No output writes where an input is read or another output writes, however the two paths
    are spelled: refused before anything is created, emptied or changed."""
    with tempfile.TemporaryDirectory() as d:
        os.makedirs(os.path.join(d, "my"))
        os.makedirs(os.path.join(d, "sub"))
        with open(os.path.join(d, "my", "course.json"), "w") as f, open(COURSE) as c:
            f.write(c.read())
        with open(os.path.join(d, "sub", "tuning.json"), "w") as f, open(TUNING) as t:
            f.write(t.read())
        r = run("--headless", "--autoplay", "--seed", "2", "--record", "bug.jsonl", cwd=d)
        if r.returncode != 0:
            fail(f"making a recording: exit {r.returncode}, {r.stderr!r}")
        os.symlink("bug.jsonl", os.path.join(d, "link.jsonl"))
        os.link(os.path.join(d, "bug.jsonl"), os.path.join(d, "hard.jsonl"))
        os.symlink("sub", os.path.join(d, "lsub"))
        os.symlink("new.jsonl", os.path.join(d, "dangling.jsonl"))
        with open(os.path.join(d, "X"), "w") as f:
            f.write("an earlier trace\n")
        before = listing(d)
        for args, parts in (
                (["--autoplay", "--data", "my/course.json", "--trace", "my/course.json"],
                 ["--trace would overwrite the course file given to --data: my/course.json"]),
                (["--replay", "bug.jsonl", "--record", "bug.jsonl"],
                 ["--record would overwrite the replay given to --replay: bug.jsonl"]),
                (["--replay", "bug.jsonl", "--trace", "link.jsonl"],
                 ["--trace would overwrite the replay given to --replay: link.jsonl", "bug.jsonl"]),
                (["--replay", "hard.jsonl", "--sdk-journal", "bug.jsonl"],
                 ["--sdk-journal would overwrite the replay given to --replay: bug.jsonl",
                  "hard.jsonl"]),
                (["--data", "lsub/tuning.json", "--screenshot", "sub/tuning.json"],
                 ["--screenshot would overwrite the tuning file given to --data"]),
                (["--autoplay", "--attempts", "2", "--report", "out", "--trace", "out"],
                 ["--trace and --report would write the same file: out"]),
                (["--record", "X", "--trace", "X"], ["--trace and --record", ": X"]),
                (["--trace", "X", "--sdk-journal", "X"], ["--trace and --sdk-journal", ": X"]),
                (["--trace", "./n.jsonl", "--record", "n.jsonl"], ["--trace and --record", "n.jsonl"]),
                (["--trace", "sub/../n.jsonl", "--sdk-journal", "n.jsonl"],
                 ["--trace and --sdk-journal", "sub/../n.jsonl"]),
                (["--trace", "lsub/n.jsonl", "--record", "sub/n.jsonl"],
                 ["--trace and --record", "lsub/n.jsonl", "sub/n.jsonl"]),
                (["--trace", "dangling.jsonl", "--record", "new.jsonl"],
                 ["--trace and --record", "dangling.jsonl", "new.jsonl"]),
                (["--trace", os.path.join(d, "X"), "--record", "X"], ["--trace and --record"])):
            args = ["--headless", "--frames", "30"] + args if "--autoplay" not in args else ["--headless"] + args
            if "--screenshot" in args:
                args.remove("--headless")
            r = run(*args, cwd=d)
            refused(r, f"{args}", *parts)
            if listing(d) != before:
                fail(f"{args}: a file was made or changed before the run was refused")
        # /dev/stdout sent to a file is that file: two outputs may not share it.
        with open(os.path.join(d, "stdout.txt"), "w") as out:
            r = subprocess.run([GAME, "--headless", "--frames", "30", "--trace", "/dev/stdout",
                                "--record", "/dev/stdout"], stdout=out, stderr=subprocess.PIPE,
                               text=True, timeout=60)
        if r.returncode != 2 or "--trace and --record would write the same file" not in r.stderr:
            fail(f"two outputs on a file behind /dev/stdout: exit {r.returncode}, {r.stderr!r}")
    # Pipes and devices take any number of outputs.
    r = run("--headless", "--frames", "30", "--trace", "/dev/stdout", "--record", "/dev/stdout",
            "--sdk-journal", "/dev/null")
    lines = r.stdout.splitlines()
    if r.returncode != 0 or '{"seed": 1}' not in lines or '"event":"end"' not in lines[-1]:
        fail(f"outputs on a pipe: exit {r.returncode}, {r.stderr!r}, {lines[-3:]}")


def case_whole_files():
    """The report, the recording and the journal replace their files only when complete: a full
    disk or a run killed part way leaves what was there, and modes and links are kept."""
    with tempfile.TemporaryDirectory() as d:
        report, rec, journal = (os.path.join(d, n) for n in ("r.json", "rec.jsonl", "j.jsonl"))
        old = {report: "an earlier report\n", rec: "an earlier recording\n",
               journal: '{"service":"earlier","call":"run"}\n'}
        for p, text in old.items():
            with open(p, "w") as f:
                f.write(text)
            os.chmod(p, 0o640)
        # A full disk (a file-size limit under what each file needs): all stay as they were.
        for args, what, p in ((["--autoplay", "--attempts", "1", "--report", report], "the report", report),
                              (["--autoplay", "--record", rec], "the recording", rec),
                              (["--frames", "300", "--sdk-journal", journal], "the service journal", journal)):
            r = run("--headless", *args, preexec_fn=limited_file_size(len(old[p]) + 40))
            want = f"game: writing {what} to {p} failed: File too large"
            if r.returncode != 1 or want not in r.stderr.splitlines():
                fail(f"{what} on a full disk: exit {r.returncode}, no {want!r} in {r.stderr!r}")
            with open(p) as f:
                if f.read() != old[p]:
                    fail(f"{what} on a full disk: the earlier file was changed")
        if sorted(os.listdir(d)) != ["j.jsonl", "r.json", "rec.jsonl"]:
            fail(f"files left behind: {sorted(os.listdir(d))}")
        # Killed part way through a long recording: the earlier one is whole.
        p = subprocess.Popen([GAME, "--headless", "--autoplay", "--attempts", "1000", "--record", rec],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        p.kill()
        p.wait()
        with open(rec) as f:
            if f.read() != old[rec]:
                fail("a killed run changed the earlier recording")
        try:  # where the file system has files without a name, a killed run leaves nothing
            os.close(os.open(d, os.O_TMPFILE | os.O_WRONLY))
            if len(os.listdir(d)) != 3:
                fail(f"a killed run left files behind: {sorted(os.listdir(d))}")
        except OSError:
            pass
        # Complete: the journal is what it held plus the run's calls, each file keeps its mode,
        # a link stays a link to the file it named, and a new file takes the umask's mode.
        os.symlink("r.json", os.path.join(d, "report-link"))
        new = os.path.join(d, "new.jsonl")
        r = run("--headless", "--autoplay", "--attempts", "1", "--report", os.path.join(d, "report-link"),
                "--sdk-journal", journal, "--record", new, preexec_fn=lambda: os.umask(0o077))
        if r.returncode != 0:
            fail(f"whole files: exit {r.returncode}, {r.stderr!r}")
        with open(journal) as f:
            lines = f.read().splitlines()
        if lines[0] != old[journal].strip() or len(lines) < 5 or '"call":"activateApp"' not in "".join(lines):
            fail(f"the journal was not appended to: {lines[:3]}")
        if not os.path.islink(os.path.join(d, "report-link")) or json.load(open(report))["attempts"] != 1:
            fail("the report did not replace the file its link names")
        modes = {n: os.stat(os.path.join(d, n)).st_mode & 0o777 for n in ("r.json", "j.jsonl", "new.jsonl")}
        if modes != {"r.json": 0o640, "j.jsonl": 0o640, "new.jsonl": 0o600}:
            fail(f"modes {modes}")
        with open(new) as f:
            if f.readline() != '{"seed": 1}\n':
                fail("the new recording does not begin with its seed")


# What the dynamic loader says when it cannot load the program at all (before the game runs):
# which one comes first as the address space shrinks depends on the program's size.
LOADER_FAILURES = ("error while loading shared libraries", "cannot allocate TLS data structures")


def case_out_of_memory():
    """An allocation that fails anywhere ends the run with exit 1 and a message, never an abort;
    one that fails during play still ends the trace with its last line. Limits of address space
    are tried from the smallest the game plays under down to where it cannot load at all."""
    def attempt(kb, d):
        trace = os.path.join(d, "t.jsonl")
        if os.path.exists(trace):
            os.remove(trace)

        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (kb * 1024, kb * 1024))
        r = run("--headless", "--frames", "5", "--trace", trace, "--summary", preexec_fn=limit)
        return r, (read_trace(trace) if os.path.exists(trace) else None)

    with tempfile.TemporaryDirectory() as d:
        low, high = 1024, 1 << 21  # KiB: low fails to load, high plays
        if attempt(high, d)[0].returncode != 0:
            fail("the game does not play under 2 GiB of address space")
        while high - low > 64:
            mid = (low + high) // 2
            if attempt(mid, d)[0].returncode == 0:
                high = mid
            else:
                low = mid
        during_play = 0
        for kb in range(high - 64, high - 8192, -64):
            r, ev = attempt(kb, d)
            if r.returncode == 127 and any(m in r.stderr for m in LOADER_FAILURES):
                break  # not even the program could be loaded
            if r.returncode == -signal.SIGSEGV and ev is None and not r.stdout and not r.stderr:
                # The system's loader itself crashes in a narrow band of limits just above those
                # where it says it cannot load (an allocation of its thread storage it does not
                # check), before anything of the game runs: taken as the bottom only where the
                # loader's own refusal follows within a few steps below.
                below = [attempt(k, d)[0] for k in range(kb - 64, kb - 1024, -64)]
                if any(b.returncode == 127 and any(m in b.stderr for m in LOADER_FAILURES) for b in below):
                    break
            if r.returncode != 1 or not any(l.startswith("game: out of memory") for l in r.stderr.splitlines()):
                fail(f"{kb} KiB: exit {r.returncode}, {r.stderr[-600:]!r}")
            if ev and ev[-1].get("event") == "end":
                if ev[-1]["reason"] not in ("error", "frames"):
                    fail(f"{kb} KiB: the trace ends with {ev[-1]}")
                if ev[-1]["reason"] == "error":
                    during_play += 1
                    if "Ran " not in r.stdout:
                        fail(f"{kb} KiB: the run ran out of memory and printed no summary: {r.stdout!r}")
        if not during_play:
            fail(f"no limit below {high} KiB ran out of memory during play")


def limited_file_size(size):
    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead
    return limit


def case_full_disk():
    for option, what in (("--trace", "the trace"), ("--sdk-journal", "the service journal")):
        r = run("--headless", "--frames", "60", "--summary", option, "/dev/full")
        if r.returncode != 1:
            fail(f"{option} /dev/full: exit {r.returncode}")
        want = f"game: writing {what} to /dev/full failed: No space left on device"
        if want not in r.stderr.splitlines():
            fail(f"{option} /dev/full: no {want!r} in {r.stderr!r}")
        if "Ran 60 frames" not in r.stdout:
            fail(f"{option} /dev/full: the summary is missing: {r.stdout!r}")
    # A disk that fills up part way through a line: the files end with their last whole line.
    with tempfile.TemporaryDirectory() as d:
        trace, journal = os.path.join(d, "t.jsonl"), os.path.join(d, "j.jsonl")
        before = '{"service":"earlier","call":"run"}\n' * 12
        with open(journal, "w") as f:
            f.write(before)
        r = run("--headless", "--frames", "300", "--trace", trace, "--sdk-journal", journal,
                preexec_fn=limited_file_size(500))
        if r.returncode != 1 or "game: writing the trace to " + trace + " failed" not in r.stderr:
            fail(f"a trace cut short: exit {r.returncode}, {r.stderr!r}")
        if "writing the service journal" not in r.stderr:
            fail(f"a journal cut short went unsaid: {r.stderr!r}")
        with open(trace, "rb") as f:
            data = f.read()
        if not data or not data.endswith(b"\n") or len(data) > 500:
            fail(f"the trace does not end with a whole line: {data[-80:]!r}")
        read_trace(trace)
        with open(journal) as f:
            if f.read() != before:
                fail("the journal lost what it had, or kept half a line")


def case_screenshot_full_disk():
    r = run("--screenshot", "/dev/full", "--at-frame", "3")
    want = "game: writing the screenshot to /dev/full failed: No space left on device"
    if r.returncode != 1 or want not in r.stderr.splitlines():
        fail(f"exit {r.returncode}, no {want!r} in {r.stderr!r}")
    if "saved" in r.stderr:
        fail(f"a failed screenshot is said to be saved: {r.stderr!r}")
    # A picture that does not fit leaves the earlier one as it was; one that fits replaces it.
    with tempfile.TemporaryDirectory() as d:
        shot = os.path.join(d, "s.png")
        with open(shot, "wb") as f:
            f.write(b"an earlier picture")
        r = run("--screenshot", shot, "--at-frame", "3", preexec_fn=limited_file_size(4096))
        if r.returncode != 1 or f"game: writing the screenshot to {shot} failed: File too large" not in r.stderr:
            fail(f"a screenshot on a full disk: exit {r.returncode}, {r.stderr!r}")
        with open(shot, "rb") as f:
            if f.read() != b"an earlier picture":
                fail("a failed screenshot changed the earlier picture")
        r = run("--screenshot", shot, "--at-frame", "3")
        with open(shot, "rb") as f:
            if r.returncode != 0 or f.read(8) != b"\x89PNG\r\n\x1a\n":
                fail(f"the screenshot was not written: exit {r.returncode}, {r.stderr!r}")
        if os.listdir(d) != ["s.png"]:
            fail(f"files left behind: {os.listdir(d)}")


def blocked_on_the_pipe(p):
    """Waits until the process `p` uses no more processor time: blocked on a full pipe."""
    def cpu():
        with open(f"/proc/{p.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    deadline, last = time.time() + 60, -1
    while time.time() < deadline:
        now = cpu()
        if now == last:
            return
        last = now
        time.sleep(0.3)
    p.kill()
    fail("the run never came to a stop on its full pipe")


def stopped(pid):
    with open(f"/proc/{pid}/stat") as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def interrupted_run(d, sig, *extra, held=None):
    """Runs the bot headless with a trace, the summary and the journal in `d` until it has taken
    a dumbbell, then sends `sig`; (the finished process, its stdout, its stderr). With `held`, the
    process is stopped first and held["before"] gets the trace's size at that moment."""
    trace, journal = os.path.join(d, "t.jsonl"), os.path.join(d, "j.jsonl")
    for f in (trace, journal):
        if os.path.exists(f):
            os.remove(f)
    p = subprocess.Popen([GAME, "--headless", "--autoplay", "--frames", "100000000", "--trace",
                          trace, "--summary", "--sdk-journal", journal, *extra],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    deadline = time.time() + 60
    # The buffered trace reaches the file while the game runs: frames are running and the
    # services have been called.
    while time.time() < deadline:
        if os.path.exists(trace) and '"event":"pickup"' in open(trace).read():
            break
        time.sleep(0.02)
    else:
        p.kill()
        fail(f"signal {sig}: the run never took a dumbbell")
    if held is not None:
        p.send_signal(signal.SIGSTOP)
        while not stopped(p.pid):
            time.sleep(0.001)
        held["before"] = os.path.getsize(trace)
    p.send_signal(sig)
    if held is not None:
        p.send_signal(signal.SIGCONT)
    try:
        out, err = p.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        p.kill()
        fail(f"signal {sig}: the run did not end")
    return p, out, err


def trace_lines(path):
    with open(path, "rb") as f:
        data = f.read()
    if data and not data.endswith(b"\n"):
        fail(f"{path} ends with half a line: {data[-80:]!r}")
    return data.decode().splitlines()


def same_run_up_to(d, lines, what):
    """`lines` (without an end line) are the first lines of the uninterrupted run's trace: the
    same run to one frame past the last of them writes exactly these lines first."""
    last = json.loads(lines[-1])["frame"]
    ref = os.path.join(d, "ref.jsonl")
    r = run("--headless", "--autoplay", "--frames", str(last + 1), "--trace", ref)
    if r.returncode != 0:
        fail(f"{what}: the reference run: exit {r.returncode}, {r.stderr!r}")
    want = trace_lines(ref)[:-1]
    if lines != want[:len(lines)] or len(lines) < len(
            [line for line in want if json.loads(line)["frame"] < last]):
        fail(f"{what}: {len(lines)} lines up to frame {last}, where the same run has "
             f"{len(want)}; first difference at line "
             f"{next((i for i, (a, b) in enumerate(zip(lines, want)) if a != b), len(lines))}")


def case_signals():
    with tempfile.TemporaryDirectory() as d:
        ev = traced_run("--frames", "30")
        if ev[-1]["event"] != "end" or ev[-1]["reason"] != "frames":
            fail(f"a whole trace ends with {ev[-1]}")
        for sig, status, name in ((signal.SIGINT, 130, "SIGINT"), (signal.SIGTERM, 143, "SIGTERM"),
                                  (signal.SIGHUP, 129, "SIGHUP")):
            p, out, err = interrupted_run(d, sig)
            if p.returncode != status:
                fail(f"{name}: exit {p.returncode}, {err!r}")
            if "Ran " not in out or "The game flow ended in" not in out:
                fail(f"{name}: no summary: {out!r}")
            if f"game: {name} ended the run" not in err:
                fail(f"{name}: nothing said: {err!r}")
            with open(os.path.join(d, "j.jsonl")) as f:
                calls = [json.loads(line)["call"] for line in f]
            if "activateApp" not in calls:
                fail(f"{name}: the journal has {calls}")
            lines = trace_lines(os.path.join(d, "t.jsonl"))
            end = json.loads(lines[-1])
            if end["event"] != "end" or end["reason"] != "signal":
                fail(f"{name}: the trace ends with {end}")
            # Every line of every frame before the signal is there, as the run wrote it.
            same_run_up_to(d, lines[:-1], name)
    # Cut short during many attempts: the report of those that ended, the journal and the
    # trace's last line are all written.
    with tempfile.TemporaryDirectory() as d:
        report, trace, journal = (os.path.join(d, n) for n in ("r.json", "t.jsonl", "j.jsonl"))
        p = subprocess.Popen([GAME, "--headless", "--autoplay", "--attempts", "1000", "--report",
                              report, "--trace", trace, "--sdk-journal", journal],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 60
        while time.time() < deadline and (not os.path.exists(trace) or
                                           '"event":"attempt","index":2' not in open(trace).read()):
            time.sleep(0.05)
        p.send_signal(signal.SIGTERM)
        out, err = p.communicate(timeout=60)
        with open(report) as f:
            rep = json.load(f)
        if p.returncode != 143 or "(the run was cut short)" not in out or not 2 <= rep["attempts"] < 1000:
            fail(f"SIGTERM during attempts: exit {p.returncode}, {rep['attempts']} attempts, {out[:200]!r}")
        with open(journal) as f:
            calls = [json.loads(line)["call"] for line in f]
        if calls.count("sendEvent") < rep["attempts"]:
            fail(f"SIGTERM during attempts: the journal has {calls.count('sendEvent')} level reports")
        if read_trace(trace)[-1]["reason"] != "signal":
            fail("SIGTERM during attempts: the trace has no last line")
    # A run that cannot get to its next frame (blocked writing its trace to a pipe nothing
    # reads): the first signal cannot end it, a second of any kind ends the process at once.
    for first, second in ((signal.SIGINT, signal.SIGTERM), (signal.SIGTERM, signal.SIGHUP),
                          (signal.SIGHUP, signal.SIGINT), (signal.SIGINT, signal.SIGINT)):
        p = subprocess.Popen([GAME, "--headless", "--autoplay", "--attempts", "1000", "--trace",
                              "/dev/stdout"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        p.stdout.read(1 << 16)  # frames are running; then nothing more is read
        blocked_on_the_pipe(p)
        p.send_signal(first)
        time.sleep(0.5)
        if p.poll() is not None:
            fail(f"{first!r} ended a run blocked on its trace: exit {p.returncode}")
        p.send_signal(second)
        try:
            p.wait(timeout=20)
        except subprocess.TimeoutExpired:
            p.kill()
            fail(f"{second!r} after {first!r} did not end the process")
        p.stdout.close()
        if p.returncode != -second:
            fail(f"{second!r} after {first!r}: exit {p.returncode}")



def case_fatal_signals():
    """A process that dies of a fatal signal keeps every line its trace was given: the buffer
    is written out before the process ends as the signal says."""
    with tempfile.TemporaryDirectory() as d:
        for sig in (signal.SIGSEGV, signal.SIGABRT, signal.SIGBUS):
            # The bot's frames write lines nearly every frame, so the buffer almost always holds
            # some when the process is stopped; a few tries rule out the moment just after a
            # write.
            for attempt in range(3):
                held = {}
                p, out, err = interrupted_run(d, sig, held=held)
                # Killed by the signal; under the address sanitizer its report ends the process.
                if p.returncode == 0 or (p.returncode > 0 and "Sanitizer" not in err):
                    fail(f"{sig.name}: exit {p.returncode}, {err[-2000:]!r}")
                trace = os.path.join(d, "t.jsonl")
                lines = trace_lines(trace)
                if not lines or json.loads(lines[-1])["event"] == "end":
                    fail(f"{sig.name}: the trace of a crashed run ends with {lines[-1:]}")
                same_run_up_to(d, lines, sig.name)
                if os.path.getsize(trace) > held["before"]:
                    break  # the crash wrote out what the buffer held
            else:
                fail(f"{sig.name}: the crash added nothing to the trace the file did not have")


def case_headless_loads_no_devices():
    """What a headless run never draws or plays it never loads: no window system, no GL, no
    sound library and no desktop module."""
    env = dict(os.environ, LD_DEBUG="files")
    r = run("--headless", "--frames", "2", "--trace", os.devnull, env=env)
    if r.returncode != 0:
        fail(f"exit {r.returncode}: {r.stderr[-2000:]!r}")
    loaded = [line for line in r.stderr.splitlines() if "file=" in line]
    if not loaded:
        fail(f"the loader said nothing: {r.stderr[-500:]!r}")
    for lib in ("libGLESv2", "libEGL", "libglfw", "libopenal", "libX11", "game-desktop"):
        hits = [line for line in loaded if lib in line]
        if hits:
            fail(f"a headless run loaded {lib}: {hits[0]}")


def case_failed_services():
    for service, call, text in (("social", "initFailed", "Failed to Initialize the Facebook SDK"),
                                ("attribution", "startFailed", "The attribution service failed"),
                                ("analytics", "initializeFailed", "The analytics service failed")):
        with tempfile.TemporaryDirectory() as d:
            journal = os.path.join(d, "j.jsonl")
            ev = traced_run("--frames", "30", "--fail-service", service, "--sdk-journal", journal)
            traced = [e["call"] for e in ev if e["event"] == "analytics" and e["service"] == service]
            if call not in traced:
                fail(f"{service}: the trace has {traced}")
            logs = [e["text"] for e in ev if e["event"] == "log"]
            if not any(text in t for t in logs):
                fail(f"{service}: no {text!r} in the log {logs}")
            with open(journal) as f:
                if not any(json.loads(line) == {"service": service, "call": call} for line in f):
                    fail(f"{service}: the journal has no {call}")
        # The other services are untouched by one's failure.
        others = [e["call"] for e in ev if e["event"] == "analytics" and e["service"] != service]
        if any(c.endswith("Failed") for c in others):
            fail(f"--fail-service {service} failed others too: {others}")


def case_debug_button():
    # A tap at the top-left corner on the title: the "Debug Menu" button's, or the game's without it.
    with tempfile.TemporaryDirectory() as d:
        tap = os.path.join(d, "corner.jsonl")
        with open(tap, "w") as f:
            f.write('{"frame": 150, "pointer": "down", "x": 150, "y": 1850}\n'
                    '{"frame": 151, "pointer": "up", "x": 150, "y": 1850}\n')
        for extra, opened, playing in (((), True, False), (("--no-debug-button",), False, True)):
            ev = traced_run("--frames", "300", "--replay", tap, *extra)
            road = [e["to"] for e in ev if e["event"] == "state" and e["machine"] == "GameMain"]
            debug = [e["action"] for e in ev if e["event"] == "debug"]
            if (debug == ["open"]) != opened or ("Game" in road) != playing:
                fail(f"{extra}: the corner's tap opened {debug}, the game went {road}")
    refused(run("--headless", "--debug-menu", "--no-debug-button"), "the panel without its button",
            "--debug-menu", "--no-debug-button")


def case_unknown_scene():
    # One line that names what was asked for and lists the scenes there are, however odd the
    # name (a line break, a byte that is no text).
    for name, shown in (("Nowhere", '"Nowhere"'), ("two\nlines", '"two\\nlines"'),
                        ("\udcff", '"\ufffd"')):
        arg = name.encode("utf-8", "surrogateescape")
        r = subprocess.run([GAME, "--headless", "--scene", arg], capture_output=True, timeout=60)
        r = subprocess.CompletedProcess(r.args, r.returncode, r.stdout.decode(), r.stderr.decode())
        refused(r, f"--scene {name!r}", "--scene", f"there is no scene {shown}",
                "the scenes are Boot, MainScene, Showcase, ShowcaseFields, ShowcaseModels")
    # A scene that is there starts.
    ev = traced_run("--scene", "ShowcaseModels", "--frames", "5")
    if [e["name"] for e in ev if e["event"] == "scene"] != ["ShowcaseModels"]:
        fail(f"--scene ShowcaseModels loaded {[e for e in ev if e['event'] == 'scene']}")


def case_summary_attempts():
    def attempts(*args):
        r = run("--headless", "--summary", *args)
        if r.returncode != 0:
            fail(f"{args}: exit {r.returncode}, {r.stderr!r}")
        return [line for line in r.stdout.splitlines() if line.startswith(("Attempt ", "No attempt"))]

    # One attempt of the bot ends at the next attempt's title, which is no attempt of its own.
    lines = attempts("--autoplay", "--seed", "3")
    if len(lines) != 1 or not lines[0].startswith("Attempt 1: clear at level 70;"):
        fail(f"one attempt of the bot: {lines}")
    # Two in one run: two, not the third's title.
    lines = attempts("--autoplay", "--attempts", "2")
    if [line.split(":")[0] for line in lines] != ["Attempt 1", "Attempt 2"]:
        fail(f"two attempts of the bot: {lines}")
    # Play begun and left unfinished is an attempt; a run that stays on the title has none.
    lines = attempts("--frames", "400", "--replay", os.path.join(FIXTURES, "tap_at_120.jsonl"))
    if lines != ["Attempt 1: unfinished at level 1; fights: none; boss: not reached; walls broken: 0."]:
        fail(f"play begun and cut short: {lines}")
    lines = attempts("--frames", "100")
    if lines != ["No attempt began."]:
        fail(f"a run on the title: {lines}")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    fail(f"unknown case {CASE}; cases: {sorted(CASES)}")
CASES[CASE]()
print("ok", CASE)
