#!/usr/bin/env python3
"""Checks what ships in the data directory, partly in headless Chromium.

Usage: run_browser_tests.py DATA_DIR [files|samples|actions|stylesheet|all]

  files       every text file is Windows-1251 with CR LF, pages declare the
              charset, every catalogue file and sample page is there, samples
              hold their action's code, local links and pictures exist
  samples     each of the 19 sample pages runs without a script error or a
              failed local load, and its action does what it should
  actions     each action's code pasted into the New page template runs the
              same way
  stylesheet  tcss.html shows the colours of a generated tcssf.css

Chromium must be installed: without it the browser checks fail.
"""

import base64
import html.parser
import json
import os
import re
import shutil
import struct
import sys
import tempfile
import time
import zlib
from urllib.request import pathname2url

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_pipe import Browser, BrowserError, find_chromium  # noqa: E402

PROMPT_ANSWER = "Тест"

# The page that New writes when there is no _mds.conf: 14 lines.
TEMPLATE = [
    "<html>",
    "<head>",
    "<title>Untitled Document</title>",
    "<!-- Copyright (c) Тарм | ТАРМ | @ | Сделанно с помощью Тарма-->",
    '<META content="text/html; charset=windows-1251" http-equiv=Content-Type>',
    "</head>",
    "",
    "",
    '<body bgcolor="#FFFFFF" text="#000000">',
    "",
    "<!--Поместите ваш код здесь -->",
    "",
    "</body>",
    "</html>",
]
CODE_MARK = "<!--Поместите ваш код здесь -->"

KAL3_PICTURES = (["kal_d%d.gif" % i for i in range(10)] +
                 ["kal_m%d.gif" % i for i in range(1, 13)] +
                 ["kal_w%d.gif" % i for i in range(7)])

# Each check is the body of a JavaScript function run in the page after it
# has loaded; it returns "" when all is well, else what went wrong.
JS_HELPERS = r"""
function txt(id) { var e = document.getElementById(id); return e ? e.textContent : null; }
function eq(what, got, want) { return got === want ? "" : what + ": got " + JSON.stringify(got) + ", want " + JSON.stringify(want); }
function first() { for (var i = 0; i < arguments.length; i++) if (arguments[i]) return arguments[i]; return ""; }
"""

CHECK_KAL1 = r"""
var s = document.getElementById("kal1-mesyac"), g = document.getElementById("kal1-god");
if (!s || !g) return "month list or year field missing";
if (s.options.length != 12) return "month list has " + s.options.length + " items";
function show() {
  var cells = document.querySelectorAll("#kal1 td"), days = 0, lead = 0, seen = false;
  for (var i = 0; i < cells.length; i++) {
    if (/^\d+$/.test(cells[i].textContent)) { days++; seen = true; } else if (!seen) lead++;
  }
  return days + "/" + lead;
}
var now = new Date();
var want = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate() + "/" +
           (new Date(now.getFullYear(), now.getMonth(), 1).getDay() + 6) % 7;
var r = eq("current month days/blanks", show(), want);
if (r) return r;
s.selectedIndex = 1; g.value = "2024"; kal1Pokazat();
r = first(eq("February 2024", show(), "29/3"));
kal1Listat(1);
r = first(r, eq("after next: March 2024", show(), "31/4"), eq("month list", s.selectedIndex, 2));
kal1Listat(-3);
r = first(r, eq("after 3 back: December 2023", show(), "31/4"), eq("year", g.value, "2023"),
          eq("month list", s.selectedIndex, 11));
return r;
"""

CHECK_KAL2 = r"""
var today = document.querySelectorAll("#kal2 .kal2-segodnya");
if (today.length != 1) return today.length + " cells marked as today";
var now = new Date(), days = 0, cells = document.querySelectorAll("#kal2 td");
for (var i = 0; i < cells.length; i++) if (/^\d+$/.test(cells[i].textContent)) days++;
return first(eq("today's cell", today[0].textContent, String(now.getDate())),
             eq("days", days, new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate()));
"""

CHECK_KAL3 = r"""
var d = new Date(), y = String(d.getFullYear());
var want = {"kal3-w": "w" + d.getDay(), "kal3-d1": "d" + Math.floor(d.getDate() / 10),
            "kal3-d2": "d" + d.getDate() % 10, "kal3-m": "m" + (d.getMonth() + 1)};
for (var i = 0; i < 4; i++) want["kal3-g" + (i + 1)] = "d" + y.charAt(i);
for (var id in want) {
  var img = document.getElementById(id);
  if (!img) return "picture " + id + " missing";
  var name = img.src.substring(img.src.lastIndexOf("/") + 1);
  if (name != "kal_" + want[id] + ".gif") return id + " shows " + name + ", want kal_" + want[id] + ".gif";
  if (!img.complete || !img.naturalWidth) return id + " did not load";
}
return "";
"""

