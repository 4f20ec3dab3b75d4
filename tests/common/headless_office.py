"""A headless LibreOffice for a test's Python peer.

The office gets a fresh profile and a process group of its own, is reached over a UNO
pipe, and ends with everything it started however the script ends: by itself, by an
error, or by the SIGTERM of the test that waited too long for it. An office that does
not answer within its wait is an error that says so.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class OfficeDidNotAnswer(Exception):
    pass


class HeadlessOffice:
    def __init__(self, wait_seconds=120):
        self.wait_seconds = wait_seconds
        self.process = None
        self.profile = None
        self.desktop = None

    def __enter__(self):
        signal.signal(signal.SIGTERM, self._ended_from_outside)
        self.profile = tempfile.mkdtemp(prefix="office-")
        pipe = "mvlo%d" % os.getpid()
        self.process = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--norestore", "--nologo",
             "-env:UserInstallation=file://" + self.profile, "--accept=pipe,name=%s;urp;" % pipe],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + self.wait_seconds
        remote, last = None, None
        while remote is None:
            try:
                remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            except Exception as error:  # not listening yet
                last = error
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise OfficeDidNotAnswer("LibreOffice did not answer on its pipe within %g s (%s)"
                                             % (self.wait_seconds, last))
                time.sleep(0.2)
        self.desktop = remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)
        return self

    def __exit__(self, *_):
        self.close()
        return False

    def open(self, path, password):
        """The document at path opened hidden with password; None when the office refuses it."""
        try:
            return self.desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                                     (prop("Hidden", True), prop("Password", password)))
        except Exception:
            return None

    def close(self):
        answered = self.desktop is not None
        if answered:
            try:
                self.desktop.terminate()
            except Exception:
                pass
            self.desktop = None
        if self.process is not None:
            if answered:
                try:
                    self.process.wait(30)
                except subprocess.TimeoutExpired:
                    pass
            # Whatever of the office's group still runs, its own processes included.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            if self.process.poll() is None:
                self.process.wait()
            self.process = None
        if self.profile is not None:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def _ended_from_outside(self, signum, _frame):
        self.close()
        sys.exit(128 + signum)


def run(main):
    """Runs main(); an office that did not answer ends the script with its reason."""
    try:
        main()
    except OfficeDidNotAnswer as error:
        print(error, file=sys.stderr, flush=True)
        sys.exit(3)
