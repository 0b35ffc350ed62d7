"""A set edited in QGIS (PyQGIS, offscreen) through the StreetFile driver:
Toggle Editing and Save as QGIS's own edit buffer does them, a refused
edit in QGIS's commit errors, QGIS's writer into the street format, and
what QGIS shows and logs of a file it opens."""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import street_files as sf
from street_files import ScratchTest

os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
# QGIS writes its settings and Qt its runtime files under these: a
# scratch home keeps the user's own QGIS profile out of the tests.
_HOME = tempfile.mkdtemp(prefix="qgis-home-")
os.environ["HOME"] = _HOME
os.environ["XDG_RUNTIME_DIR"] = _HOME
os.chmod(_HOME, 0o700)

try:
    from qgis.core import (QgsApplication, QgsCoordinateTransformContext, QgsDirectoryItem,
                           QgsFeature, QgsGeometry, QgsPointXY, QgsUnitTypes,
                           QgsVectorFileWriter, QgsVectorLayer)
except ImportError:
    QgsApplication = None

APP = None


def setUpModule():
    global APP
    if QgsApplication is None:
        raise AssertionError("PyQGIS is missing (Debian: python3-qgis)")
    APP = QgsApplication([], False)
    APP.initQgis()


def tearDownModule():
    shutil.rmtree(_HOME, ignore_errors=True)


def layer(path, name):
    found = QgsVectorLayer(f"{path}|layername={name}", name, "ogr")
    if not found.isValid():
        raise AssertionError(f"QGIS does not open {path} layer {name}")
    return found


def polyline(x1, y1, x2, y2):
    return QgsGeometry.fromPolylineXY([QgsPointXY(x1, y1), QgsPointXY(x2, y2)])


def set_files(base):
    return [sf.read(base + ext) for ext in (".st1", ".st2", ".st3")]