CHECK_CNT1 = r"""
var n = parseInt(txt("cnt1-chislo"), 10);
if (!(n >= 1)) return "no visit count: " + JSON.stringify(txt("cnt1"));
if (!/^Вы были на этом сайте \d+ раза?\.$/.test(txt("cnt1"))) return "text: " + txt("cnt1");
var r = first(eq("1", cnt1Raz(1), "раз"), eq("2", cnt1Raz(2), "раза"), eq("4", cnt1Raz(4), "раза"),
              eq("5", cnt1Raz(5), "раз"), eq("12", cnt1Raz(12), "раз"), eq("22", cnt1Raz(22), "раза"));
cnt1Pokazat();
return first(r, eq("count after one more visit", parseInt(txt("cnt1-chislo"), 10), n + 1));
"""

CHECK_CNT2 = r"""
var box = document.getElementById("cnt2-okno");
if (!box || getComputedStyle(box).display == "none") return "window with the count not shown";
var n = parseInt(txt("cnt2-chislo"), 10);
if (!(n >= 1)) return "no visit count: " + JSON.stringify(txt("cnt2-tekst"));
if (txt("cnt2-tekst").indexOf(cnt2Soobshenie(n)) < 0) return "message missing: " + txt("cnt2-tekst");
var r = first(eq("1", cnt2Soobshenie(1), "Добро пожаловать! Вы у нас впервые."),
              eq("3", cnt2Soobshenie(3), "Рады видеть вас снова!"),
              eq("10", cnt2Soobshenie(10), "Вы наш постоянный гость!"));
cnt2Pokazat();
r = first(r, eq("count after one more visit", parseInt(txt("cnt2-chislo"), 10), n + 1));
cnt2Zakryt();
return first(r, eq("display after closing", getComputedStyle(box).display, "none"));
"""

CHECK_INF = r"""
var ids = ["inf-data", "inf-vremya", "inf-brauzer", "inf-stroka", "inf-ekran"];
for (var i = 0; i < ids.length; i++) if (!txt(ids[i])) return ids[i] + " is empty";
var d = new Date(), two = function (n) { return (n < 10 ? "0" : "") + n; };
return first(eq("date", txt("inf-data"), two(d.getDate()) + "." + two(d.getMonth() + 1) + "." + d.getFullYear()),
             /^\d\d:\d\d:\d\d$/.test(txt("inf-vremya")) ? "" : "time: " + txt("inf-vremya"),
             /Chrom/.test(txt("inf-brauzer")) ? "" : "browser: " + txt("inf-brauzer"),
             eq("user agent", txt("inf-stroka"), navigator.userAgent),
             txt("inf-ekran").indexOf(screen.width + " x " + screen.height) == 0 ? "" : "screen: " + txt("inf-ekran"));
"""

CHECK_CLC = r"""
var f = document.getElementById("clc-pole");
if (!f) return "clock field missing";
var m = /^(\d\d):(\d\d):(\d\d)$/.exec(f.value);
if (!m) return "clock shows " + JSON.stringify(f.value);
var d = new Date(), now = d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
var diff = Math.abs(now - (m[1] * 3600 + m[2] * 60 + m[3] * 1));
return Math.min(diff, 86400 - diff) <= 2 ? "" : "clock is " + f.value + ", off by " + diff + " s";
"""

CHECK_CNF = r"""
var link = document.querySelector("a[onclick]");
if (!link) return "link missing";
var before = location.href;
link.click();                       /* the harness answers Cancel */
if (!txt("cnf-otvet")) return "nothing said after Cancel";
if (location.href != before) return "went to " + location.href + " after Cancel";
if (cnfAdres.indexOf("http://example.com/") != 0) return "address " + cnfAdres;
cnfAdres = "#pereshli";
link.click();                       /* the harness answers OK */
return eq("place after OK", location.hash, "#pereshli");
"""

CHECK_DAT = r"""
return first(eq("1 Jan 2024", datTekst(new Date(2024, 0, 1)), "Сегодня понедельник, 1 января 2024 г."),
             eq("31 Dec 2025", datTekst(new Date(2025, 11, 31)), "Сегодня среда, 31 декабря 2025 г."),
             eq("15 Jun 2025", datTekst(new Date(2025, 5, 15)), "Сегодня воскресенье, 15 июня 2025 г."),
             eq("shown", txt("dat-tekst"), datTekst(new Date())));
"""

CHECK_GNG = r"""
var want = {0: "Доброй ночи!", 4: "Доброй ночи!", 5: "Доброе утро!", 11: "Доброе утро!",
            12: "Добрый день!", 17: "Добрый день!", 18: "Добрый вечер!", 22: "Добрый вечер!",
            23: "Доброй ночи!"};
for (var h in want) { var r = eq("hour " + h, gngPrivetstvie(+h), want[h]); if (r) return r; }
return eq("shown", txt("gng-privet"), gngPrivetstvie(new Date().getHours()));
"""

CHECK_HMN = r"""
function ms(d, h, m, s) { return (((d * 24 + h) * 60 + m) * 60 + s) * 1000; }
var t = txt("hmn-tekst") || "";
return first(eq("1 1 1 1", hmnPromezhutok(ms(1, 1, 1, 1)), "1 день 1 час 1 минута 1 секунда"),
             eq("2 3 4 5", hmnPromezhutok(ms(2, 3, 4, 5)), "2 дня 3 часа 4 минуты 5 секунд"),
             eq("11 12 0 25", hmnPromezhutok(ms(11, 12, 0, 25)), "11 дней 12 часов 0 минут 25 секунд"),
             eq("21 21 21 21", hmnPromezhutok(ms(21, 21, 21, 21)), "21 день 21 час 21 минута 21 секунда"),
             eq("22 22 22 22", hmnPromezhutok(ms(22, 22, 22, 22)), "22 дня 22 часа 22 минуты 22 секунды"),
             /^До Нового года осталось: \d+ дн/.test(t) ? "" : "shown: " + t);
"""

