"""A small DevTools client for headless Chromium, talking over --remote-debugging-pipe.

Only the standard library is used.  Chromium reads commands from its fd 3 and
writes replies and events to its fd 4, each message being JSON followed by NUL.
"""

import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class BrowserError(Exception):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One headless Chromium process with a fresh profile."""

    def __init__(self, exe, log_path, window=(1000, 1400)):
        self.profile = tempfile.mkdtemp(prefix="tarm-chromium-profile-")
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        args = [exe,
                "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--mute-audio",
                "--enable-logging=stderr",
                "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % window,
                "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")

        def child_fds():
            # Move both ends out of the way first, so that neither dup2 below
            # can overwrite the other.
            r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 10)
            w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 10)
            os.dup2(r, 3)
            os.dup2(w, 4)

        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_fds,
                                     stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self.wfd = to_chrome_w
        self.rfd = from_chrome_r
        self.buf = b""
        self.next_id = 0
        self.replies = {}
        self.sessions = {}          # sessionId -> object with on_event(msg)
        self.listeners = []         # callables for browser-level events

    # --- transport -------------------------------------------------------

    def send(self, method, params=None, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        data = json.dumps(msg).encode("utf-8") + b"\0"
        while data:
            n = os.write(self.wfd, data)
            data = data[n:]
        return self.next_id

    def _read(self, timeout):
        if self.proc.poll() is not None:
            raise BrowserError("chromium exited with code %s" % self.proc.returncode)
        ready, _, _ = select.select([self.rfd], [], [], max(0.0, timeout))
        if not ready:
            return
        chunk = os.read(self.rfd, 1 << 20)
        if not chunk:
            raise BrowserError("chromium closed the DevTools pipe")
        self.buf += chunk
        while b"\0" in self.buf:
            raw, self.buf = self.buf.split(b"\0", 1)
            msg = json.loads(raw.decode("utf-8"))
            if "id" in msg:
                self.replies[msg["id"]] = msg
            else:
                self._dispatch(msg)

    def _dispatch(self, msg):
        sid = msg.get("sessionId")
        if sid is not None:
            target = self.sessions.get(sid)
            if target is not None:
                target.on_event(msg)
            return
        for listener in list(self.listeners):
            listener(msg)

    def call(self, method, params=None, session=None, timeout=15.0):
        cid = self.send(method, params, session)
        end = time.monotonic() + timeout
        while cid not in self.replies:
            left = end - time.monotonic()
            if left <= 0:
                raise BrowserError("no answer to %s within %.0f s" % (method, timeout))
            self._read(min(left, 0.25))
        msg = self.replies.pop(cid)
        if "error" in msg:
            raise BrowserError("%s failed: %s" % (method, msg["error"].get("message")))
        return msg.get("result", {})

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self._read(min(left, 0.25))

    def wait_for(self, predicate, timeout):
        end = time.monotonic() + timeout
        while not predicate():
            left = end - time.monotonic()
            if left <= 0:
                return False
            self._read(min(left, 0.1))
        return True

    def close(self):
        try:
            if self.proc.poll() is None:
                try:
                    self.send("Browser.close")
                except OSError:
                    pass
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    self.proc.kill()
                    self.proc.wait(timeout=5)
        finally:
            for fd in (self.wfd, self.rfd):
                try:
                    os.close(fd)
                except OSError:
                    pass
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)
