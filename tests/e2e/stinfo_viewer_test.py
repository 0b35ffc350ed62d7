#!/usr/bin/env python3
"""The map viewer page of `stinfo --html`, driven in headless Chromium.

    stinfo_viewer_test.py --stinfo PATH --sample FILE.st [unittest options]

The street files are made here by a small encoder of both layouts. What
every search should find is worked out here from the fixtures' own fields;
what a selected segment's record shows is what `stinfo --records` prints
for the same file, and what the hover shows is the SVG map's tooltip,
never the page's own rules. The test fails (it does not skip) when
Selenium or Chromium is missing.
"""
import argparse
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError as error:
    print(f"the viewer tests need Selenium (Debian: python3-selenium): {error}", file=sys.stderr)
    sys.exit(1)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
STINFO = None
SAMPLE = None

# ---------------------------------------------------------------------------
# Street files, byte by byte.


def field(text, width):
    data = text.encode("latin-1")[:width]
    return data + b"\0" * (width - len(data))


def old_file(segments, addresses, names, title):
    """segments: (x1, y1, x2, y2, carried, attributes); addresses:
    (first, second, tag1, tag2, tag3)."""
    out = field("Street File Version 2.0", 100)
    out += struct.pack("<h", len(segments) - 1)
    for x1, y1, x2, y2, carried, attributes in segments:
        out += struct.pack("<hhhhHH", x1, x2, y1, y2, carried, attributes)
    out += struct.pack("<h", len(names) - 1)
    out += b"".join(field(name, 30) for name in names)
    out += field(title + "\r\n", 100) + field("1.5 10 20 3 4 5 6 7", 100)
    for first, second, tag1, tag2, tag3 in addresses:
        out += (struct.pack("<i", first) + field(tag1, 3) + struct.pack("<i", second)
                + field(tag2, 3) + field(tag3, 6))
    return out


def new_set(segments, addresses, names, title):
    """segments: (x1, y1, x2, y2, carried, flags); addresses: (left_from,
    left_to, right_from, right_to, left_tag1, right_tag1, left_tag3,
    right_tag3). Returns the .st1, .st2 and .st3 bytes."""
    xs = [v for s in segments for v in (s[0], s[2])]
    ys = [v for s in segments for v in (s[1], s[3])]
    st1 = (field("STREET FILE1", 25) + field("V3.0", 10) + field(title, 85)
           + struct.pack("<iid", 0, len(segments) - 1, 1.5) + b"\0" * 32
           + struct.pack("<hhhh", min(xs), min(ys), max(xs), max(ys)) + b"\0" * 124)
    for x1, y1, x2, y2, carried, flags in segments:
        st1 += struct.pack("<hhhhHHH", x1, y1, x2, y2, carried, 0, flags)
    st2 = field("STREET FILE2", 40) + field("V3.0", 10) + b"\0" * 250
    for a in addresses:
        st2 += struct.pack("<iiii", *a[:4]) + b"".join(
            field(tag, width) for tag, width in zip(a[4:], (3, 3, 6, 6)))
    st3 = (field("STREET FILE3", 40) + field("V3.0", 10)
           + struct.pack("<i", len(names) - 1) + b"\0" * 246)
    st3 += b"".join(field(name, 30) for name in names)
    return st1, st2, st3


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_old_file(path):
    """The segments and address records of an old file, as old_file takes them."""
    data = read_bytes(path)
    count = struct.unpack_from("<h", data, 100)[0] + 1
    segments = []
    for i in range(count):
        x1, x2, y1, y2, carried, attributes = struct.unpack_from("<hhhhHH", data, 102 + 12 * i)
        segments.append((x1, y1, x2, y2, carried, attributes))
    names = struct.unpack_from("<h", data, 102 + 12 * count)[0] + 1
    at = 304 + 12 * count + 30 * names
    text = lambda b: b.split(b"\0")[0].decode("latin-1")  # noqa: E731
    addresses = []
    while at + 20 <= len(data):
        first, = struct.unpack_from("<i", data, at)
        second, = struct.unpack_from("<i", data, at + 7)
        addresses.append((first, second, text(data[at + 4:at + 7]), text(data[at + 11:at + 14]),
                          text(data[at + 14:at + 20])))
        at += 20
    return segments, addresses


# ---------------------------------------------------------------------------
# What the page should show.

# A text in the record listing: in double quotes, with backslash escapes.
LISTED_TEXT = r'"(?:[^"\\]|\\.)*"'


def listed_tables(listing):
    """The tables of `stinfo --records` output ("segments", "addresses",
    "street names"): each a list of rows, a row the printed fields by the
    names of the table's header line."""
    lines = listing.split("\n")
    tables = {}
    for at, line in enumerate(lines):
        heading = re.fullmatch(r"(segments|addresses|street names): (\d+)", line)
        if not heading:
            continue
        keys = lines[at + 1].split()
        rows = []
        for row in lines[at + 2:at + 2 + int(heading.group(2))]:
            values = re.findall(LISTED_TEXT + r"|0x[0-9a-f]{4}|-?\d+", row)
            if len(values) != len(keys):
                raise RuntimeError(f"a listing row not understood: {row!r}")
            rows.append(dict(zip(keys, values)))
        tables[heading.group(1)] = rows
    return tables


OLD_TO_NEW_KIND = {0: 1, 1: 3, 2: 11}


def match_count(count):
    """What #match-count says of so many matches."""
    return "no match" if count == 0 else f"{count} match" + ("" if count == 1 else "es")


def hidden_matches(count):
    """What #results says of so many matches in hidden kinds."""
    return ("1 more match lies" if count == 1 else f"{count} more matches lie") + " in hidden kinds"