CHECK_MIN = r"""
var r = window.devicePixelRatio || 1;
var want = Math.round(screen.width * r) + " x " + Math.round(screen.height * r);
var t = txt("min-tekst") || "";
return first(eq("resolution", minRazreshenie(), want),
             t.indexOf("Разрешение вашего монитора: " + want) == 0 ? "" : "shown: " + t);
"""

CHECK_OSD = r"""
var cases = [["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Windows 10 или 11"],
             ["Mozilla/5.0 (Windows NT 6.1; WOW64)", "Windows 7"],
             ["Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)", "Windows XP"],
             ["Mozilla/5.0 (Linux; Android 14; Pixel 8)", "Android 14"],
             ["Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)", "iOS"],
             ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "macOS"],
             ["Mozilla/5.0 (X11; CrOS x86_64 14541.0.0)", "Chrome OS"],
             ["Mozilla/5.0 (X11; Linux x86_64)", "Linux"]];
for (var i = 0; i < cases.length; i++) {
  var r = eq(cases[i][0], osdOpredelit(cases[i][0]), cases[i][1]);
  if (r) return r;
}
var p = document.getElementById("osd-tekst");
if (!p) return "no line about the system";
if (document.body.firstChild != p) return "the line is not at the top of the page";
return eq("shown", p.textContent, "Ваша операционная система: " + osdOpredelit(navigator.userAgent));
"""

CHECK_NME = r"""
var t = txt("nme-privet") || "";
return t.indexOf("Здравствуйте, " + %s + "! Вы пользуетесь браузером ") == 0 ? "" : "shown: " + t;
""" % json.dumps(PROMPT_ANSWER, ensure_ascii=False)

CHECK_RND = r"""
if (!rndFrazy.length) return "no phrases";
return rndFrazy.indexOf(txt("rnd-fraza")) >= 0 ? "" : "shown: " + txt("rnd-fraza");
"""

CHECK_GOG = r"""
var p = document.getElementById("gog-tekst");
if (!p) return "no notice about the redirect";
var a = p.getElementsByTagName("a")[0];
return a && a.getAttribute("href") == gogAdres ? "" : "no link to " + gogAdres;
"""

CHECK_TSB = r"""
var bar = document.getElementById("tsb-stroka");
if (!bar) return "no status line at the bottom";
var t = bar.textContent;
return first(eq("title", document.title, tsbTekst),
             eq("window.status", window.status.replace(/^\s+|\s+$/g, "") != "", true),
             (t + t).indexOf(tsbTekst) >= 0 ? "" : "status line shows " + JSON.stringify(t));
"""

CHECK_OBW = r"""
var b = document.getElementById("obw-knopka");
return b ? "blocked" : "opened";
"""

# The catalogue: list text, head code, body tag code, body code, sample page,
# and what to check.  wait: seconds to let timers run after the load event;
# poll: seconds to go on repeating a check that has no side effects until it
# passes; answers: replies to confirm dialogs in turn (then OK); dialogs: the
# dialogs the page must show, with the page variable that holds their text;
# redirect: the page must go on to its own folder; popup: see check_popup.
ACTIONS = [
    dict(name="Календарь 1", head="kl1h.act", body="kl1bb.act", sample="kalendar1.html", check=CHECK_KAL1),
    dict(name="Календарь 2", body="kl2bb.act", sample="kalendar2.html", check=CHECK_KAL2),
    dict(name="Анимированный календарь", head="kl3h.act", body="kl3bb.act",
         sample="kalendar3/kalendar3.html", check=CHECK_KAL3, wait=1.0, poll=5.0, pictures=True),
    dict(name="Счетчик посещений", head="cnt1h.act", body="cnt1bb.act", sample="count1.html", check=CHECK_CNT1),
    dict(name="Счетчик посещений + текст", head="cnt2h.act", tag="cnt2b.act", body="cnt2bb.act",
         sample="count2.html", check=CHECK_CNT2),
    dict(name="Информация о пользователе", head="infh.act", tag="infb.act", body="infbb.act",
         sample="info.htm", check=CHECK_INF, wait=1.2),
    dict(name="Часы в текстовом поле", head="clch.act", tag="clcb.act", body="clcbb.act",
         sample="clock.htm", check=CHECK_CLC, wait=1.2),
    dict(name="Подтверждение перехода", body="cnfbb.act", sample="confirm.html", check=CHECK_CNF,
         answers=[False, True], dialogs=[("confirm", "cnfVopros"), ("confirm", "cnfVopros")]),
    dict(name="Текстовая дата", head="dath.act", body="datbb.act", sample="date.htm", check=CHECK_DAT),
    dict(name="Приветствие от времени суток", body="gngbb.act", sample="greting.html", check=CHECK_GNG),
    dict(name="Сколько осталось до...", body="hmnbb.act", sample="howmany.html", check=CHECK_HMN, wait=1.2),
    dict(name="Разрешение монитора", head="minh.act", body="minbb.act", sample="moninfo.html", check=CHECK_MIN),
    dict(name="Определение ОС", head="osdh.act", sample="osdet.html", check=CHECK_OSD),
    dict(name="Приветствие по имени", head="nmeh.act", body="nmebb.act", sample="name.html", check=CHECK_NME,
         dialogs=[("prompt", "nmeVopros")]),
    dict(name="Случайная фраза", body="rndbb.act", sample="rand.html", check=CHECK_RND),
    dict(name="Переадресация", head="gog.act", sample="gogo.html", check=CHECK_GOG, redirect=True),
    dict(name="Текст на Status Bar", head="tsbh.act", tag="tsbb.act", sample="tsb.html", check=CHECK_TSB, wait=1.0),
    dict(name="Сообщение", head="ppmh.act", tag="ppmb.act", sample="ppm.html", check="return '';",
         dialogs=[("alert", "ppmTekst")]),
    dict(name="Новое окно", head="obwh.act", tag="obwb.act", sample="obw.html", check=CHECK_OBW, popup=True),
]

