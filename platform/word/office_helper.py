# The document engine's bridge to LibreOffice: starts one headless office with the
# profile folder it is given, answers "started <TAB> pid" at once and "ready <TAB> pid"
# once it is up (pid: the office's process group, so that a caller who gives up on it,
# also while it is starting, can end it whole), then serves requests read
# from stdin, one per line, fields separated by TAB, answering each with one line on
# stdout, in the order read; requests may be sent before the answers to earlier ones:
#   pdf <TAB> in.docx <TAB> out.pdf <TAB> table [<TAB> tables]
#       loads the document, and when table > 0 and the first cell of that table
#       (1-based, in document order) lies on page 1, makes the table start a new
#       page; then exports the PDF.  Answer: "ok <TAB> page <TAB> broken" where page
#       is the page of that cell before any break (0 when table is 0) and broken 1
#       when the break was made.  tables, when given, is how many tables the main
#       text holds outside any other table: the caller's count, which lets the table
#       be found in one step (see nth_table).
# Any failure answers "error <TAB> text"; when the office itself has gone (killed,
# crashed) the answer is "gone <TAB> text" and the bridge ends, so that the
# requests after it can go to a new office. End of input ends the office.
import os
import signal
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException
from com.sun.star.lang import DisposedException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def reply(*fields):
    sys.stdout.write("\t".join(str(f).replace("\t", " ").replace("\n", " ") for f in fields) + "\n")
    sys.stdout.flush()


def start_office(profile, pipe, soffice):
    office = subprocess.Popen(
        [soffice, "-env:UserInstallation=" + uno.systemPathToFileUrl(profile), "--headless",
         "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
         "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    reply("started", office.pid)
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 120
    while True:
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except NoConnectException:
            if office.poll() is not None or time.time() > deadline:
                end_office(office)
                raise RuntimeError("LibreOffice did not start")
            time.sleep(0.02)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    return office, desktop


def end_office(office):
    # The whole group: the office's own processes stay behind when only the first ends.
    try:
        os.killpg(office.pid, signal.SIGKILL)
    except OSError:
        pass
    office.wait()


def nth_table(doc, index, main_tables=0):
    # Each call to the office is a round trip through its pipe, and walking the main
    # text takes three for every paragraph. Writer keeps its tables in the order it
    # made them, which is their order in the text when every table it holds is one of
    # the main text's own (none in a header, a footer, a frame or another table): then
    # its count equals the caller's, and the table is one look-up away.
    tables = doc.getTextTables()
    if main_tables > 0 and tables.getCount() == main_tables and index <= main_tables:
        return tables.getByIndex(index - 1)
    count = 0
    items = doc.getText().createEnumeration()
    while items.hasMoreElements():
        item = items.nextElement()
        if item.supportsService("com.sun.star.text.TextTable"):
            count += 1
            if count == index:
                return item
    raise RuntimeError("the document has no table %d" % index)


def page_of_first_cell(doc, table):
    cursor = doc.getCurrentController().getViewCursor()
    cursor.gotoRange(table.getCellByPosition(0, 0).getText().getStart(), False)
    return cursor.getPage()


def to_pdf(desktop, source, target, table_index, main_tables=0):
    if not os.path.isfile(source):
        raise RuntimeError("document not found: " + source)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(source)), "_blank", 0,
                                       (prop("Hidden", True), prop("ReadOnly", True)))
    if doc is None:
        raise RuntimeError("LibreOffice cannot read " + source)
    try:
        page, broken = 0, 0
        if table_index > 0:
            table = nth_table(doc, table_index, main_tables)
            page = page_of_first_cell(doc, table)
            if page == 1:
                from com.sun.star.style.BreakType import PAGE_BEFORE
                table.BreakType = PAGE_BEFORE
                broken = 1
        # Whole document, no bookmarks, tagged, not PDF/A: the export the writers want.
        settings = uno.Any("[]com.sun.star.beans.PropertyValue", tuple([
            prop("ExportBookmarks", False), prop("UseTaggedPDF", True), prop("SelectPdfVersion", 0),
            prop("ExportNotes", False)]))
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(target)),
                       (prop("FilterName", "writer_pdf_Export"), prop("FilterData", settings)))
        return page, broken
    finally:
        doc.close(True)


def office_gone(office, desktop):
    if office.poll() is not None:
        return True
    try:
        desktop.getComponents()
        return False
    except Exception:
        return True


def main():
    profile, pipe, soffice = sys.argv[1], sys.argv[2], sys.argv[3]
    try:
        office, desktop = start_office(profile, pipe, soffice)
    except Exception as error:
        reply("error", error)
        return 1
    reply("ready", office.pid)
    try:
        for line in sys.stdin:
            fields = line.rstrip("\n").split("\t")
            try:
                if fields[0] == "pdf" and len(fields) in (4, 5):
                    main_tables = int(fields[4]) if len(fields) == 5 else 0
                    page, broken = to_pdf(desktop, fields[1], fields[2], int(fields[3]), main_tables)
                    reply("ok", page, broken)
                else:
                    reply("error", "unknown request")
            except Exception as error:
                text = getattr(error, "Message", None) or error
                if isinstance(error, DisposedException) or office_gone(office, desktop):
                    end_office(office)
                    reply("gone", "LibreOffice ended: %s" % text)
                    return 1
                reply("error", text)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(timeout=30)
        except Exception:
            end_office(office)
    return 0


if __name__ == "__main__":
    sys.exit(main())
