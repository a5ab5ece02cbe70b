#!/usr/bin/python3
"""Prints what openpyxl reads from a workbook, one line a fact, for the C++ tests.

sheet <name> / freeze <cell> / filter <range> / bold <cell>, then for every non-empty
cell: cell <row> <column> <openpyxl data type: n, s, f...> <number
format> <value>; numbers as repr(float), texts
with backslash, TAB, CR and LF escaped. Rows and columns count from 0."""
import sys

import openpyxl


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r")
            .replace("\n", "\\n"))


book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
out = [f"sheet\t{sheet.title}", f"freeze\t{sheet.freeze_panes}",
       f"filter\t{sheet.auto_filter.ref}"]
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is None:
            continue
        if cell.font is not None and cell.font.b:
            out.append(f"bold\t{cell.coordinate}")
        if isinstance(cell.value, (int, float)):
            value = repr(float(cell.value))
        else:
            value = escape(str(cell.value))
        out.append(f"cell\t{cell.row - 1}\t{cell.column - 1}\t{cell.data_type}\t"
                   f"{cell.number_format}\t{value}")
sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))
