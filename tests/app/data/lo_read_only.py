#!/usr/bin/python3
"""Opens a workbook in a headless LibreOffice with a fresh profile, as a user would open
it beside the program, and prints "read-only" or "writable".

Usage: lo_read_only.py <workbook> <password>
"""
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../common"))
from headless_office import HeadlessOffice, run


def main():
    path, password = sys.argv[1], sys.argv[2]
    with HeadlessOffice() as office:
        doc = office.open(path, password)
        if doc is None:
            sys.exit("LibreOffice did not open " + path)
        print("read-only" if doc.isReadonly() else "writable", flush=True)
        doc.close(True)


if __name__ == "__main__":
    run(main)