class Streets:
    """A fixture: its records, and the file or set stinfo reads."""

    def __init__(self, old, segments, addresses, names, title, named=False):
        self.old = old
        self.segments = segments
        self.addresses = addresses
        self.names = names
        self.title = title
        self.named = named  # shown with names from carried words

    def name(self, i):
        """The name segment i's carried word indexes, or None outside the
        names table; always None unless the page names segments."""
        carried = self.segments[i][4]
        return self.names[carried] if self.named and carried < len(self.names) else None

    def kind(self, i):
        word = self.segments[i][5]
        return word & 0x0F

    def map_kind(self, i):
        return OLD_TO_NEW_KIND.get(self.kind(i), 12) if self.old else self.kind(i)

    def subkind(self, i):
        word = self.segments[i][5]
        return (word >> 8) & 0x0F if self.old else (word >> 4) & 0x0F

    def ranges(self, i):
        if i >= len(self.addresses):
            return []
        a = self.addresses[i]
        return [a[0:2]] if self.old else [a[0:2], a[2:4]]

    def tags(self, i):
        if i >= len(self.addresses):
            return []
        return list(self.addresses[i][2:] if self.old else self.addresses[i][4:])

    def search(self, query):
        """Indices of the segments the query finds: its tokens are separated
        by blanks (spaces and tabs), and a tag, or a word of a shown name,
        is compared with those blanks removed and ASCII letters in lower
        case."""
        def clean(tag):
            return re.sub(r"[A-Z]", lambda m: m.group(0).lower(), re.sub(r"[ \t]", "", tag))
        tokens = [t for t in re.split(r"[ \t]+", query) if t]
        found = []
        for i in range(len(self.segments)):
            tags = [clean(t) for t in self.tags(i) if clean(t) not in ("", ".")]
            name = self.name(i)
            words = tags + ([clean(w) for w in re.split(r"[ \t]+", name) if clean(w)]
                            if name is not None else [])
            ok = True
            for token in tokens:
                if re.fullmatch(r"-?[0-9]+", token):
                    n = int(token)
                    ok &= token in tags or any(min(r) <= n <= max(r) for r in self.ranges(i))
                else:
                    ok &= clean(token) in words
            if ok:
                found.append(i)
        return found

    def write(self, folder, name):
        """Writes the file or set; returns what stinfo is given."""
        base = os.path.join(folder, name)
        if self.old:
            with open(base + ".st", "wb") as f:
                f.write(old_file(self.segments, self.addresses, self.names, self.title))
            return base + ".st"
        for ext, data in zip(("st1", "st2", "st3"),
                             new_set(self.segments, self.addresses, self.names, self.title)):
            with open(f"{base}.{ext}", "wb") as f:
                f.write(data)
        return base


# Known ranges and tags: ends in both orders, a negative range, a tag with
# a blank inside, tags holding "," ";" and a no-break space (0xA0, no
# blank), a tag that is a number, a "." and an empty tag, and a segment
# without an address record.
OLD = Streets(True, [
    (0, 0, 100, 0, 7, 0x0000),
    (100, 0, 200, 0, 8, 0x0101),
    (0, 0, 0, 100, 9, 0x0002),
    (0, 100, 100, 200, 10, 0x000F),
    (200, 0, 200, 200, 11, 0x0203),
    (100, 100, 200, 200, 12, 0x0001),
], [
    (100, 198, "N", "", "AVE"),
    (298, 200, "S", "x", "S\xa0T"),
    (1, 99, "N", "", "M N"),
    (-50, -10, "", "a,", "R;D"),
    (0, 0, ".", "", "12"),
], ["MAIN ST", "OAK AVE"], "Old test grid")

# A set: a right range apart from the left one, reversed ends, a kind no
# old file gives (5) and a segment without an address record.
NEW = Streets(False, [
    (0, 0, 50, 50, 1, 0x0301),
    (50, 50, 100, 0, 2, 0x0323),
    (100, 0, 150, 0, 3, 0x0305),
    (150, 0, 150, 100, 4, 0x030B),
], [
    (101, 199, 102, 200, "N", "N", "OAK", "OAK"),
    (1, 9, 20, 10, "E", "W", "ELM", "ELM"),
    (0, 0, 0, 0, ".", ".", ".", "."),
], ["OAK ST"], "New test set")

# More matches than the page lists at once (it lists the rest in pieces);
# every tenth segment is of old kind 1, the rest of old kind 0.
MANY = Streets(True, [(i * 10, 0, i * 10 + 10, 0, 0, int(i % 10 == 0)) for i in range(250)],
               [(i * 100, i * 100 + 98, "N", "", "AVE") for i in range(250)], ["A ST"], "Row")

# Names on the user's word: carried words 1, 1, 0 and 2 index the names
# table, and 7 lies outside it; a name needs escaping, and one holds two
# blanks.
NAMED = Streets(True, [
    (0, 0, 100, 0, 1, 0x0001),
    (100, 0, 200, 0, 1, 0x0001),
    (0, 0, 0, 100, 0, 0x0000),
    (0, 100, 100, 100, 2, 0x0002),
    (100, 100, 200, 100, 7, 0x0002),
], [
    (200, 298, "N", "", "AVE"),
    (300, 398, "N", "", "AVE"),
    (1, 99, "E", "", "ST"),
    (240, 260, "", "", ""),
    (250, 250, "W", "", ""),
], ["MAIN  ST", "WASHINGTON AVE", "<b>Elm</b> & \xc9"], "Named streets", named=True)