REQUIRED_DATA = ["help/index.html", "_tmf/tcss.html"]
NOT_SHIPPED = ["_opt.conf", "_mds.conf", "_tmf/temp.html", "_tmf/tcssf.css"]
TEXT_EXTENSIONS = (".act", ".html", ".htm", ".css")
PAGE_EXTENSIONS = (".html", ".htm")
CHARSET_RE = re.compile(r"<meta\b[^>]*charset\s*=\s*windows-1251", re.I)


class Results:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def report(self, name, problems):
        if problems:
            self.failed += 1
            print("FAIL %s" % name)
            for p in problems:
                print("     %s" % p)
        else:
            self.passed += 1
            print("ok   %s" % name)
        sys.stdout.flush()


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1251")


def read_text_lenient(path):
    with open(path, "rb") as f:
        return f.read().decode("cp1251", "replace")


def action_code(data, file_name):
    """The code of an action file as the dialog shows it: its lines."""
    if not file_name:
        return ""
    text = read_text(os.path.join(data, "actions", file_name))
    return "\r\n".join(text.splitlines())


# --- files ----------------------------------------------------------------

def check_text_file(path):
    problems = []
    with open(path, "rb") as f:
        raw = f.read()
    if raw.startswith(b"\xef\xbb\xbf"):
        problems.append("starts with a UTF-8 byte-order mark")
    if b"\x98" in raw:
        problems.append("holds byte 0x98, which Windows-1251 does not define")
    try:
        text = raw.decode("cp1251")
    except UnicodeDecodeError as e:
        problems.append("not Windows-1251: %s" % e)
        text = raw.decode("cp1251", "replace")
    lone_lf = len(re.findall(rb"(?<!\r)\n", raw))
    lone_cr = len(re.findall(rb"\r(?!\n)", raw))
    if lone_lf or lone_cr:
        problems.append("line ends: %d lone LF, %d lone CR" % (lone_lf, lone_cr))
    if raw and not raw.endswith(b"\r\n"):
        problems.append("last line has no CR LF")
    try:
        raw.decode("utf-8")
        if re.search(rb"[\xd0\xd1][\x80-\xbf]", raw):
            problems.append("looks like UTF-8, not Windows-1251")
    except UnicodeDecodeError:
        pass
    if path.lower().endswith(PAGE_EXTENSIONS) and not CHARSET_RE.search(text):
        problems.append("does not declare charset windows-1251")
    return problems


