"""A set opened for update through the StreetFile driver, as QGIS and
scripts edit it: each layer's changes saved on their own through the
commit, byte for byte where the edit did not reach, the same refusals as
the ogr2ogr path, a set another program replaced meanwhile, an old file
or a set with problems read only without a word, and a save killed at
each rename."""
import os
import shutil
import struct
import subprocess
import sys
import textwrap
import unittest

from osgeo import gdal, ogr

import street_files as sf
from street_files import ScratchTest

gdal.UseExceptions()

STRACE = "/usr/bin/strace"

# Segments (x1, y1, x2, y2, carried word, kind, subkind), each with the
# address record of the same row; names indexed by carried words 0..2.
SEGMENTS = [(100, 100, 200, 100, 0, 1, 0), (200, 100, 300, 100, 0, 3, 2),
            (300, 100, 300, 200, 1, 11, 0), (300, 200, 400, 200, 1, 12, 15),
            (100, 200, 100, 300, 2, 1, 0), (100, 300, 200, 300, 7, 3, 0)]
ADDRESSES = [(101, 199, 102, 200, "N", "S", "AVE", "ST"), (201, 299, 202, 300, ".", ".", ".", "."),
             (1, 9, 2, 10, "E", "W", "RD", "RD"), (11, 19, 12, 20, ".", ".", "BLVD", "."),
             (0, 0, 0, 0, ".", ".", ".", "."), (5, 7, 6, 8, "NW", ".", "LN", "CT")]
NAMES = ["Main St", "Elm \xc9cole", "Oak Ave", "Unused"]
BOUNDS = (100, 100, 400, 300)
P1_BITS = struct.pack("<d", 0.25)


def flags(kind, subkind):
    return kind | (subkind << 4) | 0x0300


def segment_bytes(s):
    return struct.pack("<hhhhHHH", s[0], s[1], s[2], s[3], s[4], 0, flags(s[5], s[6]))


def make_set(base, segments=SEGMENTS, addresses=ADDRESSES, names=NAMES, bounds=BOUNDS):
    sf.write(base + ".st1", sf.st1_bytes("Edit town", P1_BITS,
                                         [s[:5] + (flags(s[5], s[6]),) for s in segments], bounds))
    sf.write(base + ".st2", sf.st2_bytes(addresses))
    sf.write(base + ".st3", sf.st3_bytes(names))


def set_files(base):
    return [sf.read(base + ext) for ext in (".st1", ".st2", ".st3")]


def patched(data, at, new):
    return data[:at] + new + data[at + len(new):]


def failing(call, *args):
    """The result of a call (an error code: exceptions are off meanwhile)
    and the GDAL messages it gave, one a line."""
    with sf.Messages() as messages:
        result = call(*args)
    return result, "\n".join(text for _level, text in messages.seen)


def line(x1, y1, x2, y2):
    return ogr.CreateGeometryFromWkt(f"LINESTRING ({x1} {y1},{x2} {y2})")


