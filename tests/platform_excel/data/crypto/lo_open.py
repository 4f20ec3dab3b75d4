# Opens workbooks in one headless LibreOffice with a password, one request per
# input line ("<path>\t<password>"), and answers "OPENED <sheet> <A1> <B1>" or
# "REFUSED" per line. The profile is fresh and removed afterwards.
import os, shutil, subprocess, sys, tempfile, time, uno
from com.sun.star.beans import PropertyValue
def prop(n, v):
    p = PropertyValue(); p.Name = n; p.Value = v; return p
profile = tempfile.mkdtemp()
pipe = "mvlo%d" % os.getpid()
proc = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore", "--nologo",
    "-env:UserInstallation=file://" + profile, "--accept=pipe,name=%s;urp;" % pipe],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ctx = uno.getComponentContext()
resolver = ctx.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", ctx)
for _ in range(120):
    try:
        remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe); break
    except Exception:
        time.sleep(0.5)
desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)
for line in sys.stdin:
    path, pw = line.rstrip("\n").split("\t")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True), prop("Password", pw)))
    except Exception as e:
        doc = None
    if doc is None:
        print("REFUSED", flush=True)
    else:
        sheet = doc.Sheets.getByIndex(0)
        print("OPENED", sheet.Name, sheet.getCellByPosition(0,0).String, sheet.getCellByPosition(1,0).Value, flush=True)
        doc.close(True)
try: desktop.terminate()
except Exception: pass
proc.wait(30)
shutil.rmtree(profile, ignore_errors=True)
