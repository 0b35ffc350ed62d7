"""Street files for the driver's tests, made at test time, and the programs.

The encoders here are the tests' own, written from the format document and
sharing nothing with the code under test. The programs and the plugin
folder come from the environment CTest sets (see CMakeLists.txt).
"""
import json
import os
import random
import shutil
import struct
import subprocess
import tempfile
import unittest

from osgeo import gdal, ogr

STINFO = os.environ.get("STINFO_PROGRAM", "")
V2TO3 = os.environ.get("V2TO3_PROGRAM", "")
MAKE_BENCH = os.environ.get("MAKE_BENCH_STREET_FILE", "")
SAMPLE = os.environ.get("SAMPLE_FILE", "")
PLUGINS = os.environ.get("GDAL_DRIVER_PATH", "")


GDAL_VERSION = int(gdal.VersionInfo("VERSION_NUM"))


def gdal_at_least(major, minor):
    return GDAL_VERSION >= major * 1000000 + minor * 10000


class Messages:
    """GDAL's errors and warnings while it lives, as (level, text), in the
    order GDAL gave them, with Python's exceptions off meanwhile: from GDAL
    3.7 on, a call that fails with exceptions on carries its messages in
    the exception's text (the last one, then "May be caused by: " and the
    earlier ones) and no error handler sees them; with exceptions off every
    GDAL hands each message to the handler, and a call answers None or an
    error code instead of raising."""

    def __enter__(self):
        self.seen = []
        self.exceptions = (gdal.GetUseExceptions(), ogr.GetUseExceptions())
        gdal.DontUseExceptions()
        ogr.DontUseExceptions()
        gdal.PushErrorHandler(lambda level, _no, text: self.seen.append((level, text)))
        return self

    def __exit__(self, *exc):
        gdal.PopErrorHandler()
        for module, on in zip((gdal, ogr), self.exceptions):
            if on:
                module.UseExceptions()

    def texts(self, level):
        return [t for lv, t in self.seen if lv == level]


def field(text, width):
    """A text in a field of width bytes: its bytes, a terminator, zeros."""
    data = text.encode("latin-1") if isinstance(text, str) else text
    return (data + b"\0" * width)[:width]


def old_file(segments, names, addresses, title="Test map", parameters="0.5 1 2 3 4 5 6 7",
             header="Street File Version 2.0", tail=b""):
    """An old street file. segments: (x1, y1, x2, y2, word, attributes);
    addresses: (first, tag1, second, tag2, tag3)."""
    out = field(header, 100) + struct.pack("<h", len(segments) - 1)
    for x1, y1, x2, y2, word, attributes in segments:
        out += struct.pack("<hhhhHH", x1, x2, y1, y2, word, attributes)
    out += struct.pack("<h", len(names) - 1)
    out += b"".join(field(n, 30) for n in names)
    out += field(title, 100) + field(parameters, 100)
    for first, tag1, second, tag2, tag3 in addresses:
        out += (struct.pack("<i", first) + field(tag1, 3) + struct.pack("<i", second) +
                field(tag2, 3) + field(tag3, 6))
    return out + tail


def st1_bytes(title, p1_bits, segments, bounds):
    """A segment file; segments: (x1, y1, x2, y2, word, flags)."""
    head = (field("STREET FILE1", 25) + field("V3.0", 10) + field(title, 85) +
            struct.pack("<ii", 0, len(segments) - 1) + p1_bits + b"\0" * 32 +
            struct.pack("<hhhh", *bounds))
    head += b"\0" * (300 - len(head))
    return head + b"".join(struct.pack("<hhhhHHH", x1, y1, x2, y2, w, 0, f)
                           for x1, y1, x2, y2, w, f in segments)


def st2_bytes(addresses):
    """An address file; addresses: (lf, lt, rf, rt, ltag1, rtag1, ltag3, rtag3)."""
    head = field("STREET FILE2", 40) + field("V3.0", 10) + b"\0" * 250
    return head + b"".join(struct.pack("<iiii", *a[:4]) + field(a[4], 3) + field(a[5], 3) +
                           field(a[6], 6) + field(a[7], 6) for a in addresses)


