// The page: it reads the street data that stinfo put into it as JSON,
// builds the header, the legend and the map (map.js), and answers the
// search, the legend, the selection and the keys. Every text of the file
// reaches the page through textContent, never as markup.
"use strict";

var records = require("./records.js");
var search = require("./search.js");
var streetMap = require("./map.js").streetMap;

// Laying out a result costs more than finding it: a search lists its
// first matches at once and the rest in pieces, so that it answers at
// once even when it matches every segment.
var RESULTS_AT_ONCE = 100;
var RESULTS_PER_PIECE = 500;

var data = JSON.parse(document.getElementById("street-data").textContent);
var streets = records.streetRecords(data);
var searchable = search.searchIndex(streets);
var named = data.segments.length > 0 && streets.segment(0).named;

var searchBox = document.getElementById("search");
var results = document.getElementById("results");
var matchCount = document.getElementById("match-count");
var details = document.getElementById("details");
var side = document.getElementById("side");

var map = null; // the map (map.js), once the page is built
var hiddenKinds = {}; // the kinds switched off in the legend, by number
var matched = [];
var pendingResults = 0; // the timer of the next piece of results, or 0
var hiddenNote = null; // the results' last line, on matches in hidden kinds
var selected = -1;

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
  results.textContent = "";
  hiddenNote = null;
  var query = search.parseQuery(searchBox.value);
  var found = search.find(searchable, query, kindShown);
  matched = found.shown;
  var active = !search.isEmptyQuery(query);
  map.mark(matched, active);
  matchCount.textContent = active ? records.matchCountText(matched.length) : "";
  if (!active) {
    return;
  }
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

function select(index) {
  selected = index;
  Array.prototype.forEach.call(results.querySelectorAll("li[data-segment]"), function (item) {
    item.classList.toggle("current", item.getAttribute("data-segment") === String(index));
  });
  showDetails(index);
  revealDetails();
  map.select(index);
}

// --- Building the page -------------------------------------------------

function switchKind(kind, on) {
  hiddenKinds[kind] = !on;
  map.showKind(kind, on);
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
    map.zoomCentre(1);
  });
  document.getElementById("zoom-out").addEventListener("click", function () {
    map.zoomCentre(-1);
  });
  document.getElementById("zoom-reset").addEventListener("click", function () {
    map.wholeMap();
  });
  document.addEventListener("keydown", function (event) {
    if (takesText(event.target) || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    if (event.key === "+" || event.key === "=") {
      map.zoomCentre(1);
    } else if (event.key === "-") {
      map.zoomCentre(-1);
    } else if (event.key === "0") {
      map.wholeMap();
    } else {
      return;
    }
    event.preventDefault();
  });
  window.addEventListener("resize", function () {
    map.fitWindow();
  });
}

buildHeader();
buildLegend();
map = streetMap(streets, data.bounds, {
  map: document.getElementById("map"),
  hover: document.getElementById("hover"),
  pointer: document.getElementById("pointer"),
  scaleBar: document.getElementById("scale-bar"),
  scaleLabel: document.getElementById("scale-label")
}, select);
listen();
