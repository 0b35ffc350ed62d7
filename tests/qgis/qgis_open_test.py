"""QGIS, through PyQGIS and offscreen, opens street files with the StreetFile
plugin (GDAL_DRIVER_PATH, set by CTest): the sample, an old file, and the
set v2to3 makes of it, each with its 50 segments and 11 street names, as
stinfo --json reads them."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

os.environ["QT_QPA_PLATFORM"] = "offscreen"
try:
    from qgis.core import Qgis, QgsApplication, QgsVectorLayer, QgsWkbTypes
except ImportError as error:
    MISSING = f"PyQGIS is missing (Debian: python3-qgis): {error}"
else:
    MISSING = ""

SAMPLE = os.environ.get("SAMPLE_FILE", "")
STINFO = os.environ.get("STINFO_PROGRAM", "")
V2TO3 = os.environ.get("V2TO3_PROGRAM", "")
app = None


def setUpModule():
    global app
    if MISSING:
        return
    QgsApplication.setPrefixPath("/usr", True)
    app = QgsApplication([], False)
    app.initQgis()
    print(f"QGIS {Qgis.QGIS_VERSION}", file=sys.stderr)


def tearDownModule():
    if app is not None:
        app.exitQgis()


class OpenInQgis(unittest.TestCase):
    def setUp(self):
        if MISSING:
            self.fail(MISSING)
        for name, value in [("SAMPLE_FILE", SAMPLE), ("STINFO_PROGRAM", STINFO),
                            ("V2TO3_PROGRAM", V2TO3),
                            ("GDAL_DRIVER_PATH", os.environ.get("GDAL_DRIVER_PATH", ""))]:
            if not value:
                self.fail(f"{name} is not set (the tests run under ctest)")
        self.dir = tempfile.mkdtemp(prefix="qgis-test-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        shutil.copy(SAMPLE, self.dir)

    def layer(self, path, name):
        layer = QgsVectorLayer(f"{path}|layername={name}", name, "ogr")
        self.assertTrue(layer.isValid(), f"QGIS cannot open {name} of {path}")
        self.assertEqual(layer.dataProvider().storageType(), "StreetFile")
        return layer

    def check_opens(self, path):
        """The layers of path, as QGIS reads them, against stinfo --json;
        their names, the sample's."""
        doc = stinfo_json(path)
        segments = self.layer(path, "segments")
        self.assertEqual(segments.featureCount(), 50)
        self.assertEqual(segments.featureCount(), len(doc["segments"]))
        self.assertEqual(QgsWkbTypes.geometryType(segments.wkbType()),
                         QgsWkbTypes.LineGeometry)
        lines = [[(p.x(), p.y()) for p in f.geometry().asPolyline()]
                 for f in segments.getFeatures()]
        self.assertEqual(lines, [[(s["x1"], s["y1"]), (s["x2"], s["y2"])]
                                 for s in doc["segments"]])
        names = self.layer(path, "street_names")
        self.assertEqual(names.featureCount(), 11)
        self.assertEqual([f["name"] for f in names.getFeatures()], doc["names"])
        self.assertEqual(doc["names"], stinfo_json(SAMPLE)["names"])

    def test_the_sample(self):
        self.check_opens(os.path.join(self.dir, "springfield.st"))

    def test_a_converted_set(self):
        result = subprocess.run([V2TO3], input=b"springfield\nspring3\n", cwd=self.dir,
                                capture_output=True, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for member in ["spring3.st1", "spring3.st3"]:
            with self.subTest(member=member):
                self.check_opens(os.path.join(self.dir, member))


def stinfo_json(path):
    return json.loads(subprocess.run([STINFO, "--json", path], capture_output=True,
                                     check=False).stdout)


if __name__ == "__main__":
    unittest.main()