class LinkCollector(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.title = ""
        self._in_title = False

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if name in ("href", "src") and value is not None:
                self.links.append((tag, value))
        if tag == "title":
            self._in_title = True

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def outside_comments(text, pattern):
    """The first match of pattern that is not inside an HTML comment."""
    comments = [m.span() for m in re.finditer(r"<!--.*?-->", text, re.S)]
    for m in pattern.finditer(text):
        if not any(a <= m.start() < b for a, b in comments):
            return m
    return None


def local_target(page, url):
    """The file a relative link of a page points at, or None for other links."""
    if not url or url.startswith("#") or re.match(r"^[a-zA-Z][a-zA-Z0-9+.-]*:", url):
        return None
    url = url.split("#", 1)[0].split("?", 1)[0]
    if not url:
        return None
    target = os.path.normpath(os.path.join(os.path.dirname(page), *url.split("/")))
    if url.endswith("/"):
        return target + os.sep
    return target


def check_files(data, results):
    data = os.path.abspath(data)
    problems = []
    texts = []
    for root, dirs, files in os.walk(data):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            if name.lower().endswith(TEXT_EXTENSIONS):
                texts.append(path)
    if not texts:
        problems.append("no text files under %s" % data)
    for path in texts:
        for p in check_text_file(path):
            problems.append("%s: %s" % (os.path.relpath(path, data), p))
    results.report("text files are Windows-1251 with CR LF (%d files)" % len(texts), problems)

    problems = []
    act_files = set()
    for a in ACTIONS:
        for key in ("head", "tag", "body"):
            if a.get(key):
                act_files.add(a[key])
    shipped_acts = set(n for n in os.listdir(os.path.join(data, "actions")) if n.endswith(".act"))
    for missing in sorted(act_files - shipped_acts):
        problems.append("actions/%s missing" % missing)
    for extra in sorted(shipped_acts - act_files):
        problems.append("actions/%s is in no catalogue entry" % extra)
    if len(act_files) != 34:
        problems.append("the catalogue names %d action files" % len(act_files))
    for rel in REQUIRED_DATA + ["actions/Samples/" + a["sample"] for a in ACTIONS]:
        if not os.path.isfile(os.path.join(data, *rel.split("/"))):
            problems.append("%s missing" % rel)
    for rel in KAL3_PICTURES:
        if not os.path.isfile(os.path.join(data, "actions", "Samples", "kalendar3", rel)):
            problems.append("picture kalendar3/%s missing" % rel)
    for rel in NOT_SHIPPED:
        if os.path.exists(os.path.join(data, *rel.split("/"))):
            problems.append("%s is written by the program and must not ship" % rel)
    for a in ACTIONS:
        try:
            tag_code = action_code(data, a.get("tag"))
        except (OSError, UnicodeError) as e:
            problems.append("%s: %s" % (a.get("tag"), e))
            continue
        if tag_code and ("\n" in tag_code or not re.match(r'^\w+="[^"]*"$', tag_code)):
            problems.append("%s is not one attribute for the body tag: %r" % (a["tag"], tag_code))
    results.report("catalogue files, sample pages and pictures are all there", problems)

    problems = []
    for a in ACTIONS:
        path = os.path.join(data, "actions", "Samples", *a["sample"].split("/"))
        if not os.path.isfile(path):
            problems.append("%s missing" % a["sample"])
            continue
        try:
            problems += sample_problems(data, a, read_text(path))
        except (OSError, UnicodeError) as e:
            problems.append("%s: %s" % (a["sample"], e))
    results.report("sample pages hold their actions' code", problems)

    problems = []
    pages = [p for p in texts if p.lower().endswith(PAGE_EXTENSIONS)]
    for path in pages:
        parser = LinkCollector()
        parser.feed(read_text_lenient(path))
        for tag, url in parser.links:
            target = local_target(path, url)
            if target and not os.path.exists(target):
                if url == "tcssf.css" and path.endswith(os.path.join("_tmf", "tcss.html")):
                    continue          # written by the program before it opens the page
                problems.append("%s: %s %r points at nothing" % (os.path.relpath(path, data), tag, url))
            if re.match(r"^https?:", url, re.I) and tag in ("script", "img", "link", "iframe"):
                problems.append("%s: loads %r from the network" % (os.path.relpath(path, data), url))
    for name in sorted(shipped_acts):
        code = read_text_lenient(os.path.join(data, "actions", name))
        for url in re.findall(r'<script\b[^>]*\bsrc\s*=\s*"([^"]*)"', code, re.I):
            problems.append("actions/%s loads a script from %r" % (name, url))
        if re.search(r"\beval\s*\(|new\s+Function\s*\(", code):
            problems.append("actions/%s evaluates text as code" % name)
    results.report("links and pictures of the pages exist, nothing loads from the network"
                   " or runs text as code (%d pages)" % len(pages), problems)


def sample_problems(data, a, page):
    """What is wrong with one sample page: its action's code must be in place."""
    head_end = outside_comments(page, re.compile(r"</head\s*>", re.I))
    body_tag = outside_comments(page, re.compile(r"<body\b[^>]*>", re.I | re.S))
    if not head_end or not body_tag:
        return ["%s: no </head> or no <body> tag" % a["sample"]]
    problems = []
    for key, where, start, end in (("head", "head", 0, head_end.start()),
                                   ("tag", "body tag", body_tag.start(), body_tag.end()),
                                   ("body", "body", body_tag.end(), len(page))):
        code = action_code(data, a.get(key)).strip()
        if code and code not in page[start:end]:
            problems.append("%s: the code of %s is not in its %s" % (a["sample"], a[key], where))
    parser = LinkCollector()
    parser.feed(page)
    if not re.search("[А-Яа-яЁё]", parser.title):
        problems.append("%s: title %r is not Russian" % (a["sample"], parser.title))
    return problems


# --- browser --------------------------------------------------------------

def file_url(path):
    return "file://" + pathname2url(os.path.abspath(path))


class Tab:
    """One page target with its DevTools session; collects what goes wrong."""

    def __init__(self, browser, answers=()):
        self.browser = browser
        self.answers = list(answers)
        self.errors = []
        self.dialogs = []
        self.popups = []
        self.loaded = False
        self.urls = {}
        self.main_url = None
        self.target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = browser.call("Target.attachToTarget",
                                    {"targetId": self.target, "flatten": True})["sessionId"]
        browser.sessions[self.session] = self
        for domain in ("Page", "Runtime", "Network", "Log"):
            browser.call(domain + ".enable", session=self.session)

    def on_event(self, msg):
        method = msg.get("method")
        p = msg.get("params", {})
        if method == "Page.javascriptDialogOpening":
            self.dialogs.append((p.get("type"), p.get("message")))
            accept = True
            if p.get("type") == "confirm" and self.answers:
                accept = self.answers.pop(0)
            self.browser.send("Page.handleJavaScriptDialog",
                              {"accept": accept, "promptText": PROMPT_ANSWER}, session=self.session)
        elif method == "Page.loadEventFired":
            # the blank page the tab starts on may report its load late
            if self.main_url and self.main_url != "about:blank":
                self.loaded = True
        elif method == "Page.frameNavigated":
            frame = p.get("frame", {})
            if not frame.get("parentId"):
                self.main_url = frame.get("url")
                self.loaded = False
        elif method == "Runtime.exceptionThrown":
            d = p.get("exceptionDetails", {})
            text = d.get("exception", {}).get("description") or d.get("text")
            self.errors.append("script error: %s (%s:%s)" % (text, d.get("url", "?"), d.get("lineNumber", 0) + 1))
        elif method == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
            args = " ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", []))
            self.errors.append("console.%s: %s" % (p.get("type"), args))
        elif method == "Log.entryAdded":
            e = p.get("entry", {})
            if e.get("level") == "error":
                self.errors.append("%s: %s %s" % (e.get("source"), e.get("text"), e.get("url", "")))
        elif method == "Network.requestWillBeSent":
            url = p.get("request", {}).get("url", "")
            self.urls[p.get("requestId")] = url
            if not re.match(r"^(file|data|about|blob):", url):
                self.errors.append("request to a non-local address: %s" % url)
        elif method == "Network.loadingFailed":
            url = self.urls.get(p.get("requestId"), "?")
            if not p.get("canceled"):
                self.errors.append("failed load: %s %s" % (url, p.get("errorText")))

    def navigate(self, url, timeout=10.0):
        self.loaded = False
        r = self.browser.call("Page.navigate", {"url": url}, session=self.session)
        if r.get("errorText"):
            self.errors.append("navigation failed: %s" % r["errorText"])
            return False
        if not self.browser.wait_for(lambda: self.loaded, timeout):
            self.errors.append("page did not finish loading within %.0f s" % timeout)
            return False
        return True

    def evaluate(self, expression, gesture=False, session=None):
        r = self.browser.call("Runtime.evaluate",
                              {"expression": expression, "returnByValue": True,
                               "userGesture": gesture},
                              session=session or self.session)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError("check threw: %s" % (d.get("exception", {}).get("description") or d.get("text")))
        return r.get("result", {}).get("value")

    def close(self):
        for t in self.popups:
            try:
                self.browser.call("Target.closeTarget", {"targetId": t})
            except BrowserError:
                pass
        self.browser.sessions.pop(self.session, None)
        try:
            self.browser.call("Target.closeTarget", {"targetId": self.target})
        except BrowserError:
            pass


