# Opens workbooks in one headless LibreOffice with a password, one request per
# input line ("<path>\t<password>"), and answers "OPENED <sheet> <A1> <B1>" or
# "REFUSED" per line. The profile is fresh and removed afterwards.
import os, sys
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../common"))
from headless_office import HeadlessOffice, run


def main():
    with HeadlessOffice() as office:
        for line in sys.stdin:
            path, pw = line.rstrip("\n").split("\t")
            doc = office.open(path, pw)
            if doc is None:
                print("REFUSED", flush=True)
            else:
                sheet = doc.Sheets.getByIndex(0)
                print("OPENED", sheet.Name, sheet.getCellByPosition(0, 0).String,
                      sheet.getCellByPosition(1, 0).Value, flush=True)
                doc.close(True)


run(main)
