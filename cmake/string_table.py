#!/usr/bin/env python3
"""Turns a string table (id<TAB>text per line) into a C++ source file.

Lines that are empty or start with '#' are skipped. In the text, \\t, \\n, \\r
and \\\\ stand for tab, newline, carriage return and backslash. The generated
function returns the UTF-8 text of an id, or nullptr when the table has none.
"""
import sys


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\' and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({'t': '\t', 'n': '\n', 'r': '\r', '\\': '\\'}.get(nxt, '\\' + nxt))
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def c_literal(text):
    data = text.encode('utf-8')
    parts = []
    for b in data:
        if b in (0x22, 0x5C):
            parts.append('\\' + chr(b))
        elif 0x20 <= b < 0x7F and b != 0x3F:
            parts.append(chr(b))
        else:
            parts.append('\\%03o' % b)
    return '"' + ''.join(parts) + '"'


def main():
    if len(sys.argv) != 4:
        sys.exit('usage: string_table.py <table.tsv> <output.cpp> <function name>')
    source, output, function = sys.argv[1:]
    entries = {}
    with open(source, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip('\n').rstrip('\r')
            if not line or line.startswith('#'):
                continue
            if '\t' not in line:
                sys.exit('%s:%d: expected "id<TAB>text"' % (source, number))
            key, text = line.split('\t', 1)
            try:
                ident = int(key, 0)
            except ValueError:
                sys.exit('%s:%d: bad id %r' % (source, number, key))
            if ident in entries:
                sys.exit('%s:%d: id %d given twice' % (source, number, ident))
            entries[ident] = unescape(text)
    rows = ',\n'.join('    {%du, %s}' % (k, c_literal(v)) for k, v in sorted(entries.items()))
    code = f'''// Generated from {source.split("/")[-1]}; do not edit.
#include <algorithm>
#include <iterator>

namespace {{
struct StringRow {{
    unsigned id;
    const char* text;
}};
const StringRow kRows[] = {{
{rows if rows else "    {0u, nullptr}"}
}};
}} // namespace

const char* {function}(unsigned id)
{{
    auto row = std::lower_bound(std::begin(kRows), std::end(kRows), id,
                                [](const StringRow& r, unsigned key) {{ return r.id < key; }});
    if (row == std::end(kRows) || row->id != id)
        return nullptr;
    return row->text;
}}
'''
    with open(output, 'w', encoding='utf-8') as out:
        out.write(code)


if __name__ == '__main__':
    main()