def start_browser(work):
    exe = find_chromium()
    if not exe:
        raise BrowserError("chromium is not installed (Debian package 'chromium'); "
                           "the browser checks cannot run")
    browser = Browser(exe, os.path.join(work, "chromium.log"))
    try:
        browser.call("Target.setDiscoverTargets", {"discover": True}, timeout=30)
    except BrowserError:
        browser.close()
        raise
    return browser


def watch_popups(browser):
    def on_target(msg):
        if msg.get("method") != "Target.targetCreated":
            return
        info = msg["params"]["targetInfo"]
        opener = info.get("openerId")
        for tab in list(browser.sessions.values()):
            if isinstance(tab, Tab) and tab.target == opener:
                tab.popups.append(info["targetId"])
    browser.listeners.append(on_target)


def run_action_page(browser, action, url):
    """Open a page that carries an action's code and check it; returns problems."""
    tab = Tab(browser, action.get("answers", ()))
    problems = []
    try:
        if tab.navigate(url):
            browser.pump(action.get("wait", 0.6))
            deadline = time.monotonic() + action.get("poll", 0)
            while True:
                result = tab.evaluate("(function () {%s\n%s\n})()" % (JS_HELPERS, action["check"]))
                if not result or time.monotonic() >= deadline:
                    break
                browser.pump(0.2)
            if action.get("popup"):
                problems += check_popup(browser, tab, result)
            elif result:
                problems.append(result)
            for (kind, expr), got in zip(action.get("dialogs", []), tab.dialogs):
                want = (kind, tab.evaluate(expr))
                if got != want:
                    problems.append("dialog %r, want %r" % (got, want))
            if len(tab.dialogs) != len(action.get("dialogs", [])):
                problems.append("dialogs shown: %r" % tab.dialogs)
            if action.get("redirect"):
                folder = url.rsplit("/", 1)[0] + "/"
                if not browser.wait_for(lambda: tab.main_url == folder, 8.0):
                    problems.append("no redirect to %s (at %s)" % (folder, tab.main_url))
                elif not browser.wait_for(lambda: tab.loaded, 5.0):
                    problems.append("redirect target did not load")
            browser.pump(0.1)
    except BrowserError as e:
        problems.append(str(e))
    finally:
        tab.close()
    return unique(tab.errors + problems)


def unique(items):
    seen = set()
    return [x for x in items if not (x in seen or seen.add(x))]


