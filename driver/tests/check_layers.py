#!/usr/bin/env python3
"""Checks that the driver's includes point only downward:
api -> stack -> io -> objects -> connections -> network -> os.

A lower layer reaches a higher one only through a registered table of entry
points (network/StackLayers.h, network/UserUpcalls.h), never by an include.
Prints each upward include and exits with 1 when there is one.
"""

import os
import re
import sys

LAYERS = ["os", "network", "connections", "objects", "io", "stack", "api"]
# Folders searched for includes by bare file name, as the build sets them.
INCLUDE_DIRS = ["api"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in LAYERS else None


def resolve(driver, source, name):
    """The included file as a path relative to driver/, or None when outside."""
    for base in [os.path.dirname(source)] + INCLUDE_DIRS:
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(driver, candidate)):
            return candidate
    return None


def upward_includes(driver):
    found = []
    for layer in LAYERS:
        for folder, _, files in os.walk(os.path.join(driver, layer)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                source = os.path.relpath(os.path.join(folder, name), driver)
                with open(os.path.join(driver, source), encoding="utf-8") as handle:
                    text = handle.read()
                for included in INCLUDE.findall(text):
                    target = resolve(driver, source, included)
                    if target is None:
                        continue
                    to = layer_of(target)
                    if to is not None and LAYERS.index(to) > LAYERS.index(layer):
                        found.append("%s includes %s" % (source, target))
    return found


def main():
    driver = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = upward_includes(driver)
    for line in found:
        print("upward include: " + line)
    print("%d upward include(s) in %s" % (len(found), driver))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
