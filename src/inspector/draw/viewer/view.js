// The view's arithmetic: which part of the map the window shows, how it
// zooms and pans, where the pointer is on the map, and the scale bar. A
// view is its centre in map coordinates with y pointing down (so north is
// up: the map's y is negated) and its map units per pixel; a size is the
// map element's width and height in pixels.
"use strict";

var MARGIN = 0.04; // of the extent, around the whole map
// How far the view zooms: out to this many times the whole map, in to
// this many map units across the view's shorter side.
var FARTHEST = 4;
var CLOSEST_UNITS = 4;
// A short segment is shown with this share of the map around it.
var SELECTION_SHARE = 1 / 20;

function box(bounds) {
  return bounds || [0, 0, 1, 1];
}

// The map units per pixel that show a box of the given width and height
// whole, with a margin of the given share of its size on every side.
function scaleFor(size, width, height, margin) {
  return Math.max(width / size.width, height / size.height) * (1 + 2 * margin);
}

// The scale, kept between the closest and the farthest view.
function limitedScale(size, bounds, unitsPerPixel) {
  var b = box(bounds);
  var whole = scaleFor(size, Math.max(b[2] - b[0], 1), Math.max(b[3] - b[1], 1), MARGIN);
  var closest = Math.min(CLOSEST_UNITS / Math.min(size.width, size.height), whole);
  return Math.min(Math.max(unitsPerPixel, closest), whole * FARTHEST);
}

function limited(size, bounds, view) {
  return { x: view.x, y: view.y, unitsPerPixel: limitedScale(size, bounds, view.unitsPerPixel) };
}

// The SVG viewBox of the view: x, y, width and height, to a thousandth.
function viewBox(size, view) {
  var width = size.width * view.unitsPerPixel;
  var height = size.height * view.unitsPerPixel;
  return [view.x - width / 2, view.y - height / 2, width, height].map(function (n) {
    return Number(n.toFixed(3));
  });
}

// The view that shows the box (in view coordinates, y pointing down) whole,
// with a margin of the given share of its size on every side, each side
// taken as at least smallest.
function fitBox(size, bounds, minX, minY, maxX, maxY, margin, smallest) {
  return limited(size, bounds, {
    x: (minX + maxX) / 2,
    y: (minY + maxY) / 2,
    unitsPerPixel: scaleFor(size, Math.max(maxX - minX, smallest), Math.max(maxY - minY, smallest),
      margin)
  });
}

function wholeMap(size, bounds) {
  var b = box(bounds);
  return fitBox(size, bounds, b[0], -b[3], b[2], -b[1], MARGIN, 1);
}

// The view of a selected segment: centred on it, whole, with half its size
// around it, and at least a twentieth of the map across.
function segmentView(size, bounds, s) {
  var b = box(bounds);
  var smallest = Math.max(b[2] - b[0], b[3] - b[1], 1) * SELECTION_SHARE;
  return fitBox(size, bounds, Math.min(s.x1, s.x2), Math.min(-s.y1, -s.y2), Math.max(s.x1, s.x2),
    Math.max(-s.y1, -s.y2), 0.5, smallest);
}

// The view zoomed by the factor, as far as the limits let it, with the
// map point under (px, py) in the same place.
function zoomAt(size, bounds, view, factor, px, py) {
  var dx = px - size.width / 2;
  var dy = py - size.height / 2;
  var x = view.x + dx * view.unitsPerPixel;
  var y = view.y + dy * view.unitsPerPixel;
  var unitsPerPixel = limitedScale(size, bounds, view.unitsPerPixel / factor);
  return { x: x - dx * unitsPerPixel, y: y - dy * unitsPerPixel, unitsPerPixel: unitsPerPixel };
}

// The view moved with a pointer dragged by (dx, dy) pixels.
function panned(view, dx, dy) {
  return {
    x: view.x - dx * view.unitsPerPixel,
    y: view.y - dy * view.unitsPerPixel,
    unitsPerPixel: view.unitsPerPixel
  };
}

// The map coordinates (y pointing up, as in the file) under the pixel
// (px, py) of the map element.
function mapPoint(size, view, px, py) {
  return {
    x: view.x + (px - size.width / 2) * view.unitsPerPixel,
    y: -(view.y + (py - size.height / 2) * view.unitsPerPixel)
  };
}

// A number with the given digits after the point, without a "-0".
function fixed(value, digits) {
  var text = value.toFixed(digits);
  return Number(text) === 0 ? (0).toFixed(digits) : text;
}

// The map point as "(x, y)", to the precision a pixel shows: whole units
// while a pixel is half a unit or more, and one or two more digits
// closer in.
function pointText(point, unitsPerPixel) {
  var digits = Math.min(Math.max(Math.ceil(-Math.log10(unitsPerPixel * 2)), 0), 2);
  return "(" + fixed(point.x, digits) + ", " + fixed(point.y, digits) + ")";
}

// The largest round length (1, 2 or 5 times a power of ten) not above
// wanted.
function roundLength(wanted) {
  var power = Math.pow(10, Math.floor(Math.log10(wanted)));
  var steps = [5, 2, 1];
  for (var i = 0; i < steps.length; i += 1) {
    // A hundred-millionth of slack, for a power of ten computed a little
    // high or low.
    if (steps[i] * power <= wanted * (1 + 1e-8)) {
      return steps[i] * power;
    }
  }
  return power;
}

// The scale bar of the view: a round length of at most a quarter of the
// view's width, its length in pixels, and its label.
function scaleBar(size, view) {
  var units = roundLength(size.width * view.unitsPerPixel / 4);
  var digits = Math.max(0, -Math.floor(Math.log10(units) + 1e-9));
  return {
    units: units,
    pixels: units / view.unitsPerPixel,
    label: units.toFixed(digits) + " map unit" + (units === 1 ? "" : "s")
  };
}

module.exports = {
  viewBox: viewBox,
  wholeMap: wholeMap,
  segmentView: segmentView,
  limited: limited,
  zoomAt: zoomAt,
  panned: panned,
  mapPoint: mapPoint,
  pointText: pointText,
  roundLength: roundLength,
  scaleBar: scaleBar
};