def check_popup(browser, tab, state):
    """Новое окно: blocked on load, the page offers a button; a click opens the window."""
    problems = []
    if state == "blocked":
        if tab.popups:
            problems.append("a window opened although the page says it was blocked")
    elif state != "opened" or not tab.popups:
        problems.append("no window and no button (%r)" % state)
        return problems
    before = len(tab.popups)
    opened = tab.evaluate("obwOtkryt()", gesture=True)
    if opened is not True:
        problems.append("obwOtkryt() after a click gave %r" % opened)
    if not browser.wait_for(lambda: len(tab.popups) > before, 5.0):
        problems.append("no new window after a click")
        return problems
    want = tab.evaluate("obwZagolovok + '|' + obwTekst")
    popup = browser.call("Target.attachToTarget", {"targetId": tab.popups[-1], "flatten": True})["sessionId"]
    got = tab.evaluate("document.title + '|' + document.getElementsByTagName('p')[0].textContent",
                       session=popup)
    if got != want:
        problems.append("new window shows %r, want %r" % (got, want))
    return problems


def build_template_page(data, action):
    """The New page with the action's code pasted into its three places."""
    head = action_code(data, action.get("head"))
    tag = action_code(data, action.get("tag")).strip()
    body = action_code(data, action.get("body"))
    lines = list(TEMPLATE)
    assert lines[8].endswith(">") and lines[10] == CODE_MARK and lines[5] == "</head>"
    if body:
        lines[10] = body
    if tag:
        lines[8] = lines[8][:-1] + " " + tag + ">"
    if head:
        lines[5] = head + "\r\n" + lines[5]
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def check_samples(data, work, results):
    browser = start_browser(work)
    watch_popups(browser)
    try:
        for a in ACTIONS:
            path = os.path.join(os.path.abspath(data), "actions", "Samples", *a["sample"].split("/"))
            if not os.path.isfile(path):
                results.report("sample %s" % a["sample"], ["missing"])
                continue
            results.report("sample %s (%s)" % (a["sample"], a["name"]), run_action_page(browser, a, file_url(path)))
    finally:
        browser.close()


def check_actions(data, work, results):
    browser = start_browser(work)
    watch_popups(browser)
    pictures = os.path.join(data, "actions", "Samples", "kalendar3")
    try:
        for i, a in enumerate(ACTIONS):
            folder = os.path.join(work, "action%02d" % i)
            os.makedirs(folder)
            page = os.path.join(folder, "page.html")
            try:
                content = build_template_page(data, a)
            except (OSError, UnicodeError) as e:
                results.report("action %s in a new page" % a["name"], [str(e)])
                continue
            with open(page, "wb") as f:
                f.write(content)
            if a.get("pictures"):
                for n in KAL3_PICTURES:
                    if os.path.isfile(os.path.join(pictures, n)):
                        shutil.copyfile(os.path.join(pictures, n), os.path.join(folder, n))
            results.report("action %s in a new page" % a["name"], run_action_page(browser, a, file_url(page)))
    finally:
        browser.close()


# --- style sheet demonstration -----------------------------------------------

NUMERIC_SIZES = ("9", "10", "12", "14", "16", "18", "24", "36")
SELECTORS = ["BODY", "A", "A:visited", "A:active", "A:hover"]
# element of tcss.html -> block of the style sheet that must colour it, and
# the state the harness forces on it (visited comes from the page itself)
DEMO_ELEMENTS = [("tekst", "BODY", None), ("ssylka", "A", None), ("posesh", "A:visited", None),
                 ("aktiv", "A:active", "active"), ("navedenie", "A:hover", "hover")]

# Text decoration of BODY is drawn across the links in the BODY colour, so
# only the links get a decoration here.
STYLE_CASES = [
    {"BODY": ("Arial, Helvetica, sans-serif", "36", "normal", "normal", "#FF0000", "none"),
     "A": ("Arial, Helvetica, sans-serif", "36", "normal", "normal", "#0000FF", "none"),
     "A:visited": ("Arial, Helvetica, sans-serif", "36", "normal", "normal", "#008000", "none"),
     "A:active": ("Arial, Helvetica, sans-serif", "36", "normal", "normal", "#FF00FF", "none"),
     "A:hover": ("Arial, Helvetica, sans-serif", "36", "normal", "normal", "#FF8000", "none")},
    {"BODY": ("Verdana, Arial, Helvetica, sans-serif", "xx-large", "italic", "40", "#008080", "none"),
     "A": ("Georgia, Times New Roman, Times, serif", "xx-large", "normal", "normal", "#800000", "underline"),
     "A:visited": ("Courier New, Courier, mono", "36", "oblique", "normal", "#0000FF", "line-through"),
     "A:active": ("Arial, Helvetica, sans-serif", "xx-large", "normal", "44", "#FF0000", "none"),
     "A:hover": ("Times New Roman, Times, serif", "36", "italic", "normal", "#00A000", "underline")},
]


def style_sheet(blocks):
    """A 15-line tcssf.css the way the style sheet dialog writes it."""
    lines = []
    for sel in SELECTORS:
        family, size, style, height, colour, decoration = blocks[sel]
        lines.append("%s { font-family:%s; font-size:%s%s" % (sel, family, size,
                                                            "px;" if size in NUMERIC_SIZES else ";"))
        lines.append("font-style:%s; line-height:%s%scolor:%s;" % (style, height,
                                                                  ";" if height == "normal" else "px;", colour))
        lines.append("text-decoration:%s}" % decoration)
    return ("\r\n".join(lines) + "\r\n").encode("cp1251")