class Update(ScratchTest):
    def setUp(self):
        super().setUp()
        self.base = self.path("town")
        make_set(self.base)
        self.before = set_files(self.base)

    def open(self):
        ds = gdal.OpenEx(self.base + ".st1", gdal.OF_VECTOR | gdal.OF_UPDATE)
        return ds, ds.GetLayer("segments"), ds.GetLayer("street_names")

    def save(self, layer, change):
        """change(layer) inside a batch, then the batch saved, as QGIS does."""
        self.assertEqual(layer.StartTransaction(), 0)
        change(layer)
        self.assertEqual(layer.CommitTransaction(), 0)
        layer.SyncToDisk()

    def set_field(self, layer, fid, field, value):
        f = layer.GetFeature(fid)
        f[field] = value
        layer.SetFeature(f)

    def test_the_layers_offer_editing(self):
        ds, segments, names = self.open()
        for layer in (segments, names):
            for capability in [ogr.OLCRandomWrite, ogr.OLCSequentialWrite, ogr.OLCDeleteFeature,
                               ogr.OLCTransactions, ogr.OLCRandomRead]:
                self.assertTrue(layer.TestCapability(capability), capability)
            self.assertFalse(layer.TestCapability(ogr.OLCCreateField))
        self.assertFalse(ds.TestCapability(ogr.ODsCCreateLayer))

    def test_a_save_without_change_writes_nothing(self):
        inode = os.stat(self.base + ".st1").st_ino
        ds, segments, names = self.open()
        # Every feature set to what it is, then saved; and an empty batch.
        for layer in (segments, names):
            self.save(layer, lambda l: [l.SetFeature(f) for f in l])
            self.save(layer, lambda l: None)
            # The last record deleted and added again as it was: the files
            # stay, and its FID is again its place, as another open shows it.
            last = layer.GetFeatureCount() - 1
            again = layer.GetFeature(last)
            again.SetFID(-1)
            self.save(layer, lambda l: (l.DeleteFeature(last), l.CreateFeature(again)))
            self.assertEqual([f.GetFID() for f in layer][-1], last)
        ds = segments = names = None
        self.assertEqual(set_files(self.base), self.before)
        self.assertEqual(os.stat(self.base + ".st1").st_ino, inode)
        self.assertEqual(sorted(os.listdir(self.dir)), ["town.st1", "town.st2", "town.st3"])

    def test_one_change_differs_in_its_bytes_alone(self):
        st1, st2, st3 = self.before
        seg = lambda i: 300 + 14 * i
        adr = lambda i: 300 + 34 * i
        cases = [
            ("kind", "segments", lambda l: self.set_field(l, 2, "kind", 3),
             [patched(st1, seg(2) + 12, struct.pack("<H", flags(3, 0))), st2, st3]),
            ("carried word", "segments", lambda l: self.set_field(l, 4, "carried_wd", 513),
             [patched(st1, seg(4) + 8, struct.pack("<H", 513)), st2, st3]),
            ("tag", "segments", lambda l: self.set_field(l, 0, "left_tag3", "ST"),
             [st1, patched(st2, adr(0) + 22, b"ST\0\0\0\0"), st3]),
            ("address", "segments", lambda l: self.set_field(l, 5, "right_to", -70000),
             [st1, patched(st2, adr(5) + 12, struct.pack("<i", -70000)), st3]),
            ("name", "street_names", lambda l: self.set_field(l, 1, "name", "Birch"),
             [st1, st2, patched(st3, 330, sf.field("Birch", 30))]),
            # A vertex inside the box leaves the bounds; one outside widens them.
            ("vertex inside", "segments",
             lambda l: self.set_geometry(l, 2, line(300, 100, 350, 250)),
             [patched(st1, seg(2) + 4, struct.pack("<hh", 350, 250)), st2, st3]),
            ("vertex outside", "segments",
             lambda l: self.set_geometry(l, 0, line(-5, 100, 200, 100)),
             [patched(patched(st1, seg(0), struct.pack("<hh", -5, 100)), 168,
                      struct.pack("<h", -5)), st2, st3]),
        ]
        for what, layer_name, change, expected in cases:
            with self.subTest(what):
                make_set(self.base)
                ds = gdal.OpenEx(self.base + ".st1", gdal.OF_VECTOR | gdal.OF_UPDATE)
                self.save(ds.GetLayer(layer_name), change)
                # Saved at the commit, before the dataset closes.
                self.assertEqual(set_files(self.base), expected)
                ds = None
                self.assertEqual(set_files(self.base), expected)
                self.assertEqual(sf.run([sf.STINFO, self.base]).returncode, 0)

    def set_geometry(self, layer, fid, geometry):
        f = layer.GetFeature(fid)
        f.SetGeometry(geometry)
        layer.SetFeature(f)

    def test_a_deletion_moves_the_later_segments_and_records_up(self):
        ds, segments, _names = self.open()
        self.save(segments, lambda l: l.DeleteFeature(2))
        st1, st2, st3 = set_files(self.base)
        kept = [s for i, s in enumerate(SEGMENTS) if i != 2]
        self.assertEqual(st1[300:], b"".join(segment_bytes(s) for s in kept))
        self.assertEqual(st1[124:128], struct.pack("<i", 4))
        self.assertEqual(st1[:124] + st1[128:300], self.before[0][:124] + self.before[0][128:300])
        self.assertEqual(st2, self.before[1][:300 + 34 * 2] + self.before[1][300 + 34 * 3:])
        self.assertEqual(st3, self.before[2])
        # After the save every FID is the record's place, as another open
        # (QGIS's reading one) shows it; within a batch FIDs stay.
        segments.StartTransaction()
        segments.DeleteFeature(0)
        f = segments.GetFeature(2)
        self.assertEqual((f["segment"], f["kind"], f["left_from"]), (1, 12, 11))
        self.assertIsNone(segments.GetFeature(0))
        f = ogr.Feature(segments.GetLayerDefn())
        f.SetGeometry(line(0, 0, 1, 1))
        f["kind"] = 1
        self.assertEqual(segments.CreateFeature(f), 0)
        self.assertEqual(f.GetFID(), 5)
        segments.RollbackTransaction()
        f = segments.GetFeature(2)
        self.assertEqual((f["segment"], f["kind"], f["left_from"]), (2, 12, 11))
        self.assertEqual([g.GetFID() for g in segments], list(range(5)))
        # A FID no feature has is said so, as QGIS shows a failed deletion.
        result, said = failing(segments.DeleteFeature, 5)
        self.assertEqual(result, ogr.OGRERR_NON_EXISTING_FEATURE)
        self.assertEqual(said, self.base + ".st1: segments: no feature has FID 5")
        # A new segment takes the last place and its FID.
        f = ogr.Feature(segments.GetLayerDefn())
        f["kind"] = 11
        f.SetGeometry(line(400, 300, 410, 310))
        self.save(segments, lambda l: l.CreateFeature(f))
        self.assertEqual(f.GetFID(), 5)
        self.assertEqual(segments.GetFeature(5)["segment"], 5)
        ds = segments = None
        st1 = sf.read(self.base + ".st1")
        self.assertEqual(st1[300 + 14 * 5:], segment_bytes((400, 300, 410, 310, 0, 11, 0)))
        self.assertEqual(st1[168:176], struct.pack("<hhhh", 100, 100, 410, 310))
        # The new segment has no address record: the last may lack one.
        self.assertEqual(len(sf.read(self.base + ".st2")), 300 + 34 * 5)
        self.assertEqual(sf.run([sf.STINFO, self.base]).returncode, 0)

    def test_refused_changes_leave_the_set_as_it_was(self):
        cases = [
            ("segments", 1, {"kind": 5}, "segments feature 1 (segment 1): kind 5 is not 1, 3, 11 or 12"),
            ("street_names", 2, {"name": "N" * 30},
             'street_names feature 2 (name_index 2): name "' + "N" * 30 + '" has 30 bytes, more than its 29'),
            ("segments", 0, {"geometry": line(0.5, 100, 200, 100)}, "x1 0.5 is not a whole number"),
            ("segments", 4, {"segment": 3}, "segments feature 4 (segment 4): segment 3 given for it, but a record's segment is its place in the file (4)"),
            ("segments", 2, {"left_from": None, "left_to": None, "right_from": None, "right_to": None,
                             "left_tag1": None, "right_tag1": None, "left_tag3": None, "right_tag3": None},
             "segments feature 2 (segment 2): it would lose its address record, but segment 3 after it has one"),
        ]
        for layer_name, fid, values, words in cases:
            with self.subTest(words):
                ds = gdal.OpenEx(self.base + ".st1", gdal.OF_VECTOR | gdal.OF_UPDATE)
                layer = ds.GetLayer(layer_name)
                self.assertEqual(layer.StartTransaction(), 0)
                # A good change in the same batch goes with it.
                good = layer.GetFeature(0 if fid else 1)
                layer.SetFeature(good)
                f = layer.GetFeature(fid)
                for key, value in values.items():
                    if key == "geometry":
                        f.SetGeometry(value)
                    elif value is None:
                        f.SetFieldNull(key)
                    else:
                        f[key] = value
                result, said = failing(layer.SetFeature, f)
                self.assertNotEqual(result, 0)
                self.assertIn(words, said)
                result, said = failing(layer.CommitTransaction)
                self.assertNotEqual(result, 0)
                self.assertIn("nothing of this save was written", said)
                self.assertIn(words, said)
                self.assertEqual(layer.GetFeature(fid).GetFieldAsString(1),
                                 sf_feature_text(layer_name, fid, 1))
                ds = layer = None
                self.assertEqual(set_files(self.base), self.before)

    def test_another_programs_set_is_never_replaced(self):
        ds, segments, _names = self.open()
        # Another program writes the set while it is open here.
        other = [s[:4] + (3,) + s[5:] for s in SEGMENTS]
        make_set(self.base, segments=other)
        theirs = set_files(self.base)
        segments.StartTransaction()
        self.set_field(segments, 0, "kind", 12)
        result, said = failing(segments.CommitTransaction)
        self.assertNotEqual(result, 0)
        self.assertIn("town.st1: cannot write the set: " + self.base + ".st1 changed on disk "
                      "since the set was opened (another program wrote it): open the set again "
                      "and make the changes there", said)
        ds = segments = None
        self.assertEqual(set_files(self.base), theirs)

    def test_a_name_a_carried_word_indexes_is_not_deleted(self):
        ds, _segments, names = self.open()
        result, said = failing(names.DeleteFeature, 1)
        self.assertNotEqual(result, 0)
        self.assertIn("town.st1: street_names feature 1 (name_index 1): not deleted, since the "
                      "carried word of segment 2 and of 2 more segments indexes it or a later "
                      "name", said)
        # Name 3 is past every carried word that indexes the table (7 is outside it).
        self.save(names, lambda l: l.DeleteFeature(3))
        ds = names = None
        st3 = sf.read(self.base + ".st3")
        self.assertEqual(st3, sf.st3_bytes(NAMES[:3]))

    # Segments 2, 3 and 4, whose carried words reach name 1, moved to name 0.
    FREE_NAME_1 = {2: 0, 3: 0, 4: 0}

    def free_name_1(self, segments):
        for fid, word in self.FREE_NAME_1.items():
            self.set_field(segments, fid, "carried_wd", word)

    def with_words(self, words):
        """The fixture's .st1 with carried words {segment: word} changed."""
        st1 = self.before[0]
        for segment, word in words.items():
            st1 = patched(st1, 300 + 14 * segment + 8, struct.pack("<H", word))
        return st1

    def refused(self, steps):
        """The set made afresh and opened, and steps(segments, names) run,
        which end refused: the dataset, its layers and what was said."""
        make_set(self.base)
        ds, segments, names = self.open()
        result, said = steps(segments, names)
        self.assertNotEqual(result, 0)
        return ds, segments, names, said

    def test_a_names_save_is_refused_while_a_saved_carried_word_reaches_a_deletion(self):
        moved = ("nothing of this save of the street names was written, since in the segments "
                 "as saved the carried word of ")

        def rolled_back(segments, names):
            # The deletion is allowed by the segments as edited, which are
            # then dropped.
            self.assertEqual(segments.StartTransaction(), 0)
            self.free_name_1(segments)
            self.assertEqual(names.StartTransaction(), 0)
            self.assertEqual(names.DeleteFeature(1), 0)
            refused = failing(names.CommitTransaction)
            self.assertEqual(segments.RollbackTransaction(), 0)
            return refused

        def names_synced_first(segments, names):
            # Both outside a batch; the names' SyncToDisk comes before the
            # segments are saved (at the close).
            self.free_name_1(segments)
            self.assertEqual(names.DeleteFeature(1), 0)
            return failing(names.SyncToDisk)

        # Each: its steps, the refusal, the .st1 at the refusal and after the close.
        cases = [
            (rolled_back, "segment 2 and of 2 more segments indexes name_index 1, which it "
             "deletes, or a later name", self.before[0], self.before[0]),
            (names_synced_first, "segment 2 and of 2 more segments indexes name_index 1",
             self.before[0], self.with_words(self.FREE_NAME_1)),
        ]
        for steps, words, refused_st1, closed_st1 in cases:
            with self.subTest(steps.__name__):
                ds, segments, names, said = self.refused(steps)
                try:
                    self.assertIn(self.base + ".st1: " + moved + words, said)
                    # The names' changes are dropped, and the files hold no deletion.
                    self.assertEqual([f["name"] for f in names], NAMES)
                    self.assertEqual(set_files(self.base), [refused_st1] + self.before[1:])
                finally:
                    with sf.Messages() as closing:
                        ds = segments = names = None
                self.assertEqual(closing.seen, [])
                self.assertEqual(set_files(self.base), [closed_st1] + self.before[1:])

    def test_a_segments_save_is_refused_while_a_names_deletion_it_reaches_waits(self):
        # The segments are published beside the names as saved: a carried
        # word set to a place a waiting deletion moves would name there
        # another street than the one the edited names show.
        def word_set_after_the_deletion(segments, names):
            self.free_name_1(segments)
            self.assertEqual(segments.SyncToDisk(), 0)
            self.assertEqual(names.DeleteFeature(1), 0)
            self.set_field(segments, 0, "carried_wd", 1)  # Oak Ave, as edited
            return failing(segments.SyncToDisk)

        def last_name_replaced_in_batches(segments, names):
            # The last name deleted and another added: the count stays, and
            # the word would name Unused in the files, Birch Rd as edited.
            self.assertEqual(names.StartTransaction(), 0)
            self.assertEqual(names.DeleteFeature(3), 0)
            added = ogr.Feature(names.GetLayerDefn())
            added["name"] = "Birch Rd"
            self.assertEqual(names.CreateFeature(added), 0)
            self.assertEqual(segments.StartTransaction(), 0)
            self.set_field(segments, 0, "carried_wd", 3)
            return failing(segments.CommitTransaction)

        # Each: its steps, the word set, the refusal, the .st1 at the
        # refusal, and the names once saved.
        cases = [
            (word_set_after_the_deletion, 1, "segment 0 indexes name_index 1",
             self.with_words(self.FREE_NAME_1), [NAMES[0], NAMES[2], NAMES[3]]),
            (last_name_replaced_in_batches, 3, "segment 0 indexes name_index 3", self.before[0],
             NAMES[:3] + ["Birch Rd"]),
        ]
        for steps, word, words, refused_st1, saved_names in cases:
            with self.subTest(steps.__name__):
                ds, segments, names, said = self.refused(steps)
                try:
                    self.assertIn(self.base + ".st1: nothing of this save of the segments was "
                                  "written, since the carried word of " + words, said)
                    self.assertEqual(set_files(self.base), [refused_st1] + self.before[1:])
                    # The names saved first, the word then names what it showed.
                    self.assertEqual(names.CommitTransaction(), 0)
                    self.save(segments, lambda l: self.set_field(l, 0, "carried_wd", word))
                finally:
                    with sf.Messages() as closing:
                        ds = segments = names = None
                self.assertEqual(closing.seen, [])
                st1, st2, st3 = set_files(self.base)
                self.assertEqual(st1, patched(refused_st1, 300 + 8, struct.pack("<H", word)))
                self.assertEqual((st2, st3), (self.before[1], sf.st3_bytes(saved_names)))

    def test_a_segments_save_with_its_carried_words_as_saved_goes_on_beside_a_deletion(self):
        # The batch that freed name 1 is rolled back: the saved words name
        # what they named, and another change of the segments is saved.
        ds, segments, names = self.open()
        self.assertEqual(segments.StartTransaction(), 0)
        self.free_name_1(segments)
        self.assertEqual(names.DeleteFeature(1), 0)
        self.assertEqual(segments.RollbackTransaction(), 0)
        self.set_field(segments, 1, "subkind", 9)
        self.assertEqual(segments.SyncToDisk(), 0)
        self.assertEqual(set_files(self.base),
                         [patched(self.before[0], 300 + 14 + 12, struct.pack("<H", flags(3, 9)))]
                         + self.before[1:])
        with sf.Messages():
            ds = segments = names = None  # the names' save is refused at the close

    def test_a_deletion_is_saved_once_the_segments_that_free_it_are(self):
        def committed_first(segments, names):
            self.assertEqual(segments.StartTransaction(), 0)
            self.free_name_1(segments)
            self.assertEqual(names.StartTransaction(), 0)
            self.assertEqual(names.DeleteFeature(1), 0)
            self.assertEqual(segments.CommitTransaction(), 0)
            self.assertEqual(names.CommitTransaction(), 0)

        def both_at_the_close(segments, names):
            self.free_name_1(segments)
            self.assertEqual(names.DeleteFeature(1), 0)

        for steps in (committed_first, both_at_the_close):
            with self.subTest(steps.__name__):
                make_set(self.base)
                ds, segments, names = self.open()
                steps(segments, names)
                with sf.Messages() as closing:
                    ds = segments = names = None
                self.assertEqual(closing.seen, [])
                self.assertEqual(set_files(self.base),
                                 [self.with_words(self.FREE_NAME_1), self.before[1],
                                  sf.st3_bytes([NAMES[0], NAMES[2], NAMES[3]])])

    def test_close_saves_what_no_batch_holds(self):
        ds, segments, names = self.open()
        self.set_field(segments, 1, "subkind", 9)
        # No batch is open: a rollback drops nothing of what waits.
        result, said = failing(segments.RollbackTransaction)
        self.assertNotEqual(result, 0)
        self.assertEqual(said, self.base + ".st1: segments: no batch is open to roll back; "
                         "the changes made outside a batch wait for the next save")
        f = ogr.Feature(names.GetLayerDefn())
        f["name"] = "Neue Stra\xdfe"
        self.assertEqual(names.CreateFeature(f), 0)
        self.assertEqual(f.GetFID(), 4)
        # An open batch that is never committed is dropped.
        segments.StartTransaction()
        self.set_field(segments, 0, "kind", 12)
        ds = segments = names = None
        st1, st2, st3 = set_files(self.base)
        self.assertEqual(st1, patched(self.before[0], 300 + 14 + 12, struct.pack("<H", flags(3, 9))))
        self.assertEqual(st3, sf.st3_bytes(NAMES + ["Neue Stra\xdfe"]))


