"""Writing a set through the StreetFile driver: round trips through the
usual formats, an edit, the refusals, an existing set, a full disk."""
import glob
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import time
import unittest

from osgeo import gdal, ogr

import street_files as sf
from street_files import Messages, ScratchTest

gdal.UseExceptions()

# The text fields of each file of a set, (offset, width) in a header and
# in a record; bytes behind a terminator carry nothing.
TEXTS = {".st1": ([(0, 25), (25, 10), (35, 85)], 14, []),
         ".st2": ([(0, 40), (40, 10)], 34, [(16, 3), (19, 3), (22, 6), (28, 6)]),
         ".st3": ([(0, 40), (40, 10)], 30, [(0, 30)])}


def masked(ext, data):
    """The bytes with every byte behind a text's terminator zero."""
    out = bytearray(data)
    header, size, fields = TEXTS[ext]

    def clear(at, width):
        end = out.find(b"\0", at, at + width)
        if end >= 0:
            out[end:at + width] = bytes(at + width - end)
    for at, width in header:
        clear(at, width)
    for start in range(300, len(out) - size + 1, size):
        for at, width in fields:
            clear(start + at, width)
    return bytes(out)


def set_options(base):
    """-dsco TITLE and P1_BITS of a set, for formats without metadata."""
    st1 = sf.read(base + ".st1")
    title = st1[35:120].split(b"\0")[0].decode("latin-1")
    return ["-dsco", "TITLE=" + title, "-dsco", "P1_BITS=" + st1[128:136].hex().upper()]


class RoundTrip(ScratchTest):
    def assert_same_set(self, made, written, old):
        for ext in [".st1", ".st2", ".st3"]:
            data = sf.read(written + ext)
            self.assertEqual(data, masked(ext, data), written + ext + ": bytes behind a terminator")
            self.assertEqual(masked(ext, sf.read(written + ext)), masked(ext, sf.read(made + ext)),
                             written + ext)
        result = sf.run([sf.STINFO, "--compare", old, written + ".st1"])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_random_sets_through_four_formats(self):
        # Seeds 5 and 6 make a map of one segment (the fixed box) and of none.
        for seed, segments in [(1, None), (2, None), (3, None), (4, None), (5, 1), (6, 0)]:
            with self.subTest(seed=seed):
                old = self.path(f"old{seed}.st")
                sf.write(old, sf.random_old_file(seed, segments))
                made = self.path(f"made{seed}")
                sf.translate(old, made)
                self.round_trips(seed, old, made)

    def round_trips(self, seed, old, made):
        options = set_options(made)
        gpkg = self.path(f"r{seed}.gpkg")
        self.ogr2ogr("-f", "GPKG", gpkg, made + ".st1")
        self.ogr2ogr("-f", "StreetFile", self.path(f"g{seed}.st1"), gpkg)
        self.assert_same_set(made, self.path(f"g{seed}"), old)
        shp = self.path(f"shp{seed}")
        self.ogr2ogr("-f", "ESRI Shapefile", shp, made + ".st1")
        self.ogr2ogr("-f", "StreetFile", self.path(f"s{seed}.st1"), shp, *options)
        self.assert_same_set(made, self.path(f"s{seed}"), old)
        csv = self.path(f"csv{seed}")
        self.ogr2ogr("-f", "CSV", csv, made + ".st1", "-lco", "GEOMETRY=AS_WKT")
        back = self.ogr2ogr("-f", "StreetFile", self.path(f"c{seed}.st1"), csv, *options)
        self.assertIn("fields a set does not hold, ignored: segments.WKT", back.stderr)
        self.assert_same_set(made, self.path(f"c{seed}"), old)
        for layer in ["segments", "street_names"]:
            self.ogr2ogr("-f", "GeoJSON", self.path(f"{layer}{seed}.geojson"), made + ".st1", layer)
        vrt = self.path(f"j{seed}.vrt")
        with open(vrt, "w") as f:
            f.write("<OGRVRTDataSource>" + "".join(
                f'<OGRVRTLayer name="{layer}"><SrcDataSource>{self.path(layer + str(seed))}.geojson'
                f"</SrcDataSource></OGRVRTLayer>" for layer in ["segments", "street_names"]) +
                "</OGRVRTDataSource>")
        self.ogr2ogr("-f", "StreetFile", self.path(f"j{seed}.st1"), vrt, *options)
        self.assert_same_set(made, self.path(f"j{seed}"), old)


def sample_package(test):
    """The sample's set and a GeoPackage of it, in the test's folder."""
    shutil.copy(sf.SAMPLE, test.path("springfield.st"))
    sf.translate(test.path("springfield.st"), test.path("spring3"))
    test.ogr2ogr("-f", "GPKG", test.path("spring3.gpkg"), test.path("spring3.st1"))
    return test.path("spring3.gpkg")


