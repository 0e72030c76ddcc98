#!/usr/bin/env python3
"""Fails when two source files of a library call each other, directly or round a longer loop.

    call_loops.py NM OBJECT...

Each object's undefined symbols that another object of the list defines are its calls; a loop
in that graph is printed as `a.cpp -> b.cpp -> a.cpp` and the exit status is 1. Weak symbols
(inline functions, templates) belong to no one file and are left out.
"""
import os
import subprocess
import sys


def symbols(nm, obj, *flags):
    out = subprocess.run([nm, *flags, obj], check=True, capture_output=True, text=True).stdout
    return [line.split() for line in out.splitlines() if line.strip()]


def main():
    nm, objects = sys.argv[1], sys.argv[2:]
    name = {obj: os.path.basename(obj).removesuffix(".o") for obj in objects}
    owner = {}
    for obj in objects:
        for fields in symbols(nm, obj, "--defined-only", "-g"):
            if len(fields) == 3 and fields[1] in "TDBR":
                owner[fields[2]] = obj
    calls = {obj: set() for obj in objects}
    for obj in objects:
        for fields in symbols(nm, obj, "-u"):
            target = owner.get(fields[-1])
            if target is not None and target != obj:
                calls[obj].add(target)

    loops = []
    state = {}  # obj -> "open" while on the path, "done" after

    def visit(obj, path):
        state[obj] = "open"
        for target in sorted(calls[obj]):
            if state.get(target) == "open":
                start = path.index(target)
                loops.append(" -> ".join(name[o] for o in path[start:] + [target]))
            elif target not in state:
                visit(target, path + [target])
        state[obj] = "done"

    for obj in sorted(objects):
        if obj not in state:
            visit(obj, [obj])
    for loop in loops:
        print(f"call loop: {loop}")
    return 1 if loops else 0


if __name__ == "__main__":
    sys.exit(main())
