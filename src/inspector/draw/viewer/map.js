// The map in the page's SVG element: a line per segment, the selection's
// halo, the view with its scale bar, the coordinates under the pointer,
// and what the pointer does there (drag, wheel, click, hover).
"use strict";

var views = require("./view.js");

var SVG_NS = "http://www.w3.org/2000/svg";
var ZOOM_STEP = 1.5;
var DRAG_THRESHOLD = 4; // pixels a press may move and still be a click

function svg(name, attributes) {
  var made = document.createElementNS(SVG_NS, name);
  Object.keys(attributes).forEach(function (key) {
    made.setAttribute(key, String(attributes[key]));
  });
  return made;
}

// The map of the records (records.js) within the bounds, drawn into
// parts.map, with the hover text, the pointer's coordinates and the scale
// bar in the other parts; onClick(index) hears a click on a segment.
function streetMap(streets, bounds, parts, onClick) {
  var map = parts.map;
  var segmentGroup = svg("g", { id: "segments" });
  var haloGroup = svg("g", { id: "selection" });
  var lines = [];
  var selected = -1;
  var marked = []; // the segments marked as matches
  var view = { x: 0, y: 0, unitsPerPixel: 1 };
  // True while the view is the whole map, which a new window size fits
  // again.
  var wholeMapShown = true;

  function size() {
    var box = map.getBoundingClientRect();
    return { width: Math.max(box.width, 1), height: Math.max(box.height, 1) };
  }

  function show(shown) {
    var now = size();
    view = views.limited(now, bounds, shown);
    wholeMapShown = false;
    map.setAttribute("viewBox", views.viewBox(now, view).join(" "));
    var bar = views.scaleBar(now, view);
    parts.scaleBar.style.width = bar.pixels.toFixed(1) + "px";
    parts.scaleLabel.textContent = bar.label;
  }

  function wholeMap() {
    show(views.wholeMap(size(), bounds));
    wholeMapShown = true;
  }

  function zoomAt(factor, px, py) {
    show(views.zoomAt(size(), bounds, view, factor, px, py));
  }

  // Zooms in (a step of 1) or out (-1) about the centre.
  function zoomCentre(steps) {
    var now = size();
    zoomAt(Math.pow(ZOOM_STEP, steps), now.width / 2, now.height / 2);
  }

  // A new window size fits the whole map again if that is what was
  // shown; any other view keeps its centre and scale.
  function fitWindow() {
    if (wholeMapShown) {
      wholeMap();
    } else {
      show(view);
    }
  }

  // The halo is shown while its segment is: a kind switched off in the
  // legend hides both.
  function showHalo() {
    var hidden = selected >= 0 && lines[selected].style.display === "none";
    haloGroup.style.display = hidden ? "none" : "";
  }

  function showKind(kind, on) {
    lines.forEach(function (line) {
      if (line.getAttribute("data-kind") === String(kind)) {
        line.style.display = on ? "" : "none";
      }
    });
    showHalo();
  }

  // Marks the segment selected, with its halo, and moves the view to it.
  function select(index) {
    if (selected >= 0) {
      lines[selected].classList.remove("selected");
    }
    selected = index;
    lines[index].classList.add("selected");
    var s = streets.segment(index);
    haloGroup.textContent = "";
    haloGroup.appendChild(svg("line", {
      x1: s.x1, y1: -s.y1, x2: s.x2, y2: -s.y2, "class": "halo"
    }));
    showHalo();
    show(views.segmentView(size(), bounds, s));
  }

  // Marks the segments a query matches (none: no query), and dims the
  // rest while there is one.
  function mark(indices, searching) {
    marked.forEach(function (index) {
      lines[index].classList.remove("match");
    });
    marked = indices;
    indices.forEach(function (index) {
      lines[index].classList.add("match");
    });
    map.classList.toggle("searching", searching);
  }

  function draw() {
    for (var index = 0; index < streets.count; index += 1) {
      var s = streets.segment(index);
      var line = svg("line", {
        x1: s.x1, y1: -s.y1, x2: s.x2, y2: -s.y2,
        stroke: streets.kindColour(s.mapKind),
        "data-segment": index,
        "data-kind": s.mapKind
      });
      lines.push(line);
      segmentGroup.appendChild(line);
    }
    // The selection's halo lies under the segments, so the selected one
    // keeps its colour.
    map.appendChild(haloGroup);
    map.appendChild(segmentGroup);
  }

  function segmentOf(target) {
    var index = target && target.getAttribute ? target.getAttribute("data-segment") : null;
    return index === null ? -1 : Number(index);
  }

  function showPointer(event) {
    var box = map.getBoundingClientRect();
    var point = views.mapPoint(size(), view, event.clientX - box.left, event.clientY - box.top);
    parts.pointer.textContent = views.pointText(point, view.unitsPerPixel);
  }

  function listenToPresses() {
    var press = null;
    map.addEventListener("pointerdown", function (event) {
      press = { x: event.clientX, y: event.clientY, view: view, moved: false };
      map.setPointerCapture(event.pointerId);
    });
    map.addEventListener("pointermove", function (event) {
      showPointer(event);
      if (!press) {
        return;
      }
      var dx = event.clientX - press.x;
      var dy = event.clientY - press.y;
      if (!press.moved && Math.abs(dx) + Math.abs(dy) < DRAG_THRESHOLD) {
        return;
      }
      press.moved = true;
      map.classList.add("dragging");
      show(views.panned(press.view, dx, dy));
    });
    map.addEventListener("pointerup", function (event) {
      var wasClick = press && !press.moved;
      press = null;
      map.classList.remove("dragging");
      if (!wasClick) {
        return;
      }
      // The pointer is captured by the map, so the segment under it is
      // asked of the document.
      var index = segmentOf(document.elementFromPoint(event.clientX, event.clientY));
      if (index >= 0) {
        onClick(index);
      }
    });
    map.addEventListener("pointercancel", function () {
      press = null;
      map.classList.remove("dragging");
    });
  }

  function listen() {
    listenToPresses();
    map.addEventListener("pointerleave", function () {
      parts.pointer.textContent = "";
    });
    // A wheel turned sideways alone (deltaY 0) does not zoom.
    map.addEventListener("wheel", function (event) {
      if (event.deltaY === 0) {
        return;
      }
      event.preventDefault();
      var box = map.getBoundingClientRect();
      zoomAt(event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP, event.clientX - box.left,
        event.clientY - box.top);
      showPointer(event);
    }, { passive: false });
    map.addEventListener("pointerover", function (event) {
      var index = segmentOf(event.target);
      if (index >= 0) {
        parts.hover.textContent = streets.tooltip(index);
      }
    });
    map.addEventListener("pointerout", function (event) {
      if (segmentOf(event.target) >= 0) {
        parts.hover.textContent = "";
      }
    });
  }

  draw();
  wholeMap();
  listen();
  return {
    wholeMap: wholeMap,
    zoomCentre: zoomCentre,
    fitWindow: fitWindow,
    showKind: showKind,
    select: select,
    mark: mark
  };
}

module.exports = { streetMap: streetMap };