class Edit(ScratchTest):
    def test_an_edit_shows_in_stinfo(self):
        gpkg = sample_package(self)
        before = sf.stinfo_json(self.path("spring3.st1"))
        ds = gdal.OpenEx(gpkg, gdal.OF_VECTOR | gdal.OF_UPDATE)
        segments = ds.GetLayer("segments")
        segments.SetAttributeFilter("segment = 0")
        f = segments.GetNextFeature()
        f.SetGeometry(ogr.CreateGeometryFromWkt("LINESTRING (11000 11500,12000 12400)"))
        segments.SetFeature(f)
        segments.SetAttributeFilter("segment = 1")
        f = segments.GetNextFeature()
        f["left_from"] = 111
        segments.SetFeature(f)
        names = ds.GetLayer("street_names")
        f = ogr.Feature(names.GetLayerDefn())
        f["name_index"] = before["name_count"]
        f["name"] = "NEUE STRA\xdfE"
        names.CreateFeature(f)
        ds = None
        self.ogr2ogr("-f", "StreetFile", self.path("edited.st1"), gpkg)
        after = sf.stinfo_json(self.path("edited.st1"))
        expected = dict(before)
        expected["segments"] = [dict(s) for s in before["segments"]]
        expected["segments"][0].update(x1=11000, y1=11500)
        expected["addresses"] = [dict(a) for a in before["addresses"]]
        expected["addresses"][1]["left_from"] = 111
        expected["names"] = before["names"] + ["NEUE STRA\xdfE"]
        expected["name_count"] = before["name_count"] + 1
        xs = [s[k] for s in expected["segments"] for k in ("x1", "x2")]
        ys = [s[k] for s in expected["segments"] for k in ("y1", "y2")]
        box = {"min_x": min(xs), "min_y": min(ys), "max_x": max(xs), "max_y": max(ys)}
        expected["bounds"] = expected["spanned_bounds"] = box
        self.assertEqual(box, {"min_x": 11000, "min_y": 11500, "max_x": 14000, "max_y": 13600})
        for key in ["base", "files"]:
            expected.pop(key)
            after.pop(key)
        self.assertEqual(after, expected)


def edit_feature(gpkg, layer_name, where, change):
    ds = gdal.OpenEx(gpkg, gdal.OF_VECTOR | gdal.OF_UPDATE)
    layer = ds.GetLayer(layer_name)
    layer.SetAttributeFilter(where)
    f = layer.GetNextFeature()
    change(f)
    layer.SetFeature(f)


def set_field(name, value):
    def change(f):
        f[name] = value
    return change


def set_line(wkt):
    def change(f):
        f.SetGeometry(ogr.CreateGeometryFromWkt(wkt))
    return change


def clear_addresses(f):
    for name in ["left_from", "left_to", "right_from", "right_to", "left_tag1", "right_tag1",
                 "left_tag3", "right_tag3"]:
        f.SetFieldNull(name)


def drop_field(gpkg, layer_name, field):
    ds = gdal.OpenEx(gpkg, gdal.OF_VECTOR | gdal.OF_UPDATE)
    layer = ds.GetLayer(layer_name)
    layer.DeleteField(layer.GetLayerDefn().GetFieldIndex(field))


