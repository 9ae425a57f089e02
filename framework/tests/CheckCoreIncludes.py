#!/usr/bin/env python3
"""Fails when a file of the framework's core includes a Qt Widgets header or
a header of the widgets unit, so that the core builds and is tested without
a display. Prints each such include as <file>:<line>: <include>."""

import argparse
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc"}


def names_under(folder):
    return {path.name for path in pathlib.Path(folder).rglob("*") if path.is_file()}


def is_qt_widgets(include, qt_widgets_names):
    first = include.split("/", 1)[0]
    return first == "QtWidgets" or ("/" not in include and include in qt_widgets_names)


def faults_of(path, qt_widgets_names, widgets_names):
    faults = []
    text = path.read_text(encoding="utf-8", errors="replace")
    for number, line in enumerate(text.splitlines(), start=1):
        match = INCLUDE.match(line)
        if not match:
            continue
        opening, include = match.groups()
        closing = ">" if opening == "<" else '"'
        if is_qt_widgets(include, qt_widgets_names) or pathlib.PurePath(include).name in widgets_names:
            faults.append(f"{path}:{number}: {opening}{include}{closing}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--core", nargs="+", required=True, help="folders of the core units")
    parser.add_argument("--widgets", required=True, help="folder of the widgets unit")
    parser.add_argument("--qt-widgets", required=True, help="folder of the Qt Widgets headers")
    args = parser.parse_args()

    if not pathlib.Path(args.qt_widgets).is_dir():
        print(f"no Qt Widgets header folder at '{args.qt_widgets}'", file=sys.stderr)
        return 2
    qt_widgets_names = names_under(args.qt_widgets)
    widgets_names = {name for name in names_under(args.widgets) if pathlib.PurePath(name).suffix in SOURCES}

    faults = []
    checked = 0
    for folder in args.core:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.is_file() and path.suffix in SOURCES:
                checked += 1
                faults += faults_of(path, qt_widgets_names, widgets_names)
    if checked == 0:
        print("no core file found", file=sys.stderr)
        return 2
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) of Qt Widgets or of the widgets unit in the core")
        return 1
    print(f"{checked} core files, none includes Qt Widgets or the widgets unit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