def decode_png(data):
    """RGB(A) 8-bit PNG -> (width, height, rows of (r, g, b) tuples)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunk)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError("unsupported PNG (depth %d, type %d)" % (depth, ctype))
            bpp = 3 if ctype == 2 else 4
        elif kind == b"IDAT":
            idat += chunk
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, bpp)])
        prev = line
    return width, height, rows


def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


def colour_counts(rows, colours, tolerance=40):
    counts = [0] * len(colours)
    for row in rows:
        for px in row:
            for k, c in enumerate(colours):
                if abs(px[0] - c[0]) + abs(px[1] - c[1]) + abs(px[2] - c[2]) <= tolerance:
                    counts[k] += 1
    return counts


def check_stylesheet(data, work, results):
    browser = start_browser(work)
    try:
        for n, blocks in enumerate(STYLE_CASES, 1):
            folder = os.path.join(work, "style%d" % n, "_tmf")
            os.makedirs(folder)
            shutil.copyfile(os.path.join(data, "_tmf", "tcss.html"), os.path.join(folder, "tcss.html"))
            with open(os.path.join(folder, "tcssf.css"), "wb") as f:
                f.write(style_sheet(blocks))
            results.report("tcss.html shows the colours of tcssf.css, set %d" % n,
                           check_demo_page(browser, os.path.join(folder, "tcss.html"), blocks))
    finally:
        browser.close()


def check_demo_page(browser, page, blocks):
    tab = Tab(browser)
    problems = []
    try:
        if not tab.navigate(file_url(page)):
            return tab.errors
        browser.call("DOM.enable", session=tab.session)
        browser.call("CSS.enable", session=tab.session)
        root = browser.call("DOM.getDocument", {}, session=tab.session)["root"]["nodeId"]
        for element, _, state in DEMO_ELEMENTS:
            node = browser.call("DOM.querySelector", {"nodeId": root, "selector": "#" + element},
                                session=tab.session)["nodeId"]
            if not node:
                problems.append("tcss.html has no element #%s" % element)
            elif state:
                browser.call("CSS.forcePseudoState", {"nodeId": node, "forcedPseudoClasses": [state]},
                             session=tab.session)
        if problems:
            return tab.errors + problems
        browser.pump(0.3)
        rects = tab.evaluate("JSON.stringify([%s].map(function (id) {"
                             " var r = document.getElementById(id).getBoundingClientRect();"
                             " return [r.left + scrollX, r.top + scrollY, r.width, r.height]; }))"
                             % ",".join(json.dumps(e) for e, _, _ in DEMO_ELEMENTS))
        colours = [rgb(blocks[sel][4]) for sel in SELECTORS]
        for (element, sel, state), (x, y, w, h) in zip(DEMO_ELEMENTS, json.loads(rects)):
            if w < 4 or h < 4:
                problems.append("#%s is not visible" % element)
                continue
            shot = browser.call("Page.captureScreenshot",
                                {"format": "png", "captureBeyondViewport": True,
                                 "clip": {"x": x, "y": y, "width": w, "height": h, "scale": 1}},
                                session=tab.session)
            _, _, rows = decode_png(base64.b64decode(shot["data"]))
            counts = colour_counts(rows, colours)
            want = SELECTORS.index(sel)
            how = "%s link" % state if state else element
            if counts[want] < 15:
                problems.append("#%s (%s) has %d pixels of %s %s" % (element, how, counts[want], sel,
                                                                   blocks[sel][4]))
            for k, c in enumerate(counts):
                if k != want and c > 0:
                    problems.append("#%s (%s) has %d pixels of %s %s" % (element, how, c, SELECTORS[k],
                                                                       blocks[SELECTORS[k]][4]))
    except BrowserError as e:
        problems.append(str(e))
    finally:
        tab.close()
    return tab.errors + problems


# --- main -------------------------------------------------------------------

MODES = {"files": None, "samples": check_samples, "actions": check_actions, "stylesheet": check_stylesheet}


def main(argv):
    if len(argv) < 2 or len(argv) > 3 or (len(argv) == 3 and argv[2] not in list(MODES) + ["all"]):
        print(__doc__)
        return 2
    data = os.path.abspath(argv[1])
    mode = argv[2] if len(argv) == 3 else "all"
    results = Results()
    started = time.monotonic()
    if not os.path.isdir(data):
        results.report("data directory", ["%s is not a folder" % data])
    else:
        modes = list(MODES) if mode == "all" else [mode]
        for m in modes:
            if m == "files":
                check_files(data, results)
                continue
            work = tempfile.mkdtemp(prefix="tarm-browser-")
            try:
                MODES[m](data, work, results)
            except BrowserError as e:
                results.report("%s in chromium" % m, [str(e)])
                log = os.path.join(work, "chromium.log")
                if os.path.exists(log):
                    with open(log, "rb") as f:
                        tail = f.read()[-2000:].decode("utf-8", "replace")
                    print("     chromium log ends:\n" + tail)
            finally:
                shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed (%.1f s)" % (results.passed, results.failed, time.monotonic() - started))
    return 1 if results.failed or not results.passed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