# What is changed in the sample's GeoPackage, and what the refusal says.
REFUSALS = [
    ("three points", lambda g: edit_feature(g, "segments", "segment = 2",
                                            set_line("LINESTRING (0 0,1 1,2 2)")),
     "segments feature 3 (segment 2): the geometry is LINESTRING of 3 points, not a line of "
     "exactly two"),
    ("a point", lambda g: edit_feature(g, "segments", "segment = 2", set_line("POINT (0 0)")),
     "the geometry is POINT, not a line"),
    ("a fraction", lambda g: edit_feature(g, "segments", "segment = 4",
                                          set_line("LINESTRING (10.5 0,1 1)")),
     "segments feature 5 (segment 4): x1 10.5 is not a whole number of map units in -32768..32767"),
    ("out of range", lambda g: edit_feature(g, "segments", "segment = 4",
                                            set_line("LINESTRING (1 0,1 40000)")),
     "y2 40000 is not a whole number of map units"),
    ("too many segments", lambda g: edit_feature(g, "segments", "segment = 49",
                                                 set_field("segment", 4001)),
     "segment 4001: a set holds at most 4001 segments"),
    ("too many names", lambda g: edit_feature(g, "street_names", "name_index = 10",
                                              set_field("name_index", 1501)),
     "name_index 1501: a set holds at most 1501 names"),
    ("long name", lambda g: edit_feature(g, "street_names", "name_index = 3",
                                         set_field("name", "A" * 30)),
     "street_names feature 4 (name_index 3): name \"" + "A" * 30 +
     "\" has 30 bytes, more than its 29"),
    ("wide tag", lambda g: edit_feature(g, "segments", "segment = 5", set_field("left_tag1", "NNE")),
     "left_tag1 \"NNE\" has 3 bytes, more than its 2"),
    ("not Latin-1", lambda g: edit_feature(g, "street_names", "name_index = 1",
                                           set_field("name", "EURO \u20ac")),
     "the character U+20AC, outside Latin-1"),
    ("kind", lambda g: edit_feature(g, "segments", "segment = 6", set_field("kind", 5)),
     "segments feature 7 (segment 6): kind 5 is not 1, 3, 11 or 12"),
    ("subkind", lambda g: edit_feature(g, "segments", "segment = 6", set_field("subkind", 16)),
     "subkind 16 is not a whole number in 0..15"),
    ("a gap", lambda g: edit_feature(g, "street_names", "name_index = 10",
                                     set_field("name_index", 12)),
     "name_index 12 where 10 comes next"),
    ("twice", lambda g: edit_feature(g, "segments", "segment = 7", set_field("segment", 3)),
     "segments feature 8 (segment 3): segment 3 again, after segments feature 4 (segment 3)"),
    ("no kind", lambda g: drop_field(g, "segments", "kind"),
     "segments feature 1 (segment 0): no field kind, which has no default"),
    ("no address inside", lambda g: edit_feature(g, "segments", "segment = 8", clear_addresses),
     "segment 9 has an address record, but segment 8 before it has none"),
    ("half an address", lambda g: edit_feature(g, "segments", "segment = 8",
                                               lambda f: f.SetFieldNull("right_to")),
     "right_to is missing, which has no default"),
    ("z", lambda g: edit_feature(g, "segments", "segment = 2",
                                 set_line("LINESTRING Z (0 0 1,1 1 1)")),
     "segments feature 3 (segment 2): the geometry is LINESTRING with z, not a line"),
    ("nan", lambda g: edit_feature(g, "segments", "segment = 2", set_points(float("nan"))),
     "segments feature 3 (segment 2): x1 nan is not a whole number of map units"),
    ("inf", lambda g: edit_feature(g, "segments", "segment = 2", set_points(float("-inf"))),
     "x1 -inf is not a whole number of map units"),
    ("carried word", lambda g: edit_feature(g, "segments", "segment = 3",
                                            set_field("carried_wd", 65536)),
     "segments feature 4 (segment 3): carried_wd 65536 is not a whole number in 0..65535"),
    ("wide tag3", lambda g: edit_feature(g, "segments", "segment = 5",
                                         set_field("right_tag3", "AVENUE")),
     "right_tag3 \"AVENUE\" has 6 bytes, more than its 5"),
    ("null kind", lambda g: edit_feature(g, "segments", "segment = 5",
                                         lambda f: f.SetFieldNull("kind")),
     "segments feature 6 (segment 5): kind is null, which has no default"),
    ("null segment", lambda g: edit_feature(g, "segments", "segment = 5",
                                            lambda f: f.SetFieldNull("segment")),
     "segments feature 6: segment is null, which has no default"),
    ("tag without numbers", lambda g: edit_feature(g, "segments", "segment = 49", tag_alone),
     "segments feature 50 (segment 49): left_tag1 \"N\" is given without the address numbers"),
]


def set_points(x1):
    def change(f):
        line = ogr.Geometry(ogr.wkbLineString)
        line.AddPoint_2D(x1, 0)
        line.AddPoint_2D(1, 1)
        f.SetGeometry(line)
    return change


def tag_alone(f):
    clear_addresses(f)
    f["left_tag1"] = "N"


def typed_package(test, mapping):
    """The sample's GeoPackage with its integer fields of another type."""
    sample_package(test)
    gpkg = test.path(mapping.replace("=", "_") + ".gpkg")
    test.ogr2ogr("-f", "GPKG", gpkg, test.path("spring3.st1"), "-mapFieldType", mapping)
    return gpkg