HOSTILE_TITLE = "</title></script><img src=x onerror=\"window.pwned=1\">'q\"&amp;"
# The last record's texts hold a backslash, C1 bytes (0x85, 0x9B), a tab,
# ESC, DEL and a no-break space.
HOSTILE = Streets(True, [
    (0, 0, 100, 0, 0, 0x0001),
    (0, 0, 0, 100, 0, 0x0002),
    (100, 0, 100, 100, 0, 0x0000),
], [
    (1, 9, "\"'", "</", "<b>&"),
    (10, 20, "<", ">", "<img"),
    (30, 40, "\\\x85", "\x9b\x07", "\x7f\xa0\tZ\x1b"),
], ["<img src=x onerror=pwned()>", "</script x>\"'", "<!--<script>",
                    "CAF\xc9 \\ \x07"], HOSTILE_TITLE)


# ---------------------------------------------------------------------------
# The browser.

DRIVER = None


def start_browser():
    for program in (CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            raise RuntimeError(f"{program} is missing (Debian: chromium, chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,800",
                     "--disable-dev-shm-usage", "--no-first-run", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def setUpModule():  # noqa: N802 (unittest's name)
    global DRIVER
    DRIVER = start_browser()


def tearDownModule():  # noqa: N802
    if DRIVER is not None:
        DRIVER.quit()


class PageTest(unittest.TestCase):
    """Writes the page of one fixture and opens it afresh for each test."""

    streets = None  # a Streets, or None for the bundled sample
    file_name = "streets"
    NAMES_OPTION = "--names-from-carried-word"

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="stinfo-viewer-")
        if cls.streets is None:
            segments, addresses = read_old_file(SAMPLE)
            cls.streets = Streets(True, segments, addresses, [], "")
            source = SAMPLE
        else:
            source = cls.streets.write(cls.folder, cls.file_name)
        cls.page = os.path.join(cls.folder, "map.html")
        cls.svg = os.path.join(cls.folder, "map.svg")
        # A fixture may have what stinfo reports as a problem (status 1),
        # such as a segment without an address record.
        named = [cls.NAMES_OPTION] if cls.streets.named else []
        for option, output in (("--html", cls.page), ("--svg", cls.svg)):
            run = subprocess.run([STINFO, *named, option, output, source], capture_output=True)
            if run.returncode not in (0, 1) or not os.path.exists(output):
                raise RuntimeError(f"stinfo {option}: {run.returncode} {run.stderr!r}")
        listing = subprocess.run([STINFO, "--records", source], capture_output=True)
        if listing.returncode not in (0, 1):
            raise RuntimeError(f"stinfo --records: {listing.returncode} {listing.stderr!r}")
        cls.listed = listed_tables(listing.stdout.decode("utf-8"))
        if len(cls.listed["segments"]) != len(cls.streets.segments):
            raise RuntimeError("the record listing does not list every segment")
        cls.source = source

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def setUp(self):
        DRIVER.get("about:blank")
        DRIVER.get_log("browser")
        DRIVER.get_log("performance")
        DRIVER.get("file://" + self.page)
        self.d = DRIVER

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def view_box(self):
        return [float(v) for v in self.js(
            "return document.getElementById('map').getAttribute('viewBox')").split()]

    def line(self, i):
        return self.d.find_element(By.CSS_SELECTOR, f'#map [data-segment="{i}"]')

    def results(self):
        return [int(e.get_attribute("data-segment"))
                for e in self.d.find_elements(By.CSS_SELECTOR, "#results [data-segment]")]

    def marked(self, cls):
        return sorted(int(e.get_attribute("data-segment"))
                      for e in self.d.find_elements(By.CSS_SELECTOR, f"#map .{cls}"))

    def type_query(self, query):
        box = self.d.find_element(By.ID, "search")
        # Typed over what is there, as a user does, so the page hears input.
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.BACKSPACE)
        if query:
            box.send_keys(query)
        return box

    def keys(self, *keys):
        for key in keys:
            ActionChains(self.d).send_keys(key).perform()

    def click_line(self, i):
        # A level or upright line has a box of no height or width, which
        # an element click refuses; the pointer goes to its middle instead.
        ActionChains(self.d).move_to_element(self.line(i)).click().perform()

    def stroke(self, i):
        """The stroke opacity and width of segment i (or, for -1, of a
        line of the map as it is drawn without a search)."""
        if i < 0:
            return 1.0, 3.0
        opacity, width = self.js("const style = getComputedStyle(arguments[0]);"
                                 "return [style.strokeOpacity, style.strokeWidth];", self.line(i))
        return float(opacity), float(width.rstrip("px"))

    def shown(self, i):
        return self.js("return getComputedStyle(arguments[0]).display", self.line(i)) != "none"

    def details(self):
        # textContent, as WebDriver's text turns a no-break space into a space.
        return dict(self.js("""return Array.from(document.querySelectorAll('#details tr'),
            row => [row.querySelector('th').textContent, row.querySelector('td').textContent])"""))

    def record(self, i):
        """The fields #details should show for segment i, by name: those
        `stinfo --records` prints for it."""
        s = self.listed["segments"][i]
        fields = {"index": s["index"], "end points": f"({s['x1']}, {s['y1']}) to "
                  f"({s['x2']}, {s['y2']})", "kind": s["kind"], "subkind": s["subkind"],
                  "carried": s["carried"]}
        word = "attributes" if "attributes" in s else "flags"
        fields[word] = s[word]
        if self.streets.named:
            # The name as the listing of the names table shows it.
            names = self.listed["street names"]
            carried = self.streets.segments[i][4]
            fields["name"] = (names[carried]["name"] if carried < len(names)
                              else "no name (not an index of the names table)")
        addresses = self.listed["addresses"]
        if i < len(addresses):
            fields.update((key, value) for key, value in addresses[i].items() if key != "index")
        else:
            fields["addresses"] = "no address record"
        return fields

    def assert_clean_log(self):
        errors = [e for e in self.d.get_log("browser") if e["level"] in ("SEVERE", "WARNING")]
        self.assertEqual(errors, [])
        requests = [json.loads(e["message"])["message"] for e in self.d.get_log("performance")]
        urls = [m["params"]["request"]["url"] for m in requests
                if m["method"] == "Network.requestWillBeSent"]
        self.assertEqual([u for u in urls if u != "file://" + self.page], [])
        self.assertEqual(self.js("return performance.getEntriesByType('resource').length"), 0)

    def assert_selected(self, i):
        self.assertEqual(self.marked("selected"), [i])
        # The map's segment is the one element of the page so marked.
        self.assertEqual(len(self.d.find_elements(By.CSS_SELECTOR, ".selected")), 1)
        shown = self.details()
        for key, value in self.record(i).items():
            self.assertEqual(shown.get(key), value, key)
        # The view is centred on the segment and holds it whole.
        x, y, width, height = self.view_box()
        x1, y1, x2, y2 = self.streets.segments[i][:4]
        self.assertAlmostEqual(x + width / 2, (x1 + x2) / 2, delta=0.01)
        self.assertAlmostEqual(y + height / 2, -(y1 + y2) / 2, delta=0.01)
        for px, py in ((x1, -y1), (x2, -y2)):
            self.assertTrue(x < px < x + width and y < py < y + height, (px, py))


