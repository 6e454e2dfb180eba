#!/usr/bin/env python3
"""Whole-game checks of the executable: runs `game` and reads its trace and messages.

Usage: check_run.py GAME FIXTURES CASE
"""
import json
import os
import subprocess
import sys
import tempfile

GAME, FIXTURES, CASE = sys.argv[1], sys.argv[2], sys.argv[3]


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def run(*args):
    return subprocess.run([GAME, *args], capture_output=True, text=True, timeout=120)


def read_trace(path):
    events = []
    with open(path) as f:
        for n, line in enumerate(f, 1):
            e = json.loads(line)
            for key in ("frame", "time", "event"):
                if key not in e:
                    fail(f"trace line {n} has no {key!r}: {line}")
            events.append(e)
    return events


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
    for args, text in ((["--frames", "ten"], "--frames"), (["--bogus"], "unknown option"),
                       (["--scene", "Nowhere", "--headless"], "no scene"),
                       (["--fail-service", "mail"], "--fail-service"),
                       (["--force-result", "win"], "--force-result"),
                       (["--at-frame", "3"], "--screenshot")):
        r = run(*args)
        if r.returncode != 2 or text not in r.stderr:
            fail(f"{args}: exit {r.returncode}, {r.stderr!r}")


CASES = {name[5:]: fn for name, fn in globals().items() if name.startswith("case_")}
if CASE not in CASES:
    fail(f"unknown case {CASE}; cases: {sorted(CASES)}")
CASES[CASE]()
print("ok", CASE)