class Refusals(ScratchTest):
    def test_each_refusal_writes_nothing(self):
        gpkg = sample_package(self)
        for label, change, words in REFUSALS:
            with self.subTest(label):
                case = self.path(label.replace(" ", "_") + ".gpkg")
                shutil.copy(gpkg, case)
                change(case)
                before = self.snapshot()
                result = self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), case, ok=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertIn("nothing is written", result.stderr)
                self.assertEqual(self.snapshot(), before)

    def test_a_surrogate_is_no_character(self):
        # The bytes of a UTF-16 surrogate are not UTF-8, whatever number
        # they would decode to. The name is written past GDAL, since a
        # Python text cannot hold them, and the message is read as bytes.
        gpkg = sample_package(self)
        for raw in [b"E\xed\xa0\x80", b"E\xed\xbf\xbf"]:
            with self.subTest(raw):
                db = sqlite3.connect(gpkg)
                db.execute("UPDATE street_names SET name = CAST(? AS TEXT) WHERE name_index = 1",
                           (raw,))
                db.commit()
                db.close()
                before = self.snapshot()
                result = subprocess.run(["ogr2ogr", "-f", "StreetFile", self.path("out.st1"), gpkg],
                                        capture_output=True, cwd=self.dir, check=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(b"street_names feature 2 (name_index 1): name \"" + raw +
                              b"\" holds bytes that are not UTF-8", result.stderr)
                self.assertEqual(self.snapshot(), before)

    def test_what_is_not_a_set(self):
        gpkg = sample_package(self)
        old_gpkg = self.path("old.gpkg")
        self.ogr2ogr("-f", "GPKG", old_gpkg, self.path("springfield.st"))
        for args, words in [
                ([self.path("o.st1"), old_gpkg], "an old file's address records: the old layout "
                                                 "becomes a set only through v2to3"),
                ([self.path("o.st"), gpkg], "the old layout is read only"),
                ([self.path("o.st1"), gpkg, "-nln", "roads", "segments"], "roads is neither"),
                ([self.path("o.st1"), self.path("shp")], "no title: give -dsco TITLE"),
                ([self.path("o.st1"), gpkg, "-dsco", "P1_BITS=12"], "is not 16 hexadecimal"),
                ([self.path("o.st1"), gpkg, "-dsco", "TITLE=" + "x" * 85], "more than the 84"),
                ([self.path("o.st1"), gpkg, "-dsco", "TITLE=EURO \u20ac"],
                 'the title "EURO \u20ac" holds the character U+20AC, outside Latin-1'),
                ([self.path("o.st1"), gpkg, "-dsco", "P1=1e400"],
                 'P1 "1e400" is too large for a double (it would be written as infinity)'),
                ([self.path("o.st1"), gpkg, "-dsco", "P1=-1e-400"],
                 'P1 "-1e-400" is too small for a double (it would be written as 0)'),
                ([self.path("o.St1"), gpkg], "o.St1: name the set .st1 or .ST1, in one letter "
                                             "case"),
                (["/vsimem/o.st1", gpkg], "/vsimem/o.st1: a set is written only to a folder on "
                                          "disk, not to one of GDAL's virtual file systems")]:
            if "shp" in args[1] and not os.path.exists(args[1]):
                self.ogr2ogr("-f", "ESRI Shapefile", args[1], self.path("spring3.st1"))
            with self.subTest(words):
                before = self.snapshot()
                result = self.ogr2ogr("-f", "StreetFile", *args, ok=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertEqual(self.snapshot(), before)

    def test_skipfailures_still_fails(self):
        # ogr2ogr goes on past the refused feature; the set is refused at close.
        gpkg = sample_package(self)
        edit_feature(gpkg, "segments", "segment = 6", set_field("kind", 5))
        before = self.snapshot()
        result = self.ogr2ogr("-skipfailures", "-f", "StreetFile", self.path("out.st1"), gpkg,
                              ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("segments feature 7 (segment 6): kind 5 is not 1, 3, 11 or 12", result.stderr)
        self.assertIn("out.st1: not written, since a feature was refused", result.stderr)
        self.assertEqual(self.snapshot(), before)

    def test_integers_exact_and_strict(self):
        wide = typed_package(self, "Integer=Integer64")
        edit_feature(wide, "segments", "segment = 1", set_field("left_from", 2**53 + 1))
        text = typed_package(self, "Integer=String")
        real = typed_package(self, "Integer=Real")
        cases = [(wide, "left_from 9007199254740993 is not a whole number in "
                        "-2147483648..2147483647")]
        for value, words in [("0x3", '"0x3" is not a whole number'),
                             (" 3", '" 3" is not a whole number'),
                             ("3 ", '"3 " is not a whole number'),
                             ("3.0", '"3.0" is not a whole number'),
                             ("99999999999999999999", "99999999999999999999 is not a whole "
                                                      "number in 0..65535")]:
            case = self.path(f"t{len(cases)}.gpkg")
            shutil.copy(text, case)
            edit_feature(case, "segments", "segment = 2", set_field("carried_wd", value))
            cases.append((case, "segments feature 3 (segment 2): carried_wd " + words))
        for source, words in cases:
            with self.subTest(words):
                before = self.snapshot()
                result = self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), source, ok=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(words, result.stderr)
                self.assertEqual(self.snapshot(), before)
        # Whole numbers of each type, signs and all, write the set unchanged,
        # and no field type is reported as misconverted.
        signed = self.path("signed.gpkg")
        shutil.copy(text, signed)
        edit_feature(signed, "segments", "segment = 3",
                     lambda f: f.SetField("kind", "+" + f.GetFieldAsString("kind")))
        edit_feature(signed, "segments", "segment = 4",
                     lambda f: f.SetField("left_to", "+0" + f.GetFieldAsString("left_to")))
        wide = typed_package(self, "Integer=Integer64")
        for name, source in [("w", wide), ("s", signed), ("r", real)]:
            with self.subTest(name):
                result = self.ogr2ogr("-f", "StreetFile", self.path(name + ".st1"), source)
                self.assertNotIn("Misconversion", result.stderr)
                for ext in [".st1", ".st2", ".st3"]:
                    self.assertEqual(sf.read(self.path(name + ext)),
                                     sf.read(self.path("spring3" + ext)))

    def test_unknown_fields_are_named_once(self):
        gpkg = sample_package(self)
        ds = gdal.OpenEx(gpkg, gdal.OF_VECTOR | gdal.OF_UPDATE)
        ds.GetLayer("segments").CreateField(ogr.FieldDefn("colour", ogr.OFTString))
        ds.GetLayer("street_names").CreateField(ogr.FieldDefn("note", ogr.OFTString))
        ds = None
        result = self.ogr2ogr("-f", "StreetFile", self.path("u.st1"), gpkg)
        self.assertEqual(result.stderr.count("fields a set does not hold"), 1)
        self.assertIn("ignored: segments.colour, street_names.note", result.stderr)
        for ext in [".st1", ".st2", ".st3"]:
            self.assertEqual(sf.read(self.path("u" + ext)), sf.read(self.path("spring3" + ext)))


class Names(ScratchTest):
    def test_carried_names_and_dos_names(self):
        sample_package(self)
        gpkg = self.path("named.gpkg")
        self.ogr2ogr("-f", "GPKG", gpkg, self.path("spring3.st1"), "-oo",
                     "NAMES_FROM_CARRIED_WORD=YES")
        result = self.ogr2ogr("-f", "StreetFile", self.path("OUT.ST1"), gpkg)
        self.assertNotIn("ignored", result.stderr)
        for ext in ["1", "2", "3"]:
            self.assertEqual(sf.read(self.path("OUT.ST" + ext)),
                             sf.read(self.path("spring3.st" + ext)))
        self.assertFalse(os.path.exists(self.path("OUT.st2")))


class OtherWriters(ScratchTest):
    def refused_api_set(self):
        """A set made through the API whose segments leave a gap."""
        ds = gdal.GetDriverByName("StreetFile").Create(self.path("api.st1"), 0, 0, 0,
                                                       gdal.GDT_Unknown,
                                                       ["TITLE=API", "P1=0.5"])
        segments = ds.CreateLayer("segments", geom_type=ogr.wkbLineString)
        names = ds.CreateLayer("street_names", geom_type=ogr.wkbNone)
        for field in ["segment", "kind"]:
            segments.CreateField(ogr.FieldDefn(field, ogr.OFTInteger))
        names.CreateField(ogr.FieldDefn("name_index", ogr.OFTInteger))
        for index in [0, 2]:  # a gap, seen only when the table is whole
            f = ogr.Feature(segments.GetLayerDefn())
            f["segment"], f["kind"] = index, 1
            f.SetGeometry(ogr.CreateGeometryFromWkt("LINESTRING (0 0,1 1)"))
            self.assertEqual(segments.CreateFeature(f), 0)
        return ds

    def test_python_sees_the_set_refused_at_close(self):
        refusal = (self.path("api.st1") + ": segments feature (segment 2): segment 2 where 1 "
                   "comes next: segment runs from 0 without a gap; nothing is written")
        ds = self.refused_api_set()
        # The set is written when the dataset closes: its errors reach a
        # Python error handler there (with exceptions on, Python only prints
        # them as "Exception ignored").
        with Messages() as messages:
            ds = None
        self.assertEqual(messages.seen, [(gdal.CE_Failure, refusal)])
        self.assertEqual(os.listdir(self.dir), [])
        # GDAL 3.13's Close raises them (3.10's would crash Python after the
        # exception, closing the dataset twice: not tried before 3.13).
        if sf.gdal_at_least(3, 13):
            ds = self.refused_api_set()
            with self.assertRaises(RuntimeError) as raised:
                ds.Close()
            self.assertEqual(str(raised.exception), refusal)
            self.assertEqual(os.listdir(self.dir), [])

    def test_qgis_styles_and_stinfo_export_names(self):
        gpkg = sample_package(self)
        styled = self.path("styled.gpkg")
        shutil.copy(gpkg, styled)
        ds = gdal.OpenEx(styled, gdal.OF_VECTOR | gdal.OF_UPDATE)
        ds.CreateLayer("layer_styles", geom_type=ogr.wkbNone).CreateField(
            ogr.FieldDefn("styleQML", ogr.OFTString))
        ds = None
        result = self.ogr2ogr("-f", "StreetFile", self.path("a.st1"), styled, ok=False)
        self.assertIn("layer_styles is neither", result.stderr)
        self.ogr2ogr("-f", "StreetFile", self.path("a.st1"), styled, "segments", "street_names")
        # stinfo --export names its layers after the output, m and m_names:
        # a VRT names them back, as the guide (docs/gis.md) shows.
        exported = sf.run([sf.STINFO, "--export", self.path("m.shp"), self.path("spring3.st1")])
        self.assertEqual(exported.returncode, 0, exported.stderr)
        vrt = self.path("m.vrt")
        with open(vrt, "w") as f:
            f.write('<OGRVRTDataSource>'
                    '<OGRVRTLayer name="segments"><SrcDataSource>m.shp</SrcDataSource>'
                    '<SrcLayer>m</SrcLayer></OGRVRTLayer>'
                    '<OGRVRTLayer name="street_names"><SrcDataSource>m_names.dbf</SrcDataSource>'
                    '<SrcLayer>m_names</SrcLayer></OGRVRTLayer></OGRVRTDataSource>')
        self.ogr2ogr("-f", "StreetFile", self.path("b.st1"), vrt,
                     *set_options(self.path("spring3")))
        for ext in [".st1", ".st2", ".st3"]:
            self.assertEqual(sf.read(self.path("a" + ext)), sf.read(self.path("spring3" + ext)))
            self.assertEqual(sf.read(self.path("b" + ext)), sf.read(self.path("spring3" + ext)))


class ExistingSet(ScratchTest):
    def test_kept_unless_overwrite_yes(self):
        gpkg = sample_package(self)
        self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), gpkg)
        edited = self.path("edited.gpkg")
        shutil.copy(gpkg, edited)
        edit_feature(edited, "segments", "segment = 0", set_field("carried_wd", 77))
        bad = self.path("bad.gpkg")
        shutil.copy(gpkg, bad)
        edit_feature(bad, "segments", "segment = 0", set_field("kind", 2))
        kept = self.snapshot()
        for args in [[self.path("out.st1"), edited], ["-overwrite", self.path("out.st1"), edited],
                     [self.path("out.st2"), edited],
                     ["-dsco", "OVERWRITE=YES", self.path("out.st1"), bad]]:
            with self.subTest(args=args):
                result = self.ogr2ogr("-f", "StreetFile", *args, ok=False)
                self.assertNotEqual(result.returncode, 0)
                self.assertEqual(self.snapshot(), kept)
        self.ogr2ogr("-f", "StreetFile", "-dsco", "OVERWRITE=YES", self.path("out.st1"), edited)
        doc = sf.stinfo_json(self.path("out.st1"))
        self.assertEqual(doc["segments"][0]["carried_word"], 77)
        self.assertEqual(sorted(self.snapshot()), sorted(kept))

    def test_a_foreign_file_at_the_name_given(self):
        # GDAL's Create deletes a file another driver knows at the name given
        # before this driver runs; the driver cannot stop it (see the man
        # page), and says so when it refuses.
        gpkg = sample_package(self)
        png = gdal.GetDriverByName("MEM").Create("", 1, 1, 1)
        for name in ["alone.st1", "pair.st1", "pair.st2"]:
            gdal.GetDriverByName("PNG").CreateCopy(self.path(name), png)
        self.assertEqual(gdal.IdentifyDriverEx(self.path("pair.st1")).ShortName, "PNG")
        picture = sf.read(self.path("pair.st2"))
        result = self.ogr2ogr("-f", "StreetFile", self.path("pair.st1"), gpkg, ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("pair.st2 exists; a set is replaced only with -dsco OVERWRITE=YES",
                      result.stderr)
        self.assertIn("the driver writes nothing (GDAL itself deletes a file of another format at "
                      + self.path("pair.st1") + " before the driver runs: if one was there, it is "
                      "gone)", result.stderr)
        self.assertNotIn("nothing is written", result.stderr)
        self.assertFalse(os.path.exists(self.path("pair.st1")))
        self.assertEqual(sf.read(self.path("pair.st2")), picture)
        # GDAL's option APPEND_SUBDATASET keeps GDAL from deleting it, and
        # the driver refuses the name as taken.
        kept = sf.read(self.path("alone.st1"))
        result = self.ogr2ogr("-f", "StreetFile", "-dsco", "APPEND_SUBDATASET=YES",
                              self.path("alone.st1"), gpkg, ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("alone.st1 exists", result.stderr)
        self.assertNotIn("Warning", result.stderr)
        self.assertEqual(sf.read(self.path("alone.st1")), kept)
        self.ogr2ogr("-f", "StreetFile", self.path("alone.st1"), gpkg)
        self.assertEqual(sf.read(self.path("alone.st1")), sf.read(self.path("spring3.st1")))

    def test_delete_never_removes_a_set(self):
        gpkg = sample_package(self)
        self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), gpkg)
        kept = self.snapshot()
        gdal.GetDriverByName("StreetFile").Delete(self.path("out.st1"))
        self.assertEqual(self.snapshot(), kept)


