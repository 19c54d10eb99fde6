#!/usr/bin/env python3
"""Headless Chromium on the live preview's entry file, driven by a test.

Usage: live_browser.py ENTRY_FILE LOG_FILE

Opens the entry file as the user's browser would, waits until the page's
DOM holds FIRST_MARK, scrolls it down and prints "SHOWN". Then for each
line "WAIT MARK" read from standard input it polls the DOM dump
(document.documentElement.outerHTML) until MARK is in it, and prints
"SEEN <ms> <scrollY>" or, after a second, "MISSED <ms>".
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser"))
from chromium_pipe import Browser, BrowserError, find_chromium  # noqa: E402
from urllib.request import pathname2url  # noqa: E402

FIRST_MARK = "first-version"
SCROLLED_TO = 600


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def main():
    entry, log = sys.argv[1], sys.argv[2]
    exe = find_chromium()
    if not exe:
        say("FAILED chromium is not installed")
        return 1
    browser = Browser(exe, log, window=(800, 600))
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]

        def evaluate(expression):
            # While the page is being replaced (the entry's page going on,
            # a reload) Chromium refuses: asked again once the new one is in.
            for _ in range(200):
                try:
                    r = browser.call("Runtime.evaluate", {"expression": expression, "returnByValue": True},
                                     session=session)
                    return r.get("result", {}).get("value")
                except BrowserError as error:
                    if "navigated" not in str(error):
                        raise
                    time.sleep(0.01)
            return None

        def dom():
            return evaluate("document.readyState === 'complete' ? document.documentElement.outerHTML : ''") or ""

        def wait_for(mark, seconds):
            start = time.monotonic()
            while time.monotonic() - start < seconds:
                if mark in dom():
                    return True, (time.monotonic() - start) * 1000
                time.sleep(0.02)
            return False, (time.monotonic() - start) * 1000

        browser.call("Page.navigate", {"url": "file://" + pathname2url(entry)}, session=session)
        seen, _ = wait_for(FIRST_MARK, 30)
        if not seen:
            say("FAILED the page never showed: " + dom()[:300])
            return 1
        evaluate("window.scrollTo(0, %d)" % SCROLLED_TO)
        say("SHOWN %s" % evaluate("String(window.scrollY)"))
        for line in sys.stdin:
            words = line.split()
            if len(words) != 2 or words[0] != "WAIT":
                break
            seen, ms = wait_for(words[1], 1.0)
            if seen:
                # The scroll position comes back once the new page has loaded.
                time.sleep(0.05)
                say("SEEN %d %s" % (ms, evaluate("String(window.scrollY)")))
            else:
                say("MISSED %d" % ms)
    finally:
        browser.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
