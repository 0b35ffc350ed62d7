"""Python's fiona (Debian's python3-fiona, on the system's GDAL) reading
through the StreetFile driver, checked against stinfo --json."""
import os
import shutil
import sys
import unittest

import street_files as sf
from street_files import ScratchTest

try:
    import fiona
except ImportError:
    fiona = None


class Fiona(ScratchTest):
    def setUp(self):
        super().setUp()
        if fiona is None:
            self.fail("fiona is missing (Debian: python3-fiona)")
        shutil.copy(sf.SAMPLE, self.path("s.st"))
        sf.translate(self.path("s.st"), self.path("t"))

    def test_reads_a_set_once_the_driver_is_allowed(self):
        # fiona opens only the drivers of its own list; the guide's line
        # adds this one (as fiona 1.9 and 1.10 both need).
        fiona.supported_drivers.pop("StreetFile", None)
        with self.assertRaisesRegex(fiona.errors.DriverError, "unsupported driver"):
            fiona.open(self.path("t.st1"), layer="segments")
        fiona.supported_drivers["StreetFile"] = "rw"
        doc = sf.stinfo_json(self.path("t.st1"))
        self.assertEqual(fiona.listlayers(self.path("t.st1")), ["segments", "street_names"])
        with fiona.open(self.path("t.st2"), layer="segments") as segments:
            self.assertEqual(segments.driver, "StreetFile")
            self.assertEqual(segments.schema["geometry"], "LineString")
            records = list(segments)
        self.assertEqual(len(records), len(doc["segments"]))
        for record, s, a in zip(records, doc["segments"], doc["addresses"]):
            self.assertEqual([tuple(p) for p in record["geometry"]["coordinates"]],
                             [(s["x1"], s["y1"]), (s["x2"], s["y2"])])
            self.assertEqual((record["properties"]["kind"], record["properties"]["left_from"],
                              record["properties"]["right_tag3"]),
                             (s["kind"], a["left_from"], a["right_tag3"]))
        with fiona.open(self.path("t.st3"), layer="street_names") as names:
            self.assertEqual([f["properties"]["name"] for f in names], doc["names"])

    def test_a_write_of_one_layer_is_a_set_with_the_other_table_empty(self):
        # fiona writes one layer per dataset: the segments alone are a set
        # with no street names (a set of both is written with ogr2ogr).
        fiona.supported_drivers["StreetFile"] = "rw"
        schema = {"geometry": "LineString", "properties": {"segment": "int", "kind": "int"}}
        with fiona.open(self.path("w.st1"), "w", driver="StreetFile", layer="segments",
                        schema=schema, TITLE="W", P1="1") as out:
            out.write({"geometry": {"type": "LineString", "coordinates": [(0, 0), (1, 1)]},
                       "properties": {"segment": 0, "kind": 1}})
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["s.st", "t.st1", "t.st2", "t.st3", "w.st1", "w.st2", "w.st3"])
        summary = sf.run([sf.STINFO, self.path("w")])
        self.assertEqual(summary.returncode, 0, summary.stdout)
        self.assertIn("street names:   0", summary.stdout)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
