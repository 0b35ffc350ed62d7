"""The guide's worked example (docs/gis.md) of placing the sample on real
ground with GDAL's own tools, read back; and the refusal to write a set
from such a layer, naming the coordinate."""
import shutil
import sys
import unittest

from osgeo import gdal, osr

import street_files as sf
from street_files import ScratchTest

gdal.UseExceptions()

# The control points of the guide: three corners of the sample's grid
# and where they lie in WGS 84 degrees.
GCPS = [(12000, 12000, -87.70, 41.80), (14000, 12000, -87.67, 41.80),
        (12000, 13600, -87.70, 41.82)]


class Georeference(ScratchTest):
    def setUp(self):
        super().setUp()
        shutil.copy(sf.SAMPLE, self.path("springfield.st"))
        sf.translate(self.path("springfield.st"), self.path("spring3"))

    def test_control_points_place_the_sample(self):
        args = ["-f", "GPKG", self.path("placed.gpkg"), self.path("spring3.st1")]
        for x, y, lon, lat in GCPS:
            args += ["-gcp", str(x), str(y), str(lon), str(lat)]
        self.ogr2ogr(*args, "-a_srs", "EPSG:4326")
        ds = gdal.OpenEx(self.path("placed.gpkg"), gdal.OF_VECTOR)
        layer = ds.GetLayer("segments")
        self.assertEqual(layer.GetSpatialRef().GetAuthorityCode(None), "4326")
        self.assertEqual(layer.GetFeatureCount(), 50)
        # An affine map of three points: every corner lands on its point,
        # and the grid's far corner (14000, 13600) on the fourth.
        ends = {}
        for f in layer:
            for point in f.GetGeometryRef().GetPoints():
                ends.setdefault(round(point[0], 6), set()).add(round(point[1], 6))
        for _x, _y, lon, lat in GCPS + [(14000, 13600, -87.67, 41.82)]:
            self.assertIn(round(lat, 6), ends.get(round(lon, 6), set()), (lon, lat))
        minx, maxx, miny, maxy = layer.GetExtent()
        self.assertAlmostEqual(minx, -87.70)
        self.assertAlmostEqual(maxx, -87.67)
        self.assertAlmostEqual(miny, 41.80)
        self.assertAlmostEqual(maxy, 41.82)
        # Degrees are not map units: no set is written from them.
        before = self.snapshot()
        result = self.ogr2ogr("-f", "StreetFile", self.path("back.st1"),
                              self.path("placed.gpkg"), ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("segments feature 1 (segment 0): x1 -87.7 is not a whole number of map units",
                      result.stderr)
        self.assertEqual(self.snapshot(), before)

    def test_a_known_system_reprojected(self):
        self.ogr2ogr("-f", "GPKG", self.path("wgs84.gpkg"), self.path("spring3.st1"),
                     "-s_srs", "EPSG:32616", "-t_srs", "EPSG:4326")
        ds = gdal.OpenEx(self.path("wgs84.gpkg"), gdal.OF_VECTOR)
        layer = ds.GetLayer("segments")
        feature = layer.GetNextFeature()  # the geometry is the feature's
        first = feature.GetGeometryRef().GetPoint_2D(0)
        utm, wgs = osr.SpatialReference(), osr.SpatialReference()
        utm.ImportFromEPSG(32616)
        wgs.ImportFromEPSG(4326)
        wgs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
        lon, lat, _ = osr.CoordinateTransformation(utm, wgs).TransformPoint(12000, 12000)
        self.assertAlmostEqual(first[0], lon, places=9)
        self.assertAlmostEqual(first[1], lat, places=9)
        # Transformed back, the coordinates are near the map units but not
        # whole, and are refused; the copy kept in map units writes back.
        self.ogr2ogr("-f", "GPKG", self.path("back.gpkg"), self.path("wgs84.gpkg"),
                     "-s_srs", "EPSG:4326", "-t_srs", "EPSG:32616")
        before = self.snapshot()
        result = self.ogr2ogr("-f", "StreetFile", self.path("back.st1"), self.path("back.gpkg"),
                              ok=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertRegex(result.stderr, r"segments feature 1 \(segment 0\): x1 1[12]\d{3}\.\d+ is "
                         r"not a whole number of map units .*edit a copy kept in map units")
        self.assertEqual(self.snapshot(), before)
        self.ogr2ogr("-f", "GPKG", self.path("units.gpkg"), self.path("spring3.st1"))
        self.ogr2ogr("-f", "StreetFile", self.path("again.st1"), self.path("units.gpkg"))
        for ext in [".st1", ".st2", ".st3"]:
            self.assertEqual(sf.read(self.path("again" + ext)),
                             sf.read(self.path("spring3" + ext)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