class KilledRun(ScratchTest):
    def kill_after_the_first_rename(self, gpkg):
        """An edit of out.st1 written over it by ogr2ogr, killed outright after
        the first of the set's files is in place."""
        edited = self.path("edited.gpkg")
        shutil.copy(gpkg, edited)
        edit_feature(edited, "segments", "segment = 0", set_field("carried_wd", 77))
        killed = sf.run(["strace", "-f", "-o", "/dev/null", "-e",
                         "inject=renameat2:signal=KILL:when=2", "ogr2ogr", "-f", "StreetFile",
                         "-dsco", "OVERWRITE=YES", self.path("out.st1"), edited])
        self.assertNotEqual(killed.returncode, 0)

    def test_the_next_create_undoes_a_commit_cut_short(self):
        if shutil.which("strace") is None:
            self.fail("strace is missing (Debian: strace)")
        gpkg = sample_package(self)
        self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), gpkg)
        earlier = {ext: sf.read(self.path("out" + ext)) for ext in [".st1", ".st2", ".st3"]}
        self.kill_after_the_first_rename(gpkg)
        self.assertNotEqual(sf.read(self.path("out.st1")), earlier[".st1"])
        result = self.ogr2ogr("-f", "StreetFile", self.path("other.st1"), gpkg)
        self.assertIn("out.st1: a run was cut short while publishing it", result.stderr)
        self.assertNotIn("stinfo:", result.stderr)  # the driver speaks in its own name
        for ext, data in earlier.items():
            self.assertEqual(sf.read(self.path("out" + ext)), data)
        self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".")], [])

    def test_a_read_only_open_of_a_half_published_set_warns_in_each_layer(self):
        if shutil.which("strace") is None:
            self.fail("strace is missing (Debian: strace)")
        gpkg = sample_package(self)
        self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), gpkg)
        self.kill_after_the_first_rename(gpkg)
        kept = self.snapshot()
        ds = gdal.OpenEx(self.path("out.st1"), gdal.OF_VECTOR)
        for i in range(ds.GetLayerCount()):
            self.assertIn("possibly mixed", ds.GetLayer(i).GetMetadataItem("DESCRIPTION") or "")
        ds = None
        self.assertEqual(self.snapshot(), kept)  # a read-only open recovers nothing

    def test_staged_files_are_made_through_the_private_folder(self):
        if shutil.which("strace") is None:
            self.fail("strace is missing (Debian: strace)")
        gpkg = sample_package(self)
        trace = self.path("trace")
        sf.run(["strace", "-f", "-y", "-o", trace, "-e", "trace=openat,open", "ogr2ogr", "-f",
                "StreetFile", self.path("out.st1"), gpkg])
        with open(trace, encoding="utf-8", errors="replace") as lines:
            made = [line for line in lines if "O_CREAT" in line and ".stinfo-" in line]
        self.assertEqual(len(made), 3, made)
        for line in made:
            self.assertNotIn("AT_FDCWD", line)
            self.assertRegex(line, r'openat\(\d+</[^>]*/\.stinfo-[^>/]*>, "out\.st[123]"')