class QgisEditing(ScratchTest):
    def setUp(self):
        super().setUp()
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("town"))
        for ext in (".st1", ".st2", ".st3"):
            shutil.copy(self.path("town" + ext), self.path("before" + ext))
        self.st1 = self.path("town.st1")

    def test_toggle_editing_and_save(self):
        segments = layer(self.st1, "segments")
        names = layer(self.st1, "street_names")
        # The map units' own system: neither degrees nor metres.
        self.assertEqual(segments.crs().description(), "Street file map units")
        self.assertTrue(segments.crs().isValid())
        self.assertNotIn(segments.crs().mapUnits(),
                         [QgsUnitTypes.DistanceDegrees, QgsUnitTypes.DistanceMeters])
        last = segments.featureCount() - 1
        self.assertTrue(segments.startEditing())
        kind = segments.fields().indexOf("kind")
        left_from = segments.fields().indexOf("left_from")
        self.assertTrue(segments.changeAttributeValue(3, kind, 11))
        self.assertTrue(segments.changeAttributeValue(5, left_from, 777))
        self.assertTrue(segments.changeGeometry(4, polyline(12000, 12000, 12100, 12345)))
        self.assertTrue(segments.deleteFeature(last))
        added = QgsFeature(segments.fields())
        added.setAttribute("kind", 12)
        added.setGeometry(polyline(13000, 13000, 13100, 13000))
        self.assertTrue(segments.addFeature(added))
        self.assertTrue(segments.commitChanges(), segments.commitErrors())
        self.assertTrue(names.startEditing())
        self.assertTrue(names.changeAttributeValue(2, names.fields().indexOf("name"),
                                                   "Stra\xdfe am Eck"))
        self.assertTrue(names.commitChanges(), names.commitErrors())
        result = sf.run([sf.STINFO, "--compare", "before", "town"], cwd=self.dir)
        # The deleted last segment and the one added in its place are one
        # record apart; the deleted one had an address record, the new one none.
        self.assertEqual(result.stdout.splitlines(), [
            "address count: 50 in before, 49 in town",
            "segment 3 flags: 0x0313 in before, 0x031b in town",
            "segment 4 x1: 12400 in before, 12000 in town",
            "segment 4 x2: 12400 in before, 12100 in town",
            "segment 4 y2: 12400 in before, 12345 in town",
            f"segment {last} x1: 12850 in before, 13000 in town",
            f"segment {last} y1: 12450 in before, 13000 in town",
            f"segment {last} x2: 13150 in before, 13100 in town",
            f"segment {last} y2: 12750 in before, 13000 in town",
            f"segment {last} flags: 0x030b in before, 0x030c in town",
            "address 5 left_from: 201 in before, 777 in town",
            f"address {last}: in before, not in town",
            'name 2: "JEFFERSON AVE" in before, "Stra\xdfe am Eck" in town',
            "13 differences between before and town",
        ], result.stdout)
        self.assertEqual(sf.run([sf.STINFO, self.path("town")]).returncode, 0)
        # Opened again, every FID is the record's place.
        again = layer(self.st1, "segments")
        self.assertEqual(again.getFeature(5)["left_from"], 777)
        self.assertEqual(again.getFeature(last)["kind"], 12)

    def test_an_edit_after_a_save_reaches_the_feature_qgis_shows(self):
        # QGIS reads through a dataset of its own, opened again after each
        # save, so a save that deleted shows the later features at new FIDs;
        # the edit that follows must reach the feature shown, not the one
        # that had its FID before the save.
        for keep_editing in (True, False):
            with self.subTest(keep_editing=keep_editing):
                for ext in (".st1", ".st2", ".st3"):
                    shutil.copy(self.path("before" + ext), self.path("town" + ext))
                segments = layer(self.st1, "segments")
                self.assertTrue(segments.startEditing())
                self.assertTrue(segments.deleteFeature(10))
                self.assertTrue(segments.commitChanges(not keep_editing), segments.commitErrors())
                if not keep_editing:
                    self.assertTrue(segments.startEditing())
                shown = segments.getFeature(20)
                self.assertEqual(shown["segment"], 20)
                tag = segments.fields().indexOf("left_tag3")
                self.assertTrue(segments.changeAttributeValue(20, tag, "XYZ"))
                self.assertTrue(segments.commitChanges(), segments.commitErrors())
                tagged = [f for f in layer(self.st1, "segments").getFeatures()
                          if f["left_tag3"] == "XYZ"]
                self.assertEqual([(f.id(), f.geometry().asWkt()) for f in tagged],
                                 [(20, shown.geometry().asWkt())])

    def test_the_carried_name_field_takes_no_edit_it_cannot_hold(self):
        # With NAMES_FROM_CARRIED_WORD the name field shows the name the
        # carried word indexes; the set has no place for another.
        uri = self.st1 + "|layername=segments|option:NAMES_FROM_CARRIED_WORD=YES"
        before = set_files(self.path("town"))
        cases = [({"name": "ELM ST"}, 'name "ELM ST" is not the street name its carried word '
                  'indexes ("WASHINGTON AVE")'),
                 ({"name": None}, "name null is not the street name its carried word indexes"),
                 ({"carried_wd": 2, "name": "MAPLE ST"}, "is not the street name"),
                 ({"carried_wd": 2}, None),
                 ({"carried_wd": 2, "name": "JEFFERSON AVE"}, None)]
        for values, words in cases:
            with self.subTest(values):
                for ext in (".st1", ".st2", ".st3"):
                    shutil.copy(self.path("before" + ext), self.path("town" + ext))
                segments = QgsVectorLayer(uri, "segments", "ogr")
                self.assertEqual(segments.getFeature(3)["name"], "WASHINGTON AVE")
                self.assertTrue(segments.startEditing())
                for field, value in values.items():
                    segments.changeAttributeValue(3, segments.fields().indexOf(field), value)
                saved = segments.commitChanges()
                if words is None:
                    self.assertTrue(saved, segments.commitErrors())
                    again = QgsVectorLayer(uri, "segments", "ogr").getFeature(3)
                    self.assertEqual((again["carried_wd"], again["name"]), (2, "JEFFERSON AVE"))
                else:
                    self.assertFalse(saved)
                    self.assertIn(words, "\n".join(segments.commitErrors()))
                    segments.rollBack()
                    self.assertEqual(set_files(self.path("town")), before)

    def test_a_refused_edit_is_in_qgis_commit_errors(self):
        cases = [
            ("segments", "kind", 5, "segments feature 2 (segment 2): kind 5 is not 1, 3, 11 or 12"),
            ("street_names", "name", "N" * 30, "has 30 bytes, more than its 29"),
            ("segments", None, polyline(12000.5, 12000, 12400, 12000),
             "x1 12000.5 is not a whole number of map units"),
        ]
        before = set_files(self.path("town"))
        for layer_name, field, value, words in cases:
            with self.subTest(words):
                edited = layer(self.st1, layer_name)
                self.assertTrue(edited.startEditing())
                if field is None:
                    edited.changeGeometry(2, value)
                else:
                    edited.changeAttributeValue(2, edited.fields().indexOf(field), value)
                self.assertFalse(edited.commitChanges())
                errors = "\n".join(edited.commitErrors())
                self.assertIn(words, errors)
                self.assertIn(self.st1, errors)
                edited.rollBack()
                self.assertEqual(set_files(self.path("town")), before)


