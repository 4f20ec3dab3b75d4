#!/usr/bin/python3
"""Prints the tables of a saved workbook as an independent reader sees them, as JSON:
{"<table>": {"sheet": ..., "header": [...], "rows": <number of data rows>}}.

Usage: table_shapes.py <workbook> [password]
An encrypted workbook (an OLE compound file, not a zip package) is decrypted with
msoffcrypto first.
"""
import io
import json
import sys

import msoffcrypto
import openpyxl


def main():
    with open(sys.argv[1], "rb") as f:
        data = io.BytesIO(f.read())
    if not data.getvalue().startswith(b"PK"):
        office = msoffcrypto.OfficeFile(data)
        office.load_key(password=sys.argv[2] if len(sys.argv) > 2 else None)
        plain = io.BytesIO()
        office.decrypt(plain)
        data = plain
    data.seek(0)
    book = openpyxl.load_workbook(data)
    result = {}
    for sheet in book.worksheets:
        for table in sheet.tables.values():
            rows = list(sheet[table.ref])
            result[table.name] = {"sheet": sheet.title, "header": [c.value for c in rows[0]],
                                  "rows": len(rows) - 1}
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