class TwoWriters(ScratchTest):
    def test_two_writers_of_one_set_never_mix_it(self):
        if shutil.which("strace") is None:
            self.fail("strace is missing (Debian: strace)")
        gpkg = sample_package(self)
        edited = self.path("edited.gpkg")
        shutil.copy(gpkg, edited)
        edit_feature(edited, "segments", "segment = 0", set_field("carried_wd", 77))
        self.ogr2ogr("-f", "StreetFile", self.path("out.st1"), gpkg)
        self.ogr2ogr("-f", "StreetFile", self.path("second.st1"), edited)
        # The first writer slowed at each rename of its commit, the second
        # started once its journal holds the plan.
        first = subprocess.Popen(["strace", "-f", "-o", "/dev/null", "-e",
                                  "inject=renameat2:delay_enter=300000", "ogr2ogr", "-f",
                                  "StreetFile", "-dsco", "OVERWRITE=YES", self.path("out.st1"),
                                  gpkg], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 text=True)
        give_up = time.monotonic() + 20
        while time.monotonic() < give_up and not any(
                os.path.getsize(os.path.join(folder, journal)) > 0
                for folder in glob.glob(self.path(".stinfo-*"))
                for journal in os.listdir(folder) if journal.endswith(".journal")):
            time.sleep(0.002)
        second = self.ogr2ogr("-f", "StreetFile", "-dsco", "OVERWRITE=YES", self.path("out.st1"),
                              edited)
        first.communicate(timeout=30)
        self.assertEqual(first.returncode, 0)
        self.assertEqual(second.stderr.count("waiting for another publication of it"), 1,
                         second.stderr)
        for ext in [".st1", ".st2", ".st3"]:
            self.assertEqual(sf.read(self.path("out" + ext)), sf.read(self.path("second" + ext)))


