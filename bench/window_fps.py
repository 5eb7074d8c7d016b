#!/usr/bin/env python3
"""Frames per second of the game in a real window, interleaved with another program's.

Not a test: a measuring tool for a display of your own (Xvfb :N -screen 0 1280x720x24).
Each round runs the game (and each --also build) at a level with the bot playing, counts
the wall time of --frames frames once the controls are up (the game with --game-args, by
default its frame cap lifted, as a measurement of what the machine can draw wants; the --also
builds as they are), then runs the peer command, if
any, and reads its frames per second from its output with --peer-fps (a regular expression
whose first group is the figure). Prints every round and the medians with their spread.

  python3 bench/window_fps.py --display :57 --game build/default/shiftbot --rounds 5 \\
      --cores 4,5 --peer-command "..." --peer-fps "Average FPS: ([0-9.]+)"
"""
import argparse
import json
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

SCRIPT = """until active GameDialogs_QVD1.GameControls == true within 60
wait 2
{shot}print GlobalScripts::CurrLevelIndex
frames {frames}
print GlobalScripts::CurrLevelIndex
"""


def run_game(binary, extra, args, env, cores, frames, shot):
    with tempfile.TemporaryDirectory() as tmp:
        script = os.path.join(tmp, "fps.script")
        with open(script, "w") as f:
            f.write(SCRIPT.format(frames=frames, shot=f"screenshot {shot}\n" if shot else ""))
        cmd = ["taskset", "-c", cores, binary, "--level", str(args.level), "--autoplay",
               "--window-size", args.size, "--save-dir", os.path.join(tmp, "save"),
               "--script", script] + extra
        p = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                             text=True)
        marks = []
        for line in p.stdout:
            if line.startswith('{"GlobalScripts::CurrLevelIndex"'):
                marks.append(time.monotonic())
        p.wait()
        if p.returncode != 0 or len(marks) != 2:
            return None
        return frames / (marks[1] - marks[0])


def run_peer(command, pattern, env, cores):
    p = subprocess.run(["taskset", "-c", cores] + shlex.split(command), env=env,
                       capture_output=True, text=True, errors="replace")
    found = re.findall(pattern, p.stdout + p.stderr)
    return float(found[-1]) if found else None


def spread(values):
    v = [x for x in values if x is not None]
    if not v:
        return "no figure"
    return (f"median {statistics.median(v):.2f} fps, min {min(v):.2f}, max {max(v):.2f} "
            f"({len(v)} rounds)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--display", required=True)
    ap.add_argument("--game", required=True, help="the shiftbot executable")
    ap.add_argument("--also", action="append", default=[],
                    help="another build of the game to run in each round (NAME=PATH)")
    ap.add_argument("--level", type=int, default=0)
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--cores", default="4,5")
    ap.add_argument("--driver-threads", default="2", help="LP_NUM_THREADS for software GL")
    ap.add_argument("--game-args", default="--max-fps 0",
                    help="more arguments for --game (not for the --also builds)")
    ap.add_argument("--peer-command")
    ap.add_argument("--peer-fps", help="regular expression; group 1 is the peer's fps")
    ap.add_argument("--peer-home", help="HOME for the peer (its settings live there)")
    ap.add_argument("--screenshot", help="the game's first frame measured, saved here")
    args = ap.parse_args()

    env = dict(os.environ, DISPLAY=args.display, LP_NUM_THREADS=args.driver_threads,
               SDL_AUDIODRIVER="dummy")
    peer_env = dict(env, HOME=args.peer_home) if args.peer_home else env
    games = [("game", args.game, shlex.split(args.game_args))] + [
        tuple(a.split("=", 1)) + ([],) for a in args.also]
    figures = {name: [] for name, _, _ in games}
    figures["peer"] = []
    for r in range(args.rounds):
        row = {"round": r + 1}
        for name, binary, extra in games:
            shot = args.screenshot if r == 0 and name == "game" else None
            row[name] = run_game(binary, extra, args, env, args.cores, args.frames, shot)
            figures[name].append(row[name])
        if args.peer_command:
            row["peer"] = run_peer(args.peer_command, args.peer_fps, peer_env, args.cores)
            figures["peer"].append(row["peer"])
        print(json.dumps(row), flush=True)
    for name, values in figures.items():
        if values:
            print(f"{name}: {spread(values)}")
    if args.peer_command:
        ratios = [g / p for g, p in zip(figures["game"], figures["peer"]) if g and p]
        if ratios:
            print(f"game / peer, round by round: median {statistics.median(ratios):.2f}x, "
                  f"min {min(ratios):.2f}x, max {max(ratios):.2f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
