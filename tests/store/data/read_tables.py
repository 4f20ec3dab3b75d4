#!/usr/bin/python3
"""Prints the tables of a workbook as JSON, as an independent reader sees them.

Usage: read_tables.py [--cells | --both] <workbook> [password]
An encrypted workbook is decrypted with msoffcrypto first. For every table:
sheet, ref, header texts, the data rows (dates as yyyy-mm-dd, numbers as they are) and
the cells that hold a formula. With --cells instead every cell of every sheet, computing
nothing: "Sheet!A1" -> [type, value], type "f" a formula, "s" a text. With --both the two
at once, as {"tables": ..., "cells": ...}, for a caller that needs both of one workbook.
"""
import datetime
import io
import json
import sys

import msoffcrypto
import openpyxl


def cell(value):
    if isinstance(value, datetime.datetime):
        return value.date().isoformat() if value.time() == datetime.time(0) else value.isoformat()
    if isinstance(value, (datetime.date, datetime.time)):
        return value.isoformat()
    return value


def every_cell_of(book):
    out = {}
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for c in row:
                if c.value is not None:
                    out[sheet.title + "!" + c.coordinate] = [c.data_type, str(c.value)]
    return out


def main():
    args = sys.argv[1:]
    every_cell = args[:1] == ["--cells"]
    both = args[:1] == ["--both"]
    if every_cell or both:
        args = args[1:]
    path = args[0]
    password = args[1] if len(args) > 1 else None
    with open(path, "rb") as f:
        data = io.BytesIO(f.read())
    # A plain package is a zip file; an encrypted one an OLE compound file.
    encrypted = not data.getvalue().startswith(b"PK")
    if encrypted:
        office = msoffcrypto.OfficeFile(data)
        plain = io.BytesIO()
        office.load_key(password=password)
        office.decrypt(plain)
        data = plain
    data.seek(0)
    book = openpyxl.load_workbook(data)
    if every_cell:
        json.dump(every_cell_of(book), sys.stdout)
        return
    result = {"encrypted": encrypted, "sheets": book.sheetnames, "tables": {}}
    for sheet in book.worksheets:
        for table in sheet.tables.values():
            name = table.name
            cells = sheet[table.ref]
            rows = [[cell(c.value) for c in row] for row in cells]
            formulas = [c.coordinate for row in cells for c in row if c.data_type == "f"]
            result["tables"][name] = {"sheet": sheet.title, "ref": table.ref,
                                      "header": rows[0], "rows": rows[1:], "formulas": formulas}
    if both:
        result["cells"] = every_cell_of(book)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