class DriverMetadata(ScratchTest):
    def test_what_the_driver_declares_its_datasets_and_layers_answer(self):
        # The checks of GDAL's conformance harness (test_ogrsf) on a
        # driver's metadata, and their converse: each capability declared
        # is one the written set answers, and the read one does not.
        driver = gdal.GetDriverByName("StreetFile")
        md = driver.GetMetadata()
        declared = {cap: md.get(cap) == "YES" for cap in
                    [gdal.DCAP_CREATE, gdal.DCAP_CREATE_LAYER, gdal.DCAP_CREATE_FIELD]}
        types = md.get(gdal.DMD_CREATIONFIELDDATATYPES, "").split()
        self.assertEqual(sorted(types), ["Integer", "Integer64", "Real", "String"])
        self.assertTrue(declared[gdal.DCAP_CREATE_FIELD], "creation field types, no create field")
        ds = driver.Create(self.path("c.st1"), 0, 0, 0, gdal.GDT_Unknown, ["TITLE=C", "P1=1"])
        self.assertEqual(bool(ds.TestCapability(ogr.ODsCCreateLayer)),
                         declared[gdal.DCAP_CREATE_LAYER])
        segments = ds.CreateLayer("segments", geom_type=ogr.wkbLineString)
        names = ds.CreateLayer("street_names", geom_type=ogr.wkbNone)
        for layer in [segments, names]:
            self.assertEqual(bool(layer.TestCapability(ogr.OLCCreateField)),
                             declared[gdal.DCAP_CREATE_FIELD])
            self.assertTrue(layer.TestCapability(ogr.OLCSequentialWrite))
        by_name = {ogr.GetFieldTypeName(t): t for t in range(ogr.OFTInteger64List + 1)}
        for type_name in types:
            self.assertEqual(names.CreateField(ogr.FieldDefn("t_" + type_name,
                                                             by_name[type_name])), 0)
        with Messages() as messages:
            ds = segments = names = None
        self.assertEqual(messages.seen, [(gdal.CE_Warning, self.path("c.st1") + ": fields a set "
                                          "does not hold, ignored: " + ", ".join(
                                              "street_names.t_" + t for t in types))])
        self.assertEqual(sf.stinfo_json(self.path("c.st1"))["problems"], [])
        read = gdal.OpenEx(self.path("c.st1"), gdal.OF_VECTOR)
        self.assertFalse(read.TestCapability(ogr.ODsCCreateLayer))
        for i in range(read.GetLayerCount()):
            for cap in [ogr.OLCCreateField, ogr.OLCSequentialWrite, ogr.OLCRandomWrite,
                        ogr.OLCDeleteFeature]:
                self.assertFalse(read.GetLayer(i).TestCapability(cap), cap)