class PageContent:
    """What every page must hold, for each fixture."""

    def test_loads_offline_with_one_element_per_segment(self):
        self.assertEqual(self.js("return document.readyState"), "complete")
        kinds = [int(e.get_attribute("data-kind"))
                 for e in self.d.find_elements(By.CSS_SELECTOR, "#map [data-segment]")]
        self.assertEqual(kinds, [self.streets.map_kind(i)
                                 for i in range(len(self.streets.segments))])
        indices = [int(e.get_attribute("data-segment"))
                   for e in self.d.find_elements(By.CSS_SELECTOR, "#map [data-segment]")]
        self.assertEqual(indices, list(range(len(self.streets.segments))))
        # North up: the larger y is drawn higher.
        top = max(range(len(self.streets.segments)), key=lambda i: max(self.streets.segments[i][1],
                                                                        self.streets.segments[i][3]))
        bottom = min(range(len(self.streets.segments)),
                     key=lambda i: min(self.streets.segments[i][1], self.streets.segments[i][3]))
        self.assertLess(self.line(top).rect["y"], self.line(bottom).rect["y"])
        policy = self.js("return document.querySelector('meta[http-equiv]').content")
        self.assertTrue(policy.startswith("default-src 'none';"), policy)
        self.assertNotIn("unsafe", policy)
        self.assertNotRegex(policy, r"https?:|file:|\*")
        self.assert_clean_log()

    def test_colours_and_legend_are_the_svg_maps(self):
        svg = read_bytes(self.svg).decode("utf-8")
        svg_colours = dict((int(k), c) for k, c in
                           re.findall(r'<g id="kind-(\d+)" stroke="(#[0-9a-f]{6})"', svg))
        for i in range(len(self.streets.segments)):
            colour = self.js("return getComputedStyle(arguments[0]).stroke", self.line(i))
            r, g, b = (int(v) for v in re.findall(r"\d+", colour))
            self.assertEqual(f"#{r:02x}{g:02x}{b:02x}", svg_colours[self.streets.map_kind(i)])
        counts = {}
        for i in range(len(self.streets.segments)):
            counts[self.streets.map_kind(i)] = counts.get(self.streets.map_kind(i), 0) + 1
        boxes = self.d.find_elements(By.CSS_SELECTOR, "#legend input[data-kind]")
        self.assertEqual([int(b.get_attribute("data-kind")) for b in boxes], sorted(counts))
        # The labels and counts are the SVG legend's, word for word.
        svg_legend = re.findall(r"<text[^>]*>(kind \d+[^<]*)</text>", svg)
        self.assertEqual(len(svg_legend), len(counts))
        self.assertEqual(self.d.find_element(By.ID, "legend").text.split("\n"), svg_legend)
        for kind, count in counts.items():
            self.assertRegex(self.d.find_element(By.ID, "legend").text,
                             rf"(^|\n)kind {kind} \([^\n]*\): {count} segments?(\n|$)")

    def test_hover_says_what_the_svg_tooltip_says(self):
        svg = read_bytes(self.svg).decode("utf-8")
        tooltips = re.findall(r"<title>(segment \d+:[^<]*)</title>", svg)
        unescape = {"&lt;": "<", "&gt;": ">", "&quot;": '"', "&amp;": "&"}
        for i in (0, len(self.streets.segments) - 1):
            ActionChains(self.d).move_to_element(self.line(i)).perform()
            expected = next(t for t in tooltips if t.startswith(f"segment {i}:"))
            expected = re.sub("&(lt|gt|quot|amp);", lambda m: unescape[m.group(0)], expected)
            self.assertEqual(self.js("return document.getElementById('hover').textContent"),
                             expected)


