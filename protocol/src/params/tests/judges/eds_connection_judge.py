#!/usr/bin/env python3
"""Judges the connection entries of EDS files against the scanner's limits.

Reads the device library description (its CONN_LIMIT groups) and the
records the test wrote: "P" lines name a file's parameters (key, class, EDS
data type), "C" lines a connection entry's tokens and what the model did
(loaded, accepted, I/O type). From the public bit layout of the two CIP
words and the limit rules it decides on its own whether each entry loads
and is offered. Prints every disagreement; exit status 1 when there is one.
"""

import sys
import xml.etree.ElementTree as ElementTree

from eds_param_judge import eds_number

NUMERIC_BIT_STRINGS = {1, 24, 25, 0xD1, 0xD2, 0xD3}


def read_limits(path):
    root = ElementTree.parse(path).getroot()
    groups = {}
    for group in root.iter("Group"):
        if group.get("Key") != "CONN_LIMIT":
            continue
        for limits in group.findall("Group"):
            entries = {}
            for entry in limits:
                if entry.tag in ("Param", "Define"):
                    entries[entry.get("Key")] = entry.get("Value") or ""
            groups[limits.get("Key")] = entries
    return groups["TRIGGER_AND_TRANSPORT"], groups["CONNECTION_PARAMETERS"]


def kind_of(text):
    upper = text.strip().upper()
    if not upper:
        return 0
    for mark, kind in (("PARAM", 2), ("ASSEM", 3), ("VARIANT", 5), (" ", 4), ("EXTERNALID", 6),
                       ("SLOTMASK", 7), ("RACKSIZE", 8)):
        if mark in upper:
            return kind
    return 1


def bit_allowed(limits, bit):
    value = limits.get(str(bit))
    return value is None or int(value) % 2 == 1


def any_allowed(word, first, last, limits):
    return any(word >> bit & 1 and bit_allowed(limits, bit) for bit in range(first, last + 1))


def field_allowed(word, first, last, limits):
    value = word >> first & ((1 << (last - first + 1)) - 1)
    return str(value) in limits.get(f"{first} - {last}", "")


def words_accepted(trigger, parameters, trigger_limits, parameter_limits):
    if not any_allowed(trigger, 0, 15, trigger_limits) or not trigger >> 1 & 1:
        return False
    if not any_allowed(trigger, 16, 23, trigger_limits) or not (trigger >> 16 & 1 or trigger >> 17 & 1):
        return False
    if not any_allowed(trigger, 24, 27, trigger_limits):
        return False
    if str(trigger >> 31) not in trigger_limits.get("31", ""):
        return False
    if not parameters & 0x3 or not parameters & 0xC:
        return False
    for first, last in ((4, 5), (6, 7), (8, 10), (12, 14)):
        if not field_allowed(parameters, first, last, parameter_limits):
            return False
    return all(any_allowed(parameters, first, first + 3, parameter_limits) for first in (16, 20, 24, 28))


def is_bit_string(params, key):
    if "Proxy" in key and "579_" not in key:
        key = key.replace("Proxy", "Proxied")
    found = params.get(key.upper())
    return bool(found) and found[0] == "CUserParamNumericEIP" and found[1] in NUMERIC_BIT_STRINGS


def path_names(path):
    names = []
    for token in (" [Param", " Param", " ProxyParam", " 579_Param", " 243_Param"):
        start = path.find(token)
        while start >= 0:
            word = path[start + 1:].split(" ")[0]
            if token == " ProxyParam":
                word = word.replace("Proxy", "Proxied")
            names.append(word.replace("[", "").replace("]", ""))
            start = path.find(token, start + 1)
    return names


def judge(key, tokens, params, limits):
    """(loaded, accepted, I/O type or None)."""
    proxy = "PROXY" in key.upper() or "PROXIED" in key.upper()
    trigger_text, parameters_text = tokens[3].strip(), tokens[4].strip()
    for text in (trigger_text, parameters_text):
        if not proxy and (not text or eds_number(text)[1]):
            return (0, None, None)
    adapter = "579_ADAPTER" in key.upper() or "243_ADAPTER" in key.upper()
    trigger, trigger_error = eds_number(trigger_text)
    io_type = 64 if adapter else (trigger >> 24 & 0xF if kind_of(trigger_text) == 1 else 0)
    if kind_of(trigger_text) != 1 or kind_of(parameters_text) != 1 or trigger_error:
        return (1, 0, io_type)
    parameters, parameters_error = eds_number(parameters_text)
    if parameters_error or not words_accepted(trigger, parameters, *limits):
        return (1, 0, io_type)
    for index in (5, 8, 9, 6, 13, 11):
        text = tokens[index] if index < len(tokens) else ""
        if kind_of(text) == 2 and is_bit_string(params, text.strip()):
            return (1, 0, io_type)
    path = tokens[17].strip() if len(tokens) >= 18 else ""
    if any(is_bit_string(params, name) for name in path_names(path)):
        return (1, 0, io_type)
    return (1, 1, io_type)


def main():
    limits = read_limits(sys.argv[1])
    params = {}
    failures = 0
    judged = 0
    accepted = 0
    with open(sys.argv[2], encoding="utf-8") as dump:
        for line in dump:
            parts = line.rstrip("\n").split("\x1e")
            if parts[0] == "P":
                name, key, cls, code = parts[1:5]
                params.setdefault(name, {})[key.upper()] = (cls, int(code))
                continue
            if parts[0] != "C":
                continue
            name, key, tokens, loaded, offered, io_type = parts[1:7]
            tokens = tokens.split("\x1f")
            got = (int(loaded), int(offered) if offered else None, int(io_type) if io_type else None)
            want = judge(key, tokens, params.get(name, {}), limits)
            judged += 1
            accepted += want[1] == 1
            if any(w is not None and g != w for g, w in zip(got, want)):
                failures += 1
                print(f"{name} {key}: built {got}, expected {want}")
    print(f"{judged} connections judged ({accepted} offered), {failures} disagreements")
    return 1 if failures or not judged else 0


if __name__ == "__main__":
    sys.exit(main())
