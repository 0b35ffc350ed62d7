"""Reading through the StreetFile driver, checked against stinfo --json."""
import math
import os
import shutil
import struct
import sys
import unittest

from osgeo import gdal, ogr

import street_files as sf
from street_files import Messages, ScratchTest

gdal.UseExceptions()


def open_street(path, **options):
    opts = [f"{k}={v}" for k, v in options.items()]
    return gdal.OpenEx(path, gdal.OF_VECTOR, allowed_drivers=["StreetFile"], open_options=opts)


class ReadAgainstStinfo(ScratchTest):
    def check_against_stinfo(self, path):
        doc = sf.stinfo_json(path)
        with Messages() as messages:
            ds = open_street(path)
        self.assertEqual(ds.GetDriver().ShortName, "StreetFile")
        self.assertEqual(sorted(messages.texts(gdal.CE_Warning)),
                         sorted(doc["problems"] + doc["notes"]))
        md = ds.GetMetadata()
        self.assertEqual(md["TITLE"], doc["title"])
        self.assertEqual(md["P1_BITS"], struct.pack("<d", doc["p1"]).hex().upper())
        self.assertEqual(struct.pack("<d", float(md["P1"])), struct.pack("<d", doc["p1"]))
        self.assertEqual([ds.GetLayer(i).GetName() for i in range(ds.GetLayerCount())],
                         ["segments", "street_names"])
        old = doc["format"] == "street-v2"
        segments = ds.GetLayer("segments")
        self.assertEqual(segments.GetFeatureCount(), len(doc["segments"]))
        self.assertEqual(segments.GetGeomType(), ogr.wkbLineString)
        if doc["segments"]:
            b = doc["spanned_bounds"]
            self.assertEqual(segments.GetExtent(), (b["min_x"], b["max_x"], b["min_y"], b["max_y"]))
        address_fields = (["first", "second", "tag1", "tag2", "tag3"] if old else
                          ["left_from", "left_to", "right_from", "right_to", "left_tag1",
                           "right_tag1", "left_tag3", "right_tag3"])
        defn = segments.GetLayerDefn()
        self.assertEqual([defn.GetFieldDefn(i).GetName() for i in range(defn.GetFieldCount())],
                         ["segment", "kind", "subkind", "carried_wd"] + address_fields)
        json_fields = (["first", "second", "tag1", "tag2", "tag3"] if old else address_fields)
        for i, feature in enumerate(segments):
            s = doc["segments"][i]
            self.assertEqual(feature.GetFID(), i)
            self.assertEqual([feature["segment"], feature["kind"], feature["subkind"],
                              feature["carried_wd"]], [i, s["kind"], s["subkind"], s["carried_word"]])
            g = feature.GetGeometryRef()
            self.assertEqual(g.GetPoints(), [(s["x1"], s["y1"]), (s["x2"], s["y2"])])
            record = doc["addresses"][i] if i < len(doc["addresses"]) else None
            self.assertEqual([feature[f] for f in address_fields],
                             [record[f] if record else None for f in json_fields])
        names = ds.GetLayer("street_names")
        self.assertEqual(names.GetGeomType(), ogr.wkbNone)
        self.assertEqual(names.GetFeatureCount(), len(doc["names"]))
        self.assertEqual([(f.GetFID(), f["name_index"], f["name"]) for f in names],
                         [(i, i, n) for i, n in enumerate(doc["names"])])
        # Random access, last first.
        for fid in reversed(range(len(doc["segments"]))[-3:]):
            self.assertEqual(segments.GetFeature(fid)["segment"], fid)
        self.assertIsNone(segments.GetFeature(len(doc["segments"])))
        return ds

    def test_the_sample_and_its_set(self):
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        self.check_against_stinfo(self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("spring3"))
        for member in ["spring3.st1", "spring3.st2", "spring3.st3"]:
            self.check_against_stinfo(self.path(member))

    def test_builder_files_of_each_version(self):
        # An old file with fewer address records than segments, Latin-1
        # texts and a title cut at its carriage return.
        segs = [(10, 20, 30, 40, 1, 0x0302), (-5, 7, 1000, -32768, 0, 0x0F0F), (0, 0, 0, 0, 9, 1)]
        old = sf.old_file(segs, ["\xc9COLE ST", "MAIN"], [(100, "N", 198, "x", "AVE")],
                          title="Caf\xe9 map\r\nrest")
        sf.write(self.path("built.st"), old)
        self.check_against_stinfo(self.path("built.st"))
        # A set of one segment: the fixed box, and no address record.
        one = sf.st1_bytes("One", struct.pack("<d", 2.5), [(1, 2, 3, 4, 5, 0x0301)],
                           (15000, 15000, 16000, 16000))
        sf.write(self.path("one.st1"), one)
        sf.write(self.path("one.st2"), sf.st2_bytes([]))
        sf.write(self.path("one.st3"), sf.st3_bytes(["A\xff"]))
        ds = self.check_against_stinfo(self.path("one.st1"))
        self.assertEqual(ds.GetLayer(0).GetExtent(), (1, 3, 2, 4))

    def test_the_largest_file(self):
        big = self.path("big.st")
        result = sf.run([sf.MAKE_BENCH, "--random-addresses", big, "4001", "1501", "400000"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.check_against_stinfo(big)
        sf.translate(big, self.path("big3"))
        self.check_against_stinfo(self.path("big3.st1"))

    def test_dos_names_and_two_datasets_at_once(self):
        # Two different maps read in step, by turns: each keeps its own.
        shutil.copy(sf.SAMPLE, self.path("SPRING.ST"))
        sf.write(self.path("rand.st"), sf.random_old_file(7, 50))
        sf.translate(self.path("rand.st"), self.path("rand3"))
        for m in ["1", "2", "3"]:
            os.rename(self.path("rand3.st" + m), self.path("RAND3.ST" + m))
        a = open_street(self.path("SPRING.ST"))
        b = open_street(self.path("RAND3.ST2"))
        expected = [[(s["x1"], s["y1"], s["x2"], s["y2"]) for s in sf.stinfo_json(p)["segments"]]
                    for p in [self.path("SPRING.ST"), self.path("RAND3.ST1")]]
        self.assertNotEqual(expected[0], expected[1])
        la, lb = a.GetLayer(0), b.GetLayer(0)
        got = [[], []]
        for fa, fb in zip(la, lb):
            for seen, f in zip(got, [fa, fb]):
                (x1, y1), (x2, y2) = f.GetGeometryRef().GetPoints()
                seen.append((x1, y1, x2, y2))
        self.assertEqual(got, expected)
        self.assertEqual(sorted(b.GetFileList()),
                         sorted(self.path("RAND3.ST" + m) for m in "123"))

    def test_reads_stay_bounded_on_a_huge_tail(self):
        # A gigabyte of unused tail (sparse, made here): opening and reading
        # every feature reads about as much as without it.
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.translate(self.path("s.st"), self.path("t"))
        for name in ["s.st", "t.st1"]:
            shutil.copy(self.path(name), self.path("huge_" + name))
            with open(self.path("huge_" + name), "r+b") as f:
                f.truncate(os.path.getsize(self.path(name)) + (1 << 30))
        shutil.copy(self.path("t.st2"), self.path("huge_t.st2"))
        shutil.copy(self.path("t.st3"), self.path("huge_t.st3"))
        probe = ("import resource, sys\n"
                 "from osgeo import gdal\n"
                 "ds = gdal.OpenEx(sys.argv[1], gdal.OF_VECTOR)\n"
                 "n = sum(1 for i in range(ds.GetLayerCount()) for f in ds.GetLayer(i))\n"
                 "io = dict(l.split(': ') for l in open('/proc/self/io').read().splitlines())\n"
                 "print(n, int(io['rchar']), resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n")
        for name in ["s.st", "t.st1"]:
            with self.subTest(name):
                plain, huge = [sf.run([sys.executable, "-c", probe, self.path(p)], timeout=60)
                               for p in [name, "huge_" + name]]
                self.assertEqual(huge.returncode, 0, huge.stderr)
                (n0, read0, rss0), (n1, read1, rss1) = [
                    [int(v) for v in r.stdout.split()] for r in [plain, huge]]
                self.assertEqual(n1, n0)
                self.assertLess(read1 - read0, 1 << 20)   # bytes read
                self.assertLess(rss1 - rss0, 16 << 10)    # kilobytes of memory


class Filters(ScratchTest):
    def test_attribute_and_spatial_filters(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        doc = sf.stinfo_json(self.path("s.st"))
        ds = open_street(self.path("s.st"))  # a layer lives only as long as its dataset
        layer = ds.GetLayer("segments")
        layer.SetAttributeFilter("kind = 1")
        self.assertEqual(layer.GetFeatureCount(), sum(s["kind"] == 1 for s in doc["segments"]))
        self.assertTrue(all(f["kind"] == 1 for f in layer))
        layer.SetAttributeFilter(None)
        layer.SetSpatialFilterRect(11000, 11000, 12500, 12500)
        inside = [i for i, s in enumerate(doc["segments"])
                  if min(s["x1"], s["x2"]) <= 12500 and min(s["y1"], s["y2"]) <= 12500]
        self.assertEqual(sorted(f.GetFID() for f in layer), inside)
        names = ds.GetLayer("street_names")
        names.SetAttributeFilter("name LIKE 'WASH%'")
        self.assertEqual([f["name"] for f in names], ["WASHINGTON AVE"])

    def test_names_from_the_carried_word(self):
        segs = [(0, 0, 1, 1, 1, 0), (0, 0, 2, 2, 0, 0), (0, 0, 3, 3, 7, 0)]
        sf.write(self.path("c.st"), sf.old_file(segs, ["ZERO", "ONE"], []))
        plain = open_street(self.path("c.st"))
        self.assertLess(plain.GetLayer(0).GetLayerDefn().GetFieldIndex("name"), 0)
        ds = open_street(self.path("c.st"), NAMES_FROM_CARRIED_WORD="YES")
        layer = ds.GetLayer(0)
        self.assertEqual([f["name"] for f in layer], ["ONE", "ZERO", None])


class Claims(ScratchTest):
    def test_only_street_files_by_their_bytes(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.run(["ogr2ogr", "-f", "GeoJSON", self.path("s.geojson"), self.path("s.st"), "segments"])
        sf.run(["ogr2ogr", "-f", "CSV", self.path("names.csv"), self.path("s.st"), "street_names"])
        png = (b"\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde"
               b"\0\0\0\x0cIDATx\x9cc\xf8\x0f\0\0\x01\x01\0\x05\x18\xd8N\0\0\0\0IEND\xaeB`\x82")
        sf.write(self.path("pixel.png"), png)
        sf.write(self.path("fake.st1"), png)
        sf.write(self.path("words.st"), b"Street names of the old town, one a line\n")
        shutil.copy(self.path("s.geojson"), self.path("json.st"))
        # A table whose first words look like an old header's.
        sf.write(self.path("streets.csv"), b"Street\tName\tCity\t1.0\nElm\tOak\tX\t2\n" * 20)
        header = sf.old_file([(0, 0, 1, 1, 0, 0)], [], [])
        sf.write(self.path("noend.st"), b"Street File Version 2.0 " + b"x" * 80 + header[100:])
        sf.write(self.path("short.st"), header[:60])
        sf.write(self.path("tabs.st"), sf.field("Street\tFile\tVersion\t2.0", 100) + header[100:])
        sf.write(self.path("long.st"), sf.old_file([(0, 0, 1, 1, 0, 0)], [], [],
                                                   header="Street File Version 12.0"))
        for name, owner in [("s.geojson", "GeoJSON"), ("names.csv", "CSV"), ("pixel.png", "PNG"),
                            ("json.st", "GeoJSON"), ("fake.st1", "PNG"), ("words.st", None),
                            ("streets.csv", "CSV"), ("noend.st", None), ("short.st", None),
                            ("tabs.st", None), ("long.st", None)]:
            driver = gdal.IdentifyDriverEx(self.path(name))
            self.assertEqual(driver.ShortName if driver else None, owner, name)

    def test_a_refused_old_file_in_stinfos_words(self):
        sf.write(self.path("v3.st"), sf.old_file([(0, 0, 1, 1, 0, 0)], [], [],
                                                 header="Street File Version 3.5"))
        cut = sf.old_file([(0, 0, 1, 1, 0, 0)] * 3, ["A"], [])[:130]
        sf.write(self.path("cut.st"), cut)
        for name in ["v3.st", "cut.st"]:
            doc = sf.stinfo_json(self.path(name))
            self.assertTrue(doc["problems"])
            with Messages() as messages:
                self.assertIsNone(open_street(self.path(name)))
            self.assertEqual(messages.texts(gdal.CE_Failure)[:len(doc["problems"])],
                             doc["problems"])

    def test_csv_of_street_words_opens_as_csv(self):
        sf.write(self.path("streets.csv"), b"Street\tName\tCity\t1.0\nElm\tOak\tX\t2\n")
        ds = gdal.OpenEx(self.path("streets.csv"), gdal.OF_VECTOR)
        self.assertEqual(ds.GetDriver().ShortName, "CSV")

    def test_every_member_of_another_version_alike(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.translate(self.path("s.st"), self.path("v"))
        st1 = bytearray(sf.read(self.path("v.st1")))
        st1[25:35] = sf.field("V3.1", 10)
        sf.write(self.path("v.st1"), bytes(st1))
        doc = sf.stinfo_json(self.path("v.st1"))
        self.assertIn('v.st1: version "V3.1", not "V3.0"', " ".join(doc["problems"]))
        for member in ["v.st1", "v.st2", "v.st3"]:
            with self.subTest(member):
                self.assertEqual(gdal.IdentifyDriverEx(self.path(member)).ShortName, "StreetFile")
                with Messages() as messages:
                    ds = open_street(self.path(member))
                self.assertEqual(sorted(messages.texts(gdal.CE_Warning)),
                                 sorted(doc["problems"] + doc["notes"]))
                self.assertEqual(ds.GetLayer(0).GetFeatureCount(), 50)

    def test_files_inside_gdals_file_systems_are_not_claimed(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        import zipfile
        with zipfile.ZipFile(self.path("s.zip"), "w") as z:
            z.write(self.path("s.st"), "s.st")
        gdal.FileFromMemBuffer("/vsimem/s.st", sf.read(self.path("s.st")))
        self.addCleanup(gdal.Unlink, "/vsimem/s.st")
        for name in ["/vsizip/" + self.path("s.zip") + "/s.st", "/vsimem/s.st"]:
            with self.subTest(name):
                self.assertIsNone(gdal.IdentifyDriverEx(name))
                result = sf.run(["ogrinfo", "-q", name]) if name.startswith("/vsizip") else None
                if result:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertNotIn("no such file", result.stderr)

    def test_a_set_without_its_segment_file(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.translate(self.path("s.st"), self.path("t"))
        os.remove(self.path("t.st1"))
        with Messages() as messages:
            self.assertIsNone(open_street(self.path("t.st2")))
        self.assertIn(self.path("t.st1") + ": missing from the set: cannot open: no such file",
                      messages.texts(gdal.CE_Failure))


class SetMembers(ScratchTest):
    def sample_set(self, base="t"):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.translate(self.path("s.st"), self.path(base))

    def test_a_damaged_identity_is_named_whichever_member_names_the_set(self):
        # A damaged name file leaves a set stinfo reads, with a warning; a
        # damaged segment file one it does not read as a street file, so it
        # is refused: alike from each member, the damage named.
        self.sample_set()
        for damaged in ["t.st1", "t.st3"]:
            whole = sf.read(self.path(damaged))
            sf.write(self.path(damaged), b"STREET FIYE" + damaged[-1].encode() + whole[12:])
            damage = (self.path(damaged) + f': identity "STREET FIYE{damaged[-1]}", not '
                      f'"STREET FILE{damaged[-1]}"')
            for member in ["t.st1", "t.st2", "t.st3"]:
                with self.subTest(damaged=damaged, member=member):
                    doc = sf.stinfo_json(self.path(member))
                    self.assertIn(damage, doc["problems"])
                    with Messages() as messages:
                        ds = open_street(self.path(member))
                    if damaged == "t.st3":
                        self.assertEqual(sorted(messages.texts(gdal.CE_Warning)),
                                         sorted(doc["problems"] + doc["notes"]))
                        self.assertEqual(ds.GetLayer(0).GetFeatureCount(), 50)
                    else:
                        self.assertIsNone(ds)
                        self.assertEqual(messages.texts(gdal.CE_Failure),
                                         doc["problems"] + [self.path("t") + ": not read as a "
                                                            "street file"])
            sf.write(self.path(damaged), whole)

    def test_members_in_mixed_letter_cases_are_found_from_each(self):
        self.sample_set("mix")
        for m, ext in zip("123", [".ST1", ".st2", ".St3"]):
            os.rename(self.path("mix.st" + m), self.path("mix" + ext))
        files = sorted(self.path("mix" + ext) for ext in [".ST1", ".st2", ".St3"])
        for name in ["mix.ST1", "mix.st2", "mix.St3", "mix"]:
            with self.subTest(name):
                doc = sf.stinfo_json(self.path(name))
                self.assertEqual(doc["problems"], [])
                self.assertEqual((len(doc["segments"]), len(doc["names"])), (50, 11))
                if name == "mix":
                    continue  # GDAL opens only a file
                with Messages() as messages:
                    ds = open_street(self.path(name))
                self.assertEqual(messages.seen, [])
                self.assertEqual(sorted(ds.GetFileList()), files)
                self.assertEqual([ds.GetLayer(i).GetFeatureCount() for i in range(2)], [50, 11])


class ReadOnly(ScratchTest):
    def test_extents_without_geometry_or_segments_are_zero_and_fail(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        bits = struct.pack("<d", 0.5)
        sf.write(self.path("none.st1"), sf.st1_bytes("No segments", bits, [], (0, 0, 0, 0)))
        sf.write(self.path("none.st2"), sf.st2_bytes([]))
        sf.write(self.path("none.st3"), sf.st3_bytes(["ELM ST"]))
        self.assertEqual(sf.stinfo_json(self.path("none.st1"))["problems"], [])
        for name, layer in [("s.st", "street_names"), ("none.st1", "street_names"),
                            ("none.st1", "segments")]:
            with self.subTest(name=name, layer=layer):
                ds = open_street(self.path(name))
                lyr = ds.GetLayer(layer)
                self.assertEqual(lyr.GetExtent(), (0.0, 0.0, 0.0, 0.0))
                self.assertIsNone(lyr.GetExtent(can_return_null=True))  # OGRERR_FAILURE

    def test_changes_to_an_opened_file_are_refused_in_the_drivers_words(self):
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        before = sf.read(self.path("s.st"))
        ds = open_street(self.path("s.st"))
        for layer_name in ["segments", "street_names"]:
            layer = ds.GetLayer(layer_name)
            feature = layer.GetFeature(1)
            for label, change in [("create", lambda: layer.CreateFeature(feature)),
                                  ("set", lambda: layer.SetFeature(feature)),
                                  ("upsert", lambda: layer.UpsertFeature(feature)),
                                  ("delete", lambda: layer.DeleteFeature(1))]:
                with self.subTest(layer=layer_name, change=label):
                    with Messages() as messages:
                        self.assertEqual(change(), ogr.OGRERR_UNSUPPORTED_OPERATION)
                    self.assertEqual(messages.texts(gdal.CE_Failure), [
                        self.path("s.st") + f": the layer {layer_name} is read only: an old "
                        "street file is never changed; v2to3 makes a set of it, which opens "
                        "for update"])
        self.assertEqual(ds.GetLayer(0).GetFeatureCount(), 50)
        self.assertEqual(sf.read(self.path("s.st")), before)

    def test_under_exceptions_the_messages_are_the_exceptions_text(self):
        # GDAL 3.6 raises with the last message alone and hands every
        # message to a handler as well; from 3.7 on (seen on 3.10 and 3.13)
        # the earlier ones follow in the text, "May be caused by: ...".
        sf.write(self.path("cut.st"), sf.old_file([(0, 0, 1, 1, 0, 0)] * 3, ["A"], [])[:130])
        problem = (self.path("cut.st") + ": truncated segment table of 3 segments: the file ends "
                   "at byte 130, inside bytes 102 to 137")
        self.assertEqual(sf.stinfo_json(self.path("cut.st"))["problems"], [problem])
        self.assertTrue(gdal.GetUseExceptions())
        with self.assertRaises(RuntimeError) as raised:
            open_street(self.path("cut.st"))
        lines = str(raised.exception).splitlines()
        self.assertEqual(lines[0], self.path("cut.st") + ": not read as a street file")
        if sf.gdal_at_least(3, 7):
            self.assertEqual(lines[1:], ["May be caused by: " + problem])
        else:
            self.assertEqual(lines[1:], [])


class Documents(ScratchTest):
    def test_formats_and_format(self):
        listed = sf.run(["ogrinfo", "--formats"]).stdout
        self.assertIn("StreetFile -vector- (rw+)", listed)
        described = sf.run(["ogrinfo", "--format", "StreetFile"]).stdout
        for text in ["Long Name: Street files", "Extensions: st st1",
                     "NAMES_FROM_CARRIED_WORD", "OVERWRITE", "P1_BITS", "TITLE",
                     "APPEND_SUBDATASET",
                     "Help Topic: man 7 v2to3-gdal"]:
            self.assertIn(text, described)

    def test_the_plugin_shows_only_its_entry_points(self):
        if shutil.which("nm") is None:
            self.fail("nm is missing (Debian: binutils)")
        plugin = os.path.join(sf.PLUGINS, "ogr_StreetFile.so")
        listed = sf.run(["nm", "-D", "--defined-only", plugin])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertEqual(sorted(line.split()[-1] for line in listed.stdout.splitlines()),
                         ["GDALRegisterMe", "RegisterOGRStreetFile"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