class SampleTest(PageContent, PageTest):
    streets = None

    def test_search_by_tag_and_number(self):
        for query in ("N", "150", "150 n", "ave 250"):
            with self.subTest(query=query):
                self.type_query(query)
                self.assertEqual(self.results(), self.streets.search(query))

    def test_title(self):
        self.assertEqual(self.d.find_element(By.ID, "title").text,
                         "Springfield Heights - downtown grid")

    def test_a_small_window_keeps_most_of_it_for_the_map(self):
        for width, height in ((420, 640), (360, 740), (640, 420)):
            with self.subTest(window=(width, height)):
                self.d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
                try:
                    self.d.get("file://" + self.page)
                    board = self.d.find_element(By.ID, "map").rect
                    self.assertGreaterEqual(board["width"] * board["height"],
                                            0.5 * width * height, board)
                    # The panel is in the window, and a record shown in it
                    # leaves the map's size alone.
                    side = self.d.find_element(By.ID, "side").rect
                    self.assertGreater(side["width"] * side["height"], 0.1 * width * height)
                    self.assertLessEqual(side["x"] + side["width"], width + 0.5)
                    self.assertLessEqual(side["y"] + side["height"], height + 0.5)
                    self.assertLessEqual(self.js("return document.documentElement.scrollWidth"),
                                         width)
                    self.type_query("150").send_keys(Keys.ENTER)
                    self.assertEqual(self.d.find_element(By.ID, "map").rect, board)
                    self.assertTrue(self.details())
                    # The record's first rows are in the panel's view, and
                    # only the panel scrolled, not the page.
                    self.assert_details_in_view()
                    self.js("document.getElementById('side').scrollTop = 0")
                    self.d.find_element(By.ID, "zoom-reset").click()
                    self.click_line(len(self.streets.segments) - 1)
                    self.assert_details_in_view()
                finally:
                    self.d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


    def assert_details_in_view(self):
        side = self.d.find_element(By.ID, "side").rect
        rows = self.d.find_elements(By.CSS_SELECTOR, "#details tr")
        for row in rows[:3]:
            rect = row.rect
            self.assertGreaterEqual(rect["y"], side["y"] - 0.5, rect)
            self.assertLessEqual(rect["y"] + rect["height"], side["y"] + side["height"] + 0.5,
                                 (rect, side))
        self.assertEqual(self.js("return [window.scrollX, window.scrollY,"
                                 " document.scrollingElement.scrollTop]"), [0, 0, 0])


