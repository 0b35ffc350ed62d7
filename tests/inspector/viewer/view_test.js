// The viewer's view arithmetic (src/inspector/draw/viewer/view.js) under
// Node: what the SVG viewBox becomes, where the pointer lies on the map,
// how far the zoom goes, and the scale bar, worked out by hand.
/* eslint-env node, es6 */
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const views = require("../../../src/inspector/draw/viewer/view.js");

const SIZE = { width: 1000, height: 500 };
const BOUNDS = [0, 0, 1000, 500];

function near(actual, expected, what) {
  assert.ok(Math.abs(actual - expected) <= 1e-9 * Math.max(1, Math.abs(expected)),
    what + ": " + actual + " is not " + expected);
}

test("the viewBox of a view: its centre, y pointing down, and its scale", () => {
  for (const [size, view, box] of [
    [{ width: 200, height: 100 }, { x: 10, y: -20, unitsPerPixel: 2 }, [-190, -120, 400, 200]],
    [{ width: 3, height: 3 }, { x: 0, y: 0, unitsPerPixel: 1 / 3 }, [-0.5, -0.5, 1, 1]],
    [{ width: 7, height: 1 }, { x: 0.0004, y: 0, unitsPerPixel: 1 / 7 }, [-0.5, -0.071, 1, 0.143]]
  ]) {
    assert.deepEqual(views.viewBox(size, view), box);
  }
});

test("the whole map: centred, north up, with a margin of 4 per cent", () => {
  for (const [size, bounds, view] of [
    [SIZE, BOUNDS, { x: 500, y: -250, unitsPerPixel: 1.08 }],
    [{ width: 500, height: 500 }, BOUNDS, { x: 500, y: -250, unitsPerPixel: 2.16 }],
    [SIZE, [10, 20, 10, 20], { x: 10, y: -20, unitsPerPixel: 0.00216 }],
    [SIZE, null, { x: 0.5, y: -0.5, unitsPerPixel: 0.00216 }]
  ]) {
    const shown = views.wholeMap(size, bounds);
    near(shown.x, view.x, "x");
    near(shown.y, view.y, "y");
    near(shown.unitsPerPixel, view.unitsPerPixel, "scale");
  }
});

test("a zoom keeps the map point under the pointer, and stops at its limits", () => {
  const whole = views.wholeMap(SIZE, BOUNDS);
  for (const [factor, px, py] of [[1.5, 100, 400], [1 / 1.5, 999, 0], [1.5, 500, 250]]) {
    const before = views.mapPoint(SIZE, whole, px, py);
    const after = views.mapPoint(SIZE, views.zoomAt(SIZE, BOUNDS, whole, factor, px, py), px, py);
    near(after.x, before.x, "x");
    near(after.y, before.y, "y");
  }
  // In to four map units across the shorter side, out to four times the
  // whole map.
  let view = whole;
  for (let i = 0; i < 60; i += 1) {
    view = views.zoomAt(SIZE, BOUNDS, view, 1.5, 500, 250);
  }
  near(view.unitsPerPixel * SIZE.height, 4, "closest");
  for (let i = 0; i < 80; i += 1) {
    view = views.zoomAt(SIZE, BOUNDS, view, 1 / 1.5, 500, 250);
  }
  near(view.unitsPerPixel, 4 * whole.unitsPerPixel, "farthest");
  // A map smaller than four units is not zoomed in past the whole of it.
  const tiny = views.wholeMap(SIZE, [0, 0, 1, 1]);
  near(views.zoomAt(SIZE, [0, 0, 1, 1], tiny, 1.5, 0, 0).unitsPerPixel, tiny.unitsPerPixel,
    "tiny map");
});

test("the map point under a pixel, and its text", () => {
  const view = { x: 10, y: -20, unitsPerPixel: 2 };
  const size = { width: 200, height: 100 };
  for (const [px, py, x, y] of [[0, 0, -190, 120], [100, 50, 10, 20], [200, 100, 210, -80]]) {
    assert.deepEqual(views.mapPoint(size, view, px, py), { x: x, y: y });
  }
  for (const [point, unitsPerPixel, text] of [
    [{ x: 12.4, y: -3.6 }, 2, "(12, -4)"],
    [{ x: 12.4, y: -3.6 }, 0.5, "(12, -4)"],
    [{ x: -0.2, y: 0.4 }, 1, "(0, 0)"],
    [{ x: 12.44, y: -3.66 }, 0.1, "(12.4, -3.7)"],
    [{ x: 12.444, y: -0.001 }, 0.004, "(12.44, 0.00)"],
    [{ x: 12000, y: 12800 }, 1e-6, "(12000.00, 12800.00)"]
  ]) {
    assert.equal(views.pointText(point, unitsPerPixel), text, JSON.stringify([point, unitsPerPixel]));
  }
});

test("a drag moves the map with the pointer", () => {
  assert.deepEqual(views.panned({ x: 10, y: -20, unitsPerPixel: 2 }, 40, -30),
    { x: -70, y: 40, unitsPerPixel: 2 });
});

test("a selected segment's view: centred on it, whole, at least a twentieth of the map", () => {
  for (const [segment, x, y, unitsPerPixel] of [
    // 1000 units long: twice that across the view's 1000 pixels.
    [{ x1: 0, y1: 100, x2: 1000, y2: 100 }, 500, -100, 2],
    // A point: a twentieth of the map (50 units) across its 500 pixels, twice.
    [{ x1: 40, y1: 60, x2: 40, y2: 60 }, 40, -60, 0.2]
  ]) {
    const view = views.segmentView(SIZE, BOUNDS, segment);
    near(view.x, x, "x");
    near(view.y, y, "y");
    near(view.unitsPerPixel, unitsPerPixel, "scale");
  }
});

test("the scale bar: a round length of at most a quarter of the view", () => {
  for (const [wanted, length] of [
    [1, 1], [1.99, 1], [2, 2], [4.99, 2], [5, 5], [9.99, 5], [10, 10], [0.3, 0.2], [0.07, 0.05],
    [0.1, 0.1], [2500, 2000], [1e6, 1e6], [999, 500]
  ]) {
    near(views.roundLength(wanted), length, String(wanted));
  }
  for (const [width, unitsPerPixel, units, pixels, label] of [
    [800, 2.5, 500, 200, "500 map units"],
    [1000, 1.08, 200, 200 / 1.08, "200 map units"],
    [800, 0.01, 2, 200, "2 map units"],
    [400, 0.01, 1, 100, "1 map unit"],
    [300, 0.01, 0.5, 50, "0.5 map units"],
    [300, 0.001, 0.05, 50, "0.05 map units"]
  ]) {
    const bar = views.scaleBar({ width: width, height: 100 }, { x: 0, y: 0,
      unitsPerPixel: unitsPerPixel });
    near(bar.units, units, "units");
    near(bar.pixels, pixels, "pixels");
    assert.equal(bar.label, label);
  }
});