def st3_bytes(names):
    head = field("STREET FILE3", 40) + field("V3.0", 10) + struct.pack("<i", len(names) - 1)
    head += b"\0" * (300 - len(head))
    return head + b"".join(field(n, 30) for n in names)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def random_old_file(seed, segments=None):
    """A seeded random old file the translator converts Complete."""
    rng = random.Random(seed)
    count = segments if segments is not None else rng.randint(2, 60)
    tags = ["", "N", "S", "E", "W", "NW", " e"]
    tag3s = ["", "AVE", "ST", "BLVD", "RD", " CT ", "LN"]
    segs = [(rng.randint(-32768, 32767), rng.randint(-32768, 32767), rng.randint(-32768, 32767),
             rng.randint(-32768, 32767), rng.randint(0, 65535),
             rng.randint(0, 15) | (rng.randint(0, 15) << 8) | (rng.randint(0, 15) << 4))
            for _ in range(count)]
    # No blank at either end: a DBF keeps none there.
    names = ["".join(rng.choice("ABCDEFGH IJKL\xc9\xe8") for _ in range(rng.randint(0, 29))).strip()
             for _ in range(rng.randint(0, 40))]
    # Sometimes fewer address records than segments, as an incomplete set has.
    with_address = count if rng.random() < 0.7 else rng.randint(0, count)
    addrs = [(rng.randint(-5, 100000), rng.choice(tags), rng.randint(-5, 100000),
              rng.choice(tags), rng.choice(tag3s)) for _ in range(with_address)]
    title = "Random map %d \xe9" % seed
    p1 = rng.choice(["0.25", "1e-3", "-0", "12345.678", "3"])
    return old_file(segs, names, addrs, title=title, parameters=p1 + " 1 2 3 4 5 6 7")


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def translate(old_path, base):
    """The set v2to3 makes of old_path under base (in old_path's folder)."""
    folder = os.path.dirname(old_path)
    stem = os.path.splitext(os.path.basename(old_path))[0]
    result = subprocess.run([V2TO3], input=f"{stem}\n{os.path.basename(base)}\n".encode(),
                            capture_output=True, cwd=folder)
    if result.returncode != 0 or not os.path.exists(base + ".st1"):
        raise AssertionError(f"v2to3 failed on {old_path}: {result.stdout!r} {result.stderr!r}")


def stinfo_json(path):
    result = run([STINFO, "--json", path])
    return json.loads(result.stdout)


class ScratchTest(unittest.TestCase):
    """A test in a fresh folder, with the programs it needs checked."""

    def setUp(self):
        for name, value in [("STINFO_PROGRAM", STINFO), ("V2TO3_PROGRAM", V2TO3),
                            ("GDAL_DRIVER_PATH", PLUGINS)]:
            if not value:
                self.fail(f"{name} is not set (the tests run under ctest)")
        for tool in ["ogrinfo", "ogr2ogr"]:
            if shutil.which(tool) is None:
                self.fail(f"{tool} is missing (Debian: gdal-bin)")
        self.dir = tempfile.mkdtemp(prefix="driver-test-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def ogr2ogr(self, *args, ok=True):
        result = run(["ogr2ogr", *args], cwd=self.dir)
        if ok and result.returncode != 0:
            self.fail(f"ogr2ogr {' '.join(args)} failed: {result.stderr}")
        return result

    def snapshot(self):
        """Every file under the folder with its bytes, but for GDAL's own
        sidecar of a GeoPackage (NAME.gpkg.aux.xml), which GDAL writes from
        3.10 on when it closes a GeoPackage with dataset metadata that it
        opened to read (see PamSidecar in driver_write_test.py)."""
        files = {}
        for root, _dirs, names in os.walk(self.dir):
            for name in names:
                full = os.path.join(root, name)
                if name.endswith(".gpkg.aux.xml") and os.path.exists(full[:-len(".aux.xml")]):
                    continue
                files[os.path.relpath(full, self.dir)] = read(full)
        return files