class SearchAndSelect:
    """Search, selection, zoom and the legend, on a builder fixture."""

    QUERIES = ()

    def test_search(self):
        for query in self.QUERIES + ("999999", ".", ""):
            with self.subTest(query=query):
                self.type_query(query)
                expected = self.streets.search(query) if query else []
                self.assertEqual(self.results(), expected)
                self.assertEqual(self.marked("match"), expected)
                text = self.d.find_element(By.ID, "results").text
                self.assertEqual(text == "no match", bool(query) and not expected, text)
                self.assertEqual(self.d.find_element(By.ID, "match-count").text,
                                 match_count(len(expected)) if query else "")
                # While a query is active the matches stand out: drawn
                # whole and wider, the rest dimmed.
                for i in range(len(self.streets.segments)):
                    opacity, width = self.stroke(i)
                    if not query or i in expected:
                        self.assertEqual(opacity, 1, i)
                    else:
                        self.assertLessEqual(opacity, 0.3, i)
                    if i in expected:
                        self.assertGreaterEqual(width, 2 * self.stroke(-1)[1], i)
        self.assertEqual(self.marked("match"), [])

    def test_select_through_a_result_the_map_and_enter(self):
        last = len(self.streets.segments) - 1
        query = self.QUERIES[0]
        self.type_query(query)
        found = self.streets.search(query)
        self.d.find_element(By.CSS_SELECTOR, f'#results [data-segment="{found[-1]}"]').click()
        self.assert_selected(found[-1])
        self.d.find_element(By.ID, "zoom-reset").click()
        self.click_line(last)
        self.assert_selected(last)
        self.type_query(query).send_keys(Keys.ENTER)
        self.assert_selected(found[0])
        self.assert_clean_log()

    def test_zoom_buttons_keys_wheel_and_drag(self):
        whole = self.view_box()
        centre = (whole[0] + whole[2] / 2, whole[1] + whole[3] / 2)

        def check(factor):
            x, y, width, height = self.view_box()
            self.assertAlmostEqual(width, whole[2] * factor, delta=whole[2] * 1e-3)
            self.assertAlmostEqual(height, whole[3] * factor, delta=whole[3] * 1e-3)
            self.assertAlmostEqual(x + width / 2, centre[0], delta=whole[2] * 1e-3)
            self.assertAlmostEqual(y + height / 2, centre[1], delta=whole[3] * 1e-3)

        self.d.find_element(By.ID, "zoom-in").click()
        check(1 / 1.5)
        self.d.find_element(By.ID, "zoom-out").click()
        self.d.find_element(By.ID, "zoom-out").click()
        check(1.5)
        self.d.find_element(By.ID, "zoom-reset").click()
        check(1)
        self.keys("+", "+")
        check(1 / 2.25)
        self.keys("-")
        check(1 / 1.5)
        self.keys("0")
        check(1)
        # The wheel zooms in at the pointer: the map point under it stays.
        board = self.d.find_element(By.ID, "map")
        rect = board.rect
        offset = (-rect["width"] / 4, -rect["height"] / 4)  # from the centre

        def under_pointer():
            x, y, width, height = self.view_box()
            return (x + width * (0.5 + offset[0] / rect["width"]),
                    y + height * (0.5 + offset[1] / rect["height"]))
        before = under_pointer()
        ActionChains(self.d).scroll_from_origin(
            ScrollOrigin.from_element(board, int(offset[0]), int(offset[1])), 0, -100).perform()
        self.assertLess(self.view_box()[2], whole[2] * 0.99)
        for a, b in zip(under_pointer(), before):
            self.assertAlmostEqual(a, b, delta=whole[2] * 0.01)
        # A drag moves the map with the pointer.
        self.keys("0")
        per_pixel = whole[2] / rect["width"]
        ActionChains(self.d).move_to_element(board).click_and_hold().move_by_offset(
            40, 30).move_by_offset(40, 30).release().perform()
        x, y, _, _ = self.view_box()
        self.assertAlmostEqual(x, whole[0] - 80 * per_pixel, delta=2 * per_pixel)
        self.assertAlmostEqual(y, whole[1] - 60 * per_pixel, delta=2 * per_pixel)
        self.assertEqual(self.marked("selected"), [], "a drag selects nothing")

    def test_follows_the_window_size(self):
        def aspects():
            _, _, width, height = self.view_box()
            rect = self.d.find_element(By.ID, "map").rect
            return width / height, rect["width"] / rect["height"], rect["width"]

        def whole_map_shown():
            x, y, width, height = self.view_box()
            for s in self.streets.segments:
                for px, py in ((s[0], -s[1]), (s[2], -s[3])):
                    self.assertTrue(x < px < x + width and y < py < y + height, (px, py))
        before = self.d.get_window_size()
        try:
            wide = aspects()
            self.d.set_window_size(700, 900)
            WebDriverWait(self.d, 5).until(lambda d: aspects()[2] < wide[2])
            view, board, _ = aspects()
            self.assertAlmostEqual(view, board, delta=0.01)
            whole_map_shown()
        finally:
            self.d.set_window_size(before["width"], before["height"])

    def test_kind_switched_off_and_on(self):
        kind = self.streets.map_kind(0)
        other = next(i for i in range(len(self.streets.segments))
                     if self.streets.map_kind(i) != kind)
        box = self.d.find_element(By.CSS_SELECTOR, f'#legend input[data-kind="{kind}"]')

        def shown():
            return [self.shown(i) for i in range(len(self.streets.segments))]

        def halo_on(i):
            """Whether the selection's halo is drawn, over segment i."""
            halo = self.js("""const halo = document.querySelector('#selection > *');
                for (let e = halo; e; e = e.parentElement) {
                  if (getComputedStyle(e).display === 'none') return null;
                }
                if (!halo) return null;
                const box = halo.getBoundingClientRect();
                return [box.x + box.width / 2, box.y + box.height / 2];""")
            if halo is None:
                return False
            line = self.js("const box = arguments[0].getBoundingClientRect();"
                           "return [box.x + box.width / 2, box.y + box.height / 2];", self.line(i))
            return all(abs(a - b) < 1 for a, b in zip(halo, line))

        self.click_line(0)  # selected: its halo goes and comes with it
        self.assertTrue(all(shown()) and halo_on(0))
        box.click()
        self.assertEqual(shown(), [self.streets.map_kind(i) != kind
                                   for i in range(len(self.streets.segments))])
        self.assertFalse(halo_on(0))
        box.click()
        self.assertTrue(all(shown()) and halo_on(0))
        # While the kind is off, a segment of another kind has its halo.
        box.click()
        self.d.find_element(By.ID, "zoom-reset").click()
        self.click_line(other)
        self.assert_selected(other)
        self.assertTrue(halo_on(other))
        # A search leaves the hidden kind out of its results and its count,
        # and says how many more matches lie in it.
        query = str(min(self.streets.ranges(0)[0]))
        found = self.streets.search(query)
        of_kind = [i for i in found if self.streets.map_kind(i) == kind]
        self.assertIn(0, of_kind)
        self.type_query(query).send_keys(Keys.ENTER)
        listed = [i for i in found if i not in of_kind]
        self.assertEqual(self.results(), listed)
        self.assertEqual(self.marked("match"), listed)
        self.assertEqual(self.d.find_element(By.ID, "match-count").text, match_count(len(listed)))
        self.assertEqual(self.d.find_element(By.CSS_SELECTOR, "#results .hidden-matches").text,
                         hidden_matches(len(of_kind)))
        if listed:
            self.assert_selected(listed[0])
        else:
            self.assert_selected(other)
        # Switched on again, the kind's matches are listed at once.
        box.click()
        self.assertEqual(self.results(), found)
        self.assertEqual(self.d.find_elements(By.CSS_SELECTOR, "#results .hidden-matches"), [])
        self.assertEqual(self.d.find_element(By.ID, "match-count").text, match_count(len(found)))

    def test_scale_bar_and_pointer(self):
        board = self.d.find_element(By.ID, "map")

        def per_pixel():
            return self.view_box()[2] / board.rect["width"]

        def scale():
            """The bar's length in map units, checked against its label."""
            label = self.d.find_element(By.ID, "scale-label").text
            shown = re.fullmatch(r"([0-9]+(?:\.[0-9]+)?) map units?", label)
            self.assertTrue(shown, label)
            units = float(shown.group(1))
            self.assertEqual(label.endswith("units"), units != 1, label)
            mantissa = units / 10 ** math.floor(math.log10(units) + 1e-9)
            self.assertTrue(any(abs(mantissa - m) < 1e-6 for m in (1, 2, 5)), label)
            pixels = self.d.find_element(By.ID, "scale-bar").rect["width"]
            self.assertAlmostEqual(pixels * per_pixel(), units, delta=1.5 * per_pixel())
            # A round length of at most a quarter of the view's width.
            self.assertLessEqual(pixels, board.rect["width"] / 4 + 1)
            self.assertGreater(pixels, board.rect["width"] / 10 - 1)
            return units
        whole = scale()
        self.keys("+", "+", "+", "+")
        closer = scale()
        self.assertLess(closer, whole / 2)
        self.d.find_element(By.ID, "zoom-reset").click()
        self.assertEqual(scale(), whole)

        # The pointer over each end of a segment shows that end's
        # coordinates, to the pixel.
        def point_at(x, y):
            left, top, width, height = self.view_box()
            rect = board.rect
            px = (x - left) / width * rect["width"]
            py = (-y - top) / height * rect["height"]
            ActionChains(self.d).move_to_element_with_offset(
                board, int(round(px - rect["width"] / 2)),
                int(round(py - rect["height"] / 2))).perform()
            text = self.d.find_element(By.ID, "pointer").text
            shown = re.fullmatch(r"\((-?[0-9.]+), (-?[0-9.]+)\)", text)
            self.assertTrue(shown, text)
            return float(shown.group(1)), float(shown.group(2))
        x1, y1, x2, y2 = self.streets.segments[-1][:4]
        for x, y in ((x1, y1), (x2, y2)):
            shown_x, shown_y = point_at(x, y)
            self.assertAlmostEqual(shown_x, x, delta=1.5 * per_pixel() + 0.5)
            self.assertAlmostEqual(shown_y, y, delta=1.5 * per_pixel() + 0.5)
        ActionChains(self.d).move_to_element(self.d.find_element(By.ID, "title")).perform()
        self.assertEqual(self.d.find_element(By.ID, "pointer").text, "")

    def test_zoom_stops_at_its_limits(self):
        board = self.d.find_element(By.ID, "map")
        whole = self.view_box()
        self.click_line(0)
        # Far in: a view of a few map units, still drawn, and no closer.
        self.keys(*["+"] * 40)
        x, y, width, height = self.view_box()
        self.assertTrue(1 <= min(width, height) <= 16, (width, height))
        rect = board.rect
        centre = self.js("return document.elementFromPoint(arguments[0], arguments[1])",
                         rect["x"] + rect["width"] / 2, rect["y"] + rect["height"] / 2)
        self.assertEqual(centre.get_attribute("data-segment"), "0")
        self.keys("+")
        self.assertEqual(self.view_box(), [x, y, width, height])
        # Far out: a few times the whole map, and no farther.
        self.keys(*["-"] * 60)
        farthest = self.view_box()
        self.assertTrue(2 * whole[2] <= farthest[2] <= 10 * whole[2], farthest)
        self.d.find_element(By.ID, "zoom-out").click()
        self.assertEqual(self.view_box(), farthest)
        # A wheel turned sideways alone leaves the zoom alone.
        self.keys("0")
        ActionChains(self.d).scroll_from_origin(ScrollOrigin.from_element(board), 100, 0).perform()
        self.assertEqual(self.view_box(), whole)

    def test_keys_zoom_after_a_legend_click_but_not_in_the_search_box(self):
        whole = self.view_box()
        box = self.d.find_element(By.CSS_SELECTOR, "#legend input[data-kind]")
        box.click()
        box.click()
        self.keys("+")
        self.assertAlmostEqual(self.view_box()[2], whole[2] / 1.5, delta=whole[2] * 1e-3)
        self.keys("0")
        self.assertEqual(self.view_box(), whole)
        self.type_query("-")
        self.assertEqual(self.view_box(), whole)


