// The page: it reads the street data that stinfo put into it as JSON,
// draws every segment into the SVG map, and answers the search, the
// legend, the zoom, the pointer and the selection. Every text of the file
// reaches the page through textContent, never as markup.
"use strict";

var records = require("./records.js");
var search = require("./search.js");
var views = require("./view.js");

var SVG_NS = "http://www.w3.org/2000/svg";
var ZOOM_STEP = 1.5;
var DRAG_THRESHOLD = 4; // pixels a press may move and still be a click
// Laying out a result costs more than finding it: a search lists its
// first matches at once and the rest in pieces, so that it answers at
// once even when it matches every segment.
var RESULTS_AT_ONCE = 100;
var RESULTS_PER_PIECE = 500;

var data = JSON.parse(document.getElementById("street-data").textContent);
var streets = records.streetRecords(data);
var searchable = search.searchIndex(streets);
var named = data.segments.length > 0 && streets.segment(0).named;

var map = document.getElementById("map");
var searchBox = document.getElementById("search");
var results = document.getElementById("results");
var matchCount = document.getElementById("match-count");
var details = document.getElementById("details");
var hover = document.getElementById("hover");
var pointer = document.getElementById("pointer");
var scaleBar = document.getElementById("scale-bar");
var scaleLabel = document.getElementById("scale-label");
var side = document.getElementById("side");

var segmentGroup = svg("g", { id: "segments" });
var haloGroup = svg("g", { id: "selection" });
var lines = [];
var hiddenKinds = {}; // the kinds switched off in the legend, by number
var matched = [];
var pendingResults = 0; // the timer of the next piece of results, or 0
var hiddenNote = null; // the results' last line, on matches in hidden kinds
var selected = -1;
var view = { x: 0, y: 0, unitsPerPixel: 1 };
// True while the view is the whole map, which a new window size fits again.
var wholeMapShown = true;

function svg(name, attributes) {
  var made = document.createElementNS(SVG_NS, name);
  Object.keys(attributes).forEach(function (key) {
    made.setAttribute(key, String(attributes[key]));
  });
  return made;
}

function element(name, text, className) {
  var made = document.createElement(name);
  if (text !== undefined) {
    made.textContent = text;
  }
  if (className) {
    made.className = className;
  }
  return made;
}

// --- The view ----------------------------------------------------------

function mapSize() {
  var box = map.getBoundingClientRect();
  return { width: Math.max(box.width, 1), height: Math.max(box.height, 1) };
}

function showView(shown) {
  var size = mapSize();
  view = views.limited(size, data.bounds, shown);
  wholeMapShown = false;
  map.setAttribute("viewBox", views.viewBox(size, view).join(" "));
  var bar = views.scaleBar(size, view);
  scaleBar.style.width = bar.pixels.toFixed(1) + "px";
  scaleLabel.textContent = bar.label;
}

function wholeMap() {
  showView(views.wholeMap(mapSize(), data.bounds));
  wholeMapShown = true;
}

function zoomAt(factor, px, py) {
  showView(views.zoomAt(mapSize(), data.bounds, view, factor, px, py));
}

function zoomCentre(factor) {
  var size = mapSize();
  zoomAt(factor, size.width / 2, size.height / 2);
}

// --- The search --------------------------------------------------------

function kindShown(index) {
  return !hiddenKinds[streets.segment(index).mapKind];
}

// Lists matched[from] and the count after it.
function listResults(from, count) {
  var list = document.createDocumentFragment();
  var end = Math.min(from + count, matched.length);
  for (var i = from; i < end; i += 1) {
    var index = matched[i];
    var item = element("li", streets.resultText(index), index === selected ? "current" : "");
    item.setAttribute("data-segment", String(index));
    list.appendChild(item);
  }
  results.insertBefore(list, hiddenNote);
  pendingResults = end < matched.length
    ? window.setTimeout(listResults, 0, end, RESULTS_PER_PIECE) : 0;
}

function runSearch() {
  window.clearTimeout(pendingResults);
  pendingResults = 0;
  matched.forEach(function (index) {
    lines[index].classList.remove("match");
  });
  results.textContent = "";
  hiddenNote = null;
  var query = search.parseQuery(searchBox.value);
  var found = search.find(searchable, query, kindShown);
  matched = found.shown;
  var active = !search.isEmptyQuery(query);
  map.classList.toggle("searching", active);
  matchCount.textContent = active ? records.matchCountText(matched.length) : "";
  if (!active) {
    return;
  }
  matched.forEach(function (index) {
    lines[index].classList.add("match");
  });
  if (matched.length === 0) {
    results.appendChild(element("li", "no match", "none"));
  }
  // Listed after the matches, which come before it in pieces.
  if (found.hidden > 0) {
    hiddenNote = results.appendChild(element("li", records.hiddenMatchesText(found.hidden),
      "hidden-matches"));
  }
  listResults(0, RESULTS_AT_ONCE);
}

// --- Selection ---------------------------------------------------------

function showDetails(index) {
  details.textContent = "";
  var table = element("table");
  streets.fields(index).forEach(function (field) {
    var row = element("tr");
    row.appendChild(element("th", field[0]));
    row.appendChild(element("td", field[1]));
    table.appendChild(row);
  });
  details.appendChild(table);
}

// The record's section is scrolled to the top of the side panel when the
// record's first rows are out of the panel's view, as in a narrow window
// where the panel is short. Only the panel scrolls, never the page.
function revealDetails() {
  var pane = side.getBoundingClientRect();
  var at = details.getBoundingClientRect();
  var firstRows = Math.min(at.height, 6 * parseFloat(getComputedStyle(details).fontSize));
  if (at.top < pane.top || at.top + firstRows > pane.bottom) {
    side.scrollTop += details.parentElement.getBoundingClientRect().top - pane.top;
  }
}