class QgisWriter(ScratchTest):
    def write(self, source, name, layer_name, options):
        o = QgsVectorFileWriter.SaveVectorOptions()
        o.driverName = "StreetFile"
        o.layerName = layer_name
        o.datasourceOptions = options
        return QgsVectorFileWriter.writeAsVectorFormatV3(
            source, self.path(name), QgsCoordinateTransformContext(), o)

    def test_a_segments_layer_alone_is_a_set_or_a_reported_failure(self):
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("town"))
        segments = layer(self.path("town.st1"), "segments")
        options = ["TITLE=From QGIS", "P1=0.5"]
        cases = [("whole.st1", "segments", options, None),
                 ("untitled.st1", "segments", [], "no title: give -dsco TITLE"),
                 ("named.st1", "", options, "named is neither")]
        for name, layer_name, dsco, refusal in cases:
            with self.subTest(name):
                error, message = self.write(segments, name, layer_name, dsco)[:2]
                written = sorted(f for f in os.listdir(self.dir) if f.startswith(name[:-4] + "."))
                if refusal is None:
                    self.assertEqual(error, QgsVectorFileWriter.NoError, message)
                    self.assertEqual(written, [name[:-4] + e for e in (".st1", ".st2", ".st3")])
                    summary = sf.run([sf.STINFO, self.path(name)])
                    self.assertEqual(summary.returncode, 0, summary.stdout)
                    self.assertIn("street names:   0", summary.stdout)
                    self.assertIn('title:          "From QGIS"', summary.stdout)
                else:
                    self.assertNotEqual(error, QgsVectorFileWriter.NoError)
                    self.assertIn(refusal, message)
                    self.assertEqual(written, [])


# A child that opens each file in QGIS and prints what QGIS shows of it;
# its standard error is what a user's terminal would show.
OPEN_ALL = textwrap.dedent("""
    import sys
    from qgis.core import QgsApplication, QgsVectorLayer
    app = QgsApplication([], False)
    app.initQgis()
    for path in sys.argv[1:]:
        for name in ("segments", "street_names"):
            l = QgsVectorLayer(path + "|layername=" + name, name, "ogr")
            print(path, name, l.isValid(), repr(l.metadata().abstract()))
""")


class QgisOpens(ScratchTest):
    def test_what_qgis_shows_and_logs(self):
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("town"))
        for ext in (".st1", ".st3"):
            shutil.copy(self.path("town" + ext), self.path("part" + ext))
        child = self.path("open_all.py")
        sf.write(child, OPEN_ALL.encode())
        files = [self.path("town.st1"), self.path("springfield.st"), self.path("part.st1")]
        run = subprocess.run([sys.executable, child, *files], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual(len(lines), 6, run.stdout)
        self.assertTrue(all(" True " in line for line in lines), run.stdout)
        # A sound set and the sample old file show nothing and log nothing
        # but the missing file's warning.
        self.assertEqual(lines[0], f"{files[0]} segments True ''")
        self.assertIn("read only: an old street file is never edited", lines[2])
        self.assertIn("problem: " + self.path("part.st2") + ": missing from the set", lines[4])
        self.assertNotIn("ERROR", run.stderr)
        self.assertEqual([l for l in run.stderr.splitlines() if "part.st2" not in l], [],
                         run.stderr)

    def test_the_browser_shows_a_set_once(self):
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("town"))
        folder = QgsDirectoryItem(None, "scratch", self.dir)
        shown = {item.name(): sorted(k.name() for k in item.createChildren())
                 for item in folder.createChildren()}
        both = ["segments", "street_names"]
        self.assertEqual(shown, {"springfield.st": both, "town.st1": both})


if __name__ == "__main__":
    unittest.main()