class OldFileTest(PageContent, SearchAndSelect, PageTest):
    streets = OLD
    QUERIES = ("n", "150", "150 N", "250", "N ave", "mn", "12", "-20", "x", "S 150", "0",
               "r;d", "a, -20", "s\xa0t", "st")


class NewSetTest(PageContent, SearchAndSelect, PageTest):
    streets = NEW
    QUERIES = ("elm", "150", "15", "w", "elm 5", "E W", "0", "oak 150", "oak 15")


class NamesTest(PageContent, PageTest):
    """--names-from-carried-word: the page names each segment by the name
    its carried word indexes, shows it, and searches it."""
    streets = NAMED

    def test_names_are_shown_and_searched(self):
        for query in ("250 washington", "washington", "Washington ave 350", "main st", "st",
                      "250", "&", "<b>elm</b>", "elm", "mainst"):
            with self.subTest(query=query):
                self.type_query(query)
                expected = self.streets.search(query)
                self.assertEqual(self.results(), expected)
                self.assertEqual(self.d.find_element(By.ID, "match-count").text,
                                 match_count(len(expected)))
        self.type_query("250 washington")
        self.assertEqual(self.results(), [0])
        item = self.d.find_element(By.CSS_SELECTOR, '#results [data-segment="0"]')
        self.assertEqual(item.text, 'segment 0: 200 to 298 "N" "AVE" "WASHINGTON AVE"')
        item.click()
        self.assert_selected(0)
        self.assertEqual(self.details()["name"], '"WASHINGTON AVE"')
        for i in range(len(self.streets.segments)):
            self.d.find_element(By.ID, "zoom-reset").click()
            self.click_line(i)
            self.assert_selected(i)
        self.assertIn("names", self.d.find_element(By.ID, "search-note").text)
        self.assertEqual(self.d.find_elements(By.TAG_NAME, "b"), [])
        self.assert_clean_log()

    def test_the_sample_finds_a_block_by_its_street(self):
        segments, addresses = read_old_file(SAMPLE)
        names = [row["name"].strip('"') for row in listed_tables(subprocess.run(
            [STINFO, "--records", SAMPLE], capture_output=True).stdout.decode())["street names"]]
        sample = Streets(True, segments, addresses, names, "", named=True)
        expected = sample.search("250 washington")
        self.assertEqual(expected, [i for i, s in enumerate(segments)
                                    if names[s[4]] == "WASHINGTON AVE"
                                    and min(addresses[i][:2]) <= 250 <= max(addresses[i][:2])])
        self.assertTrue(expected)
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "sample.html")
            subprocess.run([STINFO, self.NAMES_OPTION, "--html", page, SAMPLE], check=True,
                           capture_output=True)
            self.d.get("file://" + page)
            self.type_query("250 washington").send_keys(Keys.ENTER)
            self.assertEqual(self.results(), expected)
            self.assertEqual(self.details()["name"], '"WASHINGTON AVE"')

    def test_without_the_option_no_name_is_shown(self):
        with tempfile.TemporaryDirectory() as folder:
            source = self.streets.write(folder, "plain")
            page = os.path.join(folder, "plain.html")
            subprocess.run([STINFO, "--html", page, source], capture_output=True)
            self.d.get("file://" + page)
            self.type_query("washington")
            self.assertEqual(self.d.find_element(By.ID, "results").text, "no match")
            self.click_line(0)
            self.assertNotIn("name", self.details())