def sf_feature_text(layer_name, fid, field):
    """What the fixture's feature holds in field 1 (kind or name)."""
    return str(SEGMENTS[fid][5]) if layer_name == "segments" else NAMES[fid]


class ReadOnly(ScratchTest):
    def open_quietly(self, path, flags):
        """The dataset (or None) and every message GDAL gave."""
        with sf.Messages() as messages:
            ds = gdal.OpenEx(path, flags)
        return ds, messages.seen

    def test_an_old_file_or_a_set_with_problems_opens_read_only_quietly(self):
        sf.write(self.path("old.st"), sf.old_file([(1, 2, 3, 4, 0, 0), (5, 6, 7, 8, 0, 1)], ["A"],
                                                  [(100, "", 198, "", "")] * 2))
        make_set(self.path("bad"), bounds=(0, 0, 1, 1))  # bounds that miss the segments
        make_set(self.path("part"))
        os.remove(self.path("part.st2"))
        for name in ["old.st", "bad.st1", "part.st1"]:
            with self.subTest(name):
                ds, seen = self.open_quietly(self.path(name), gdal.OF_VECTOR | gdal.OF_UPDATE)
                self.assertIsNone(ds)
                self.assertEqual(seen, [])
                # Read only, it opens and says what keeps it from editing.
                ds, seen = self.open_quietly(self.path(name), gdal.OF_VECTOR)
                self.assertIsNotNone(ds)
                layer = ds.GetLayer(0)
                self.assertFalse(layer.TestCapability(ogr.OLCRandomWrite))
                text = layer.GetMetadataItem("DESCRIPTION")
                self.assertIn("read only", text)
        ds, _ = self.open_quietly(self.path("part.st1"), gdal.OF_VECTOR)
        self.assertIn("part.st2: missing from the set", ds.GetLayer(1).GetMetadataItem("DESCRIPTION"))

    def test_ogr2ogr_update_names_the_old_file(self):
        sf.write(self.path("old.st"), sf.old_file([(1, 2, 3, 4, 0, 0), (5, 6, 7, 8, 0, 1)], ["A"],
                                                  [(100, "", 198, "", "")] * 2))
        self.ogr2ogr("-f", "GPKG", self.path("edited.gpkg"), self.path("old.st"))
        result = self.ogr2ogr("-update", "-append", self.path("old.st"), self.path("edited.gpkg"),
                              ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("Unable to open existing output datasource", result.stderr)
        self.assertNotIn("ERROR 6", result.stderr)


class MapUnitsAndOneLayer(ScratchTest):
    """The layers' own system, and what a write does with another, or with
    one layer alone."""

    def test_the_map_units_system_round_trips_and_another_is_warned_of(self):
        make_set(self.path("town"))
        ds = gdal.OpenEx(self.path("town.st1"), gdal.OF_VECTOR)
        srs = ds.GetLayer("segments").GetSpatialRef()
        self.assertTrue(srs.IsLocal())
        self.assertEqual(srs.GetName(), "Street file map units")
        self.assertIsNone(ds.GetLayer("street_names").GetSpatialRef())
        ds = None
        self.ogr2ogr("-f", "GPKG", self.path("own.gpkg"), self.path("town.st1"))
        self.ogr2ogr("-f", "GPKG", self.path("utm.gpkg"), self.path("town.st1"),
                     "-a_srs", "EPSG:26916")
        own = self.ogr2ogr("-f", "StreetFile", self.path("own.st1"), self.path("own.gpkg"))
        self.assertEqual(own.stderr, "")
        utm = self.ogr2ogr("-f", "StreetFile", self.path("utm.st1"), self.path("utm.gpkg"))
        self.assertEqual(utm.stderr.strip(), "Warning 1: " + self.path("utm.st1") +
                         ": the source's coordinate system (NAD83 / UTM zone 16N) is not kept: "
                         "a set holds map units with no coordinate system")
        for name in ("own", "utm"):
            self.assertEqual(set_files(self.path(name)), set_files(self.path("town")))

    def test_a_segments_layer_alone_is_a_set_without_names(self):
        make_set(self.path("town"))
        self.ogr2ogr("-f", "GPKG", self.path("town.gpkg"), self.path("town.st1"))
        alone = self.ogr2ogr("-f", "StreetFile", self.path("alone.st1"), self.path("town.gpkg"),
                             "segments")
        self.assertEqual(alone.stderr, "")
        st1, st2, st3 = set_files(self.path("alone"))
        self.assertEqual((st1, st2), tuple(set_files(self.path("town"))[:2]))
        self.assertEqual(st3, sf.st3_bytes([]))
        self.assertEqual(sf.run([sf.STINFO, self.path("alone")]).returncode, 0)
        # Without a title the first CreateLayer fails, and nothing is written.
        self.ogr2ogr("-f", "ESRI Shapefile", self.path("shp"), self.path("town.st1"))
        untitled = self.ogr2ogr("-f", "StreetFile", self.path("untitled.st1"),
                                self.path("shp/segments.shp"), ok=False)
        self.assertNotEqual(untitled.returncode, 0)
        self.assertIn("no title: give -dsco TITLE", untitled.stderr)
        self.assertFalse([f for f in os.listdir(self.dir) if f.startswith("untitled")])


# The child that saves one change; run under strace, which kills it at
# the Nth rename.
SAVE_ONE = textwrap.dedent("""
    import sys
    from osgeo import gdal
    gdal.UseExceptions()
    ds = gdal.OpenEx(sys.argv[1], gdal.OF_VECTOR | gdal.OF_UPDATE)
    layer = ds.GetLayer("segments")
    layer.StartTransaction()
    f = layer.GetFeature(1)
    f["kind"] = 12
    f["left_tag1"] = "W"
    layer.SetFeature(f)
    layer.CommitTransaction()
    print("saved")
""")


class KilledSave(ScratchTest):
    def test_a_kill_at_each_rename_leaves_one_set_whole(self):
        if not os.path.exists(STRACE):
            self.fail("strace is needed (Debian: strace)")
        base = self.path("town")
        make_set(base)
        before = set_files(base)
        child = self.path("save_one.py")
        sf.write(child, SAVE_ONE.encode())
        # The set the save makes, unstruck.
        make_set(self.path("whole"))
        subprocess.run([sys.executable, child, self.path("whole.st1")], check=True,
                       capture_output=True)
        after = set_files(self.path("whole"))
        self.assertNotEqual(after, before)
        renames = "rename,renameat,renameat2"
        for n in range(1, 30):
            with self.subTest(rename=n):
                for ext in (".st1", ".st2", ".st3"):
                    sf.write(base + ext, before[[".st1", ".st2", ".st3"].index(ext)])
                for entry in os.listdir(self.dir):
                    if entry.startswith(".stinfo-"):
                        shutil.rmtree(self.path(entry))
                run = subprocess.run([STRACE, "-f", "-o", "/dev/null", "-e",
                                      f"inject={renames}:signal=KILL:when={n}",
                                      sys.executable, child, base + ".st1"],
                                     capture_output=True, text=True, timeout=120)
                if run.returncode == 0:
                    self.assertIn("saved", run.stdout)
                    self.assertEqual(set_files(base), after)
                    self.assertGreater(n, 1)
                    return
                # The next update open finishes or undoes the commit.
                ds = gdal.OpenEx(base + ".st1", gdal.OF_VECTOR | gdal.OF_UPDATE)
                ds = None
                self.assertIn(set_files(base), [before, after])
                self.assertEqual(sorted(e for e in os.listdir(self.dir) if e.startswith("town")),
                                 ["town.st1", "town.st2", "town.st3"])
                self.assertFalse([e for e in os.listdir(self.dir) if e.startswith(".stinfo-")])
        self.fail("the save was struck at every one of 29 renames")


if __name__ == "__main__":
    unittest.main()