// The halo is shown while its segment is: a kind switched off in the
// legend hides both.
function showHalo() {
  var hidden = selected >= 0 && lines[selected].style.display === "none";
  haloGroup.style.display = hidden ? "none" : "";
}

function select(index) {
  if (selected >= 0) {
    lines[selected].classList.remove("selected");
  }
  selected = index;
  lines[index].classList.add("selected");
  Array.prototype.forEach.call(results.querySelectorAll("li[data-segment]"), function (item) {
    item.classList.toggle("current", item.getAttribute("data-segment") === String(index));
  });
  var s = streets.segment(index);
  haloGroup.textContent = "";
  haloGroup.appendChild(svg("line", {
    x1: s.x1, y1: -s.y1, x2: s.x2, y2: -s.y2, "class": "halo"
  }));
  showHalo();
  showDetails(index);
  revealDetails();
  showView(views.segmentView(mapSize(), data.bounds, s));
}

// --- Building the page -------------------------------------------------

function drawSegments() {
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

function switchKind(kind, on) {
  hiddenKinds[kind] = !on;
  lines.forEach(function (line) {
    if (line.getAttribute("data-kind") === String(kind)) {
      line.style.display = on ? "" : "none";
    }
  });
  showHalo();
  runSearch();
}

function buildLegend() {
  var legend = document.getElementById("legend");
  data.kinds.forEach(function (k) {
    var label = element("label");
    var box = element("input");
    box.type = "checkbox";
    box.checked = true;
    box.setAttribute("data-kind", String(k.kind));
    box.addEventListener("change", function () {
      switchKind(k.kind, box.checked);
    });
    var swatch = element("span", undefined, "swatch");
    swatch.style.background = k.colour;
    label.appendChild(box);
    label.appendChild(swatch);
    label.appendChild(element("span", streets.legendText(k)));
    legend.appendChild(label);
  });
  if (data.kinds.length === 0) {
    legend.appendChild(element("p", "no segments", "empty"));
  }
}

function buildHeader() {
  var title = data.title === "" ? "(untitled map)" : data.title;
  document.getElementById("title").textContent = title;
  document.title = title + " - street map";
  var source = document.getElementById("source");
  source.textContent = data.file + ": " + data.source + ", " +
    records.plural(streets.count, "segment");
  source.title = source.textContent;
  var names = document.getElementById("names");
  data.names.forEach(function (name) {
    names.appendChild(element("li", records.quoted(name)));
  });
  document.getElementById("names-summary").textContent =
    "Street names (" + data.names.length + ")";
  if (named) {
    searchBox.placeholder = "house number, tag, name";
    document.getElementById("search-note").textContent = "Searches address numbers, tags and " +
      "street names: each segment named by its carried word, as you asked.";
  }
}

// --- Input -------------------------------------------------------------

function segmentOf(target) {
  var index = target && target.getAttribute ? target.getAttribute("data-segment") : null;
  return index === null ? -1 : Number(index);
}

function showPointer(event) {
  var box = map.getBoundingClientRect();
  var point = views.mapPoint(mapSize(), view, event.clientX - box.left, event.clientY - box.top);
  pointer.textContent = views.pointText(point, view.unitsPerPixel);
}

function listenToMap() {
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
    showView(views.panned(press.view, dx, dy));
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
      select(index);
    }
  });
  map.addEventListener("pointercancel", function () {
    press = null;
    map.classList.remove("dragging");
  });
  map.addEventListener("pointerleave", function () {
    pointer.textContent = "";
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
      hover.textContent = streets.tooltip(index);
    }
  });
  map.addEventListener("pointerout", function (event) {
    if (segmentOf(event.target) >= 0) {
      hover.textContent = "";
    }
  });
}

// Whether keys pressed on the element are typed into it; on a checkbox
// or a button they are the page's.
function takesText(target) {
  if (!target || !target.tagName) {
    return false;
  }
  if (target.tagName === "TEXTAREA" || target.isContentEditable) {
    return true;
  }
  return target.tagName === "INPUT" &&
    ["checkbox", "radio", "button", "submit", "reset"].indexOf(target.type) < 0;
}

function listen() {
  listenToMap();
  searchBox.addEventListener("input", runSearch);
  searchBox.addEventListener("keydown", function (event) {
    if (event.key === "Enter" && matched.length > 0) {
      event.preventDefault();
      select(matched[0]);
    }
  });
  results.addEventListener("click", function (event) {
    var item = event.target.closest ? event.target.closest("li[data-segment]") : null;
    if (item) {
      select(Number(item.getAttribute("data-segment")));
    }
  });
  document.getElementById("zoom-in").addEventListener("click", function () {
    zoomCentre(ZOOM_STEP);
  });
  document.getElementById("zoom-out").addEventListener("click", function () {
    zoomCentre(1 / ZOOM_STEP);
  });
  document.getElementById("zoom-reset").addEventListener("click", wholeMap);
  document.addEventListener("keydown", function (event) {
    if (takesText(event.target) || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "+" || event.key === "=") {
      zoomCentre(ZOOM_STEP);
    } else if (event.key === "-") {
      zoomCentre(1 / ZOOM_STEP);
    } else if (event.key === "0") {
      wholeMap();
    } else {
      return;
    }
    event.preventDefault();
  });
  // A new window size fits the whole map again if that is what was
  // shown; any other view keeps its centre and scale.
  window.addEventListener("resize", function () {
    if (wholeMapShown) {
      wholeMap();
    } else {
      showView(view);
    }
  });
}

buildHeader();
buildLegend();
drawSegments();
wholeMap();
listen();