class HostileTextTest(PageContent, PageTest):
    streets = HOSTILE
    file_name = "<i>&\"'streets"

    def test_texts_show_as_text_and_nothing_runs(self):
        self.assertEqual(self.d.find_element(By.ID, "title").text, HOSTILE_TITLE)
        self.assertEqual(self.d.title, HOSTILE_TITLE + " - street map")
        self.assertTrue(self.d.find_element(By.ID, "source").text.startswith(self.source + ": "))
        self.assertEqual(self.d.find_elements(By.TAG_NAME, "i"), [])
        self.d.find_element(By.ID, "names-summary").click()
        self.assertEqual([e.text for e in self.d.find_elements(By.CSS_SELECTOR, "#names li")],
                         [row["name"] for row in self.listed["street names"]])
        for i in range(len(HOSTILE.segments)):
            self.d.find_element(By.ID, "zoom-reset").click()
            self.click_line(i)
            self.assert_selected(i)
        self.d.find_element(By.ID, "zoom-reset").click()
        self.click_line(0)
        self.assertEqual(self.details()["tag1"], '"\\"\'"')
        self.assertEqual(self.details()["tag3"], '"<b>&"')
        self.type_query("<img")
        self.assertEqual(self.results(), [1])
        self.assertEqual(self.d.find_elements(By.TAG_NAME, "img"), [])
        self.assertEqual(self.d.find_elements(By.TAG_NAME, "b"), [])
        self.assertIsNone(self.js("return window.pwned"))
        self.assertEqual(len(self.d.find_elements(By.TAG_NAME, "script")), 2)
        self.assert_clean_log()


class EmptyFileTest(PageTest):
    streets = Streets(True, [], [], [], "Nothing here")

    def test_a_file_without_segments(self):
        self.assertEqual(self.d.find_elements(By.CSS_SELECTOR, "[data-segment]"), [])
        self.assertEqual(self.d.find_element(By.ID, "legend").text, "no segments")
        self.type_query("12")
        self.assertEqual(self.d.find_element(By.ID, "results").text, "no match")
        self.d.find_element(By.ID, "zoom-in").click()
        self.assert_clean_log()


class ManyMatchesTest(PageTest):
    streets = MANY

    def wait_for_results(self, count):
        WebDriverWait(self.d, 10).until(lambda d: len(self.results()) >= count)
        return self.results()

    def test_every_match_is_listed_in_order(self):
        self.type_query("ave")
        self.assertEqual(self.wait_for_results(250), list(range(250)))
        self.assertEqual(self.marked("match"), list(range(250)))
        self.assertEqual(self.d.find_element(By.ID, "match-count").text, "250 matches")
        # A new query while the pieces of the last are still coming.
        self.type_query("ave")
        self.type_query("150 ave")
        self.js("return new Promise(done => setTimeout(done, 200))")
        self.assertEqual(self.results(), MANY.search("150 ave"))
        self.assertEqual(self.results(), [1])

    def test_the_line_on_hidden_kinds_stays_after_every_piece(self):
        self.d.find_element(By.CSS_SELECTOR, '#legend input[data-kind="3"]').click()
        self.type_query("ave")
        shown = [i for i in range(250) if i % 10 != 0]
        self.assertEqual(self.wait_for_results(len(shown)), shown)
        self.assertEqual(self.d.find_element(By.ID, "match-count").text, "225 matches")
        last = self.d.find_element(By.CSS_SELECTOR, "#results > li:last-child")
        self.assertEqual(last.get_attribute("class"), "hidden-matches")
        self.assertEqual(last.text, hidden_matches(25))


class ProgramTest(unittest.TestCase):
    """The option itself: standard output, and what it cannot write."""

    def test_dash_writes_the_same_page_to_standard_output(self):
        with tempfile.TemporaryDirectory() as folder:
            page = os.path.join(folder, "map.html")
            subprocess.run([STINFO, "--html", page, SAMPLE], check=True)
            shown = subprocess.run([STINFO, "--html", "-", SAMPLE], check=True,
                                   capture_output=True)
            self.assertEqual(shown.stdout, read_bytes(page))
            both = subprocess.run([STINFO, "--html", "-", "--json", SAMPLE], capture_output=True)
            self.assertEqual(both.returncode, 2)
            self.assertEqual(both.stdout, b"")
            missing = subprocess.run([STINFO, "--html", os.path.join(folder, "no", "map.html"),
                                      SAMPLE], capture_output=True)
            self.assertEqual(missing.returncode, 2)
            self.assertIn(b"cannot create: no such folder", missing.stderr)
            with open("/dev/full", "wb") as full:
                lost = subprocess.run([STINFO, "--html", "-", SAMPLE], stdout=full,
                                      stderr=subprocess.PIPE)
            self.assertEqual(lost.returncode, 2)
            self.assertIn(b"standard output: cannot write", lost.stderr)


def main():
    global STINFO, SAMPLE
    parser = argparse.ArgumentParser()
    parser.add_argument("--stinfo", required=True)
    parser.add_argument("--sample", required=True)
    args, rest = parser.parse_known_args()
    STINFO, SAMPLE = os.path.abspath(args.stinfo), os.path.abspath(args.sample)
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    except WebDriverException as error:
        print(f"the browser did not start: {error}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