class PamSidecar(ScratchTest):
    # From GDAL 3.10 on (3.6 does not; 3.7 to 3.9 were not tried), GDAL
    # itself writes NAME.gpkg.aux.xml with the dataset metadata when it
    # closes a GeoPackage it opened to read, as any program does, whether
    # the StreetFile driver then writes or refuses; the driver never sets
    # GDAL_PAM_ENABLED, which would change GDAL for the whole program.
    def expect_sidecar(self, sidecar):
        """GDAL's sidecar there on the versions that write it, then removed."""
        if sf.gdal_at_least(3, 10):
            self.assertIn('<MDI key="TITLE">Springfield', sf.read(sidecar).decode())
        elif not sf.gdal_at_least(3, 7):
            self.assertFalse(os.path.exists(sidecar))
        if os.path.exists(sidecar):
            os.remove(sidecar)

    def test_gdal_writes_it_beside_the_source_and_the_config_option_stops_it(self):
        gpkg = sample_package(self)
        sidecar = gpkg + ".aux.xml"
        self.assertFalse(os.path.exists(sidecar))
        result = self.ogr2ogr("-f", "StreetFile", self.path("o.st"), gpkg, ok=False)
        self.assertIn("the old layout is read only", result.stderr)
        self.expect_sidecar(sidecar)
        # GDAL's own open and close of the GeoPackage alone, without the driver.
        probe = sf.run([sys.executable, "-c", "from osgeo import gdal\n"
                        "gdal.UseExceptions()\n"
                        f"gdal.OpenEx({gpkg!r}, gdal.OF_VECTOR, allowed_drivers=['GPKG'])\n"],
                       env={**os.environ, "GDAL_DRIVER_PATH": ""})
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.expect_sidecar(sidecar)
        for args in [[self.path("o.st"), gpkg], [self.path("o.st1"), gpkg]]:
            self.ogr2ogr("--config", "GDAL_PAM_ENABLED", "NO", "-f", "StreetFile", *args,
                         ok=args[0].endswith(".st1"))
            self.assertFalse(os.path.exists(sidecar), args)
        self.assertEqual(sf.stinfo_json(self.path("o.st1"))["problems"], [])
        self.assertIsNotNone(gdal.GetDriverByName("StreetFile"))
        self.assertIsNone(gdal.GetConfigOption("GDAL_PAM_ENABLED"))


class FullDisk(ScratchTest):
    def test_a_full_tmpfs_leaves_nothing(self):
        if os.geteuid() != 0:
            self.fail("this test mounts a tmpfs: run it as root")
        big = self.path("big.st")
        sf.run([sf.MAKE_BENCH, "--random-addresses", big, "4001", "1501", "200000"])
        sf.translate(big, self.path("big3"))
        gpkg = self.path("big.gpkg")
        self.ogr2ogr("-f", "GPKG", gpkg, self.path("big3.st1"))
        disk = self.path("disk")
        os.mkdir(disk)
        # Room for the segment file, not for the address file after it.
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=96k", "tmpfs", disk], check=True)
        self.addCleanup(subprocess.run, ["umount", disk])
        result = self.ogr2ogr("-f", "StreetFile", os.path.join(disk, "out.st1"), gpkg, ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("the disk is full", result.stderr)
        self.assertNotIn("stinfo:", result.stderr)
        self.assertEqual(os.listdir(disk), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
