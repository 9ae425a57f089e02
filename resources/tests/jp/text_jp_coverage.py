#!/usr/bin/env python3
"""Checks that the Japanese dictionary covers the shipped descriptions.

The texts a Japanese build passes through its dictionary are listed from the
configuration, device library and network descriptions: the names of groups,
parameters, definitions and key lists, every help text, every unit and every
enumeration entry. Entries below a key starting with "SYS_" are the framework's
own resources (rule, page and icon names) when they stand in a "Resources"
section, and are never shown; they are left out. The list columns add "Name" and "Value".

usage: text_jp_coverage.py <text_jp.xml> <description.xml>...
       text_jp_coverage.py --list <description.xml>...
Exits 1, naming each text without a non-empty Japanese entry, when one lacks it.
"""
import sys
import xml.etree.ElementTree as ET

NAMED = {"Group", "Param", "Define", "ListKey"}
COLUMN_TITLES = ["Name", "Value"]


def walk(element, texts, in_resources=False):
    if in_resources and element.get("Key", "").startswith("SYS_"):
        return
    in_resources = in_resources or element.tag == "Resources"
    if element.tag in NAMED and element.get("Name"):
        texts.append(element.get("Name"))
    if element.get("Help"):
        texts.append(element.get("Help"))
    if element.tag == "Property" and element.get("Name") == "Unit" and element.get("Value"):
        texts.append(element.get("Value"))
    if element.tag == "Array" and element.get("Name") == "Comment":
        texts.extend(entry.get("Value") for entry in element if entry.get("Value"))
        return
    for child in element:
        walk(child, texts, in_resources)


def shown_texts(descriptions):
    texts = list(COLUMN_TITLES)
    for path in descriptions:
        walk(ET.parse(path).getroot(), texts)
    return list(dict.fromkeys(texts))


def dictionary(path):
    entries = {}
    for child in ET.parse(path).getroot():
        english, japanese = child.get("Text_en"), child.get("Text_jp")
        if english is not None and japanese is not None:
            entries.setdefault(english, japanese)
    return entries


def main(argv):
    if len(argv) >= 3 and argv[1] == "--list":
        for text in shown_texts(argv[2:]):
            print(text)
        return 0
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    entries = dictionary(argv[1])
    texts = shown_texts(argv[2:])
    missing = [text for text in texts if not entries.get(text, "").strip()]
    for text in missing:
        print("no Japanese text for: %r" % text)
    print("%d texts, %d without a Japanese text" % (len(texts), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
