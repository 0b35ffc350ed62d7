// The street map viewer. It reads the street data that stinfo put into the
// page as JSON, draws every segment into the SVG map, and answers the
// search, the legend, the zoom and the selection. Every text of the file
// reaches the page through textContent, never as markup.
(function () {
  "use strict";

  var SVG_NS = "http://www.w3.org/2000/svg";
  var ZOOM_STEP = 1.5;
  var DRAG_THRESHOLD = 4; // pixels a press may move and still be a click
  var MARGIN = 0.04; // of the extent, around the whole map
  // How far the view zooms: out to this many times the whole map, in to
  // this many map units across the view's shorter side.
  var FARTHEST = 4;
  var CLOSEST_UNITS = 4;
  // Laying out a result costs more than finding it: a search lists its
  // first matches at once and the rest in pieces, so that it answers at
  // once even when it matches every segment.
  var RESULTS_AT_ONCE = 100;
  var RESULTS_PER_PIECE = 500;

  var data = JSON.parse(document.getElementById("street-data").textContent);
  var oldFile = data.format === "street-v2";
  var map = document.getElementById("map");
  var search = document.getElementById("search");
  var results = document.getElementById("results");
  var details = document.getElementById("details");
  var hover = document.getElementById("hover");

  var segmentGroup = svg("g", { id: "segments" });
  var haloGroup = svg("g", { id: "selection" });
  var lines = [];
  var matched = [];
  var pendingResults = 0; // the timer of the next piece of results, or 0
  var selected = -1;
  // The view: its centre in map coordinates (y pointing down, so north is
  // up) and map units per pixel.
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

  // --- The records, as stinfo shows them ---------------------------------

  function segmentAt(index) {
    var s = data.segments[index];
    return {
      x1: s[0], y1: s[1], x2: s[2], y2: s[3], carried: s[4], word: s[5],
      kind: s[6], subkind: s[7], mapKind: s[8]
    };
  }

  function addressAt(index) {
    var a = data.addresses[index];
    if (!a) {
      return null;
    }
    if (oldFile) {
      return { first: a[0], second: a[1], tag1: a[2], tag2: a[3], tag3: a[4] };
    }
    return {
      leftFrom: a[0], leftTo: a[1], rightFrom: a[2], rightTo: a[3],
      leftTag1: a[4], rightTag1: a[5], leftTag3: a[6], rightTag3: a[7]
    };
  }

  // A text of the file as the record listing shows it, in double quotes:
  // each control character (C0, DEL and the C1 range 0x80-0x9F) as \xNN,
  // and a backslash or a double quote with a backslash before it.
  function quoted(text) {
    var shown = "";
    for (var i = 0; i < text.length; i += 1) {
      var code = text.charCodeAt(i);
      if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) {
        shown += "\\x" + (code < 0x10 ? "0" : "") + code.toString(16);
      } else if (text[i] === "\\" || text[i] === "\"") {
        shown += "\\" + text[i];
      } else {
        shown += text[i];
      }
    }
    return "\"" + shown + "\"";
  }

  // A text of the file as the SVG map's tooltip shows it: a C0 control
  // character, which XML cannot hold, as U+FFFD; anything else as it is.
  function tooltipText(text) {
    var shown = "";
    for (var i = 0; i < text.length; i += 1) {
      shown += text.charCodeAt(i) < 0x20 ? "\ufffd" : text[i];
    }
    return shown;
  }

  function hexWord(value) {
    var digits = value.toString(16);
    return "0x" + "0000".slice(digits.length) + digits;
  }

  function ends(s) {
    return "(" + s.x1 + ", " + s.y1 + ") to (" + s.x2 + ", " + s.y2 + ")";
  }

  // What the SVG map's tooltip of the segment says.
  function tooltip(index) {
    var s = segmentAt(index);
    var text = "segment " + index + ": " + ends(s) + ", kind " + s.mapKind +
      (oldFile ? " (old " + s.kind + ")" : "") + ", subkind " + s.subkind;
    var a = addressAt(index);
    if (a && oldFile) {
      text += "; addresses " + a.first + " to " + a.second + " " + tooltipText(a.tag1) + " " +
        tooltipText(a.tag3);
    } else if (a) {
      text += "; left " + a.leftFrom + " to " + a.leftTo + " " + tooltipText(a.leftTag1) + " " +
        tooltipText(a.leftTag3) + ", right " + a.rightFrom + " to " + a.rightTo + " " +
        tooltipText(a.rightTag1) + " " + tooltipText(a.rightTag3);
    }
    return text;
  }

  // The fields of the segment and of its address record, named as the
  // record listing names them.
  function recordFields(index) {
    var s = segmentAt(index);
    var fields = [
      ["index", String(index)],
      ["end points", ends(s)],
      ["kind", String(s.kind)],
      ["subkind", String(s.subkind)],
      ["map kind", kindLabel(s.mapKind)]
    ];
    fields.push(["carried", String(s.carried)]);
    fields.push([oldFile ? "attributes" : "flags", hexWord(s.word)]);
    var a = addressAt(index);
    if (!a) {
      fields.push(["addresses", "no address record"]);
    } else if (oldFile) {
      fields.push(["first", String(a.first)], ["second", String(a.second)],
        ["tag1", quoted(a.tag1)], ["tag2", quoted(a.tag2)], ["tag3", quoted(a.tag3)]);
    } else {
      fields.push(["left_from", String(a.leftFrom)], ["left_to", String(a.leftTo)],
        ["right_from", String(a.rightFrom)], ["right_to", String(a.rightTo)],
        ["left_tag1", quoted(a.leftTag1)], ["right_tag1", quoted(a.rightTag1)],
        ["left_tag3", quoted(a.leftTag3)], ["right_tag3", quoted(a.rightTag3)]);
    }
    return fields;
  }

  function kindLabel(kind) {
    for (var i = 0; i < data.kinds.length; i += 1) {
      if (data.kinds[i].kind === kind) {
        return data.kinds[i].label;
      }
    }
    return "kind " + kind;
  }

  function kindColour(kind) {
    for (var i = 0; i < data.kinds.length; i += 1) {
      if (data.kinds[i].kind === kind) {
        return data.kinds[i].colour;
      }
    }
    return "#000000";
  }

  // --- The search --------------------------------------------------------

  // A tag as the search compares it: blanks (spaces and tabs) removed,
  // ASCII letters in lower case; "." and the empty tag are no tag.
  function searchTag(tag) {
    var cleaned = tag.replace(/[ \t]/g, "").replace(/[A-Z]/g, function (c) {
      return c.toLowerCase();
    });
    return cleaned === "." ? "" : cleaned;
  }

  // For each segment, its address ranges (low end first) and its tags.
  var searchable = data.segments.map(function (ignored, index) {
    var a = addressAt(index);
    if (!a) {
      return { ranges: [], tags: [] };
    }
    var ranges = oldFile ? [[a.first, a.second]]
      : [[a.leftFrom, a.leftTo], [a.rightFrom, a.rightTo]];
    var tags = oldFile ? [a.tag1, a.tag2, a.tag3]
      : [a.leftTag1, a.rightTag1, a.leftTag3, a.rightTag3];
    return {
      ranges: ranges.map(function (r) {
        return r[0] <= r[1] ? r : [r[1], r[0]];
      }),
      tags: tags.map(searchTag).filter(function (tag) {
        return tag !== "";
      })
    };
  });

  function parseQuery(query) {
    var numbers = [];
    var words = [];
    // Tokens are separated by blanks alone: a tag may hold "," or ";".
    query.split(/[ \t]+/).forEach(function (token) {
      if (token === "") {
        return;
      }
      if (/^-?[0-9]+$/.test(token)) {
        numbers.push({ value: Number(token), tag: searchTag(token) });
      } else {
        words.push(searchTag(token));
      }
    });
    return { numbers: numbers, words: words };
  }

  function matches(entry, query) {
    var numbersHold = query.numbers.every(function (number) {
      return entry.tags.indexOf(number.tag) >= 0 || entry.ranges.some(function (r) {
        return number.value >= r[0] && number.value <= r[1];
      });
    });
    return numbersHold && query.words.every(function (word) {
      return word !== "" && entry.tags.indexOf(word) >= 0;
    });
  }

  function resultText(index) {
    var a = addressAt(index);
    var text = "segment " + index;
    if (a && oldFile) {
      text += ": " + a.first + " to " + a.second + " " + quoted(a.tag1) + " " + quoted(a.tag3);
    } else if (a) {
      text += ": left " + a.leftFrom + " to " + a.leftTo + ", right " + a.rightFrom + " to " +
        a.rightTo + " " + quoted(a.leftTag1) + " " + quoted(a.leftTag3);
    }
    return text;
  }

  // Lists matched[from] and the count after it.
  function listResults(from, count) {
    var list = document.createDocumentFragment();
    var end = Math.min(from + count, matched.length);
    for (var i = from; i < end; i += 1) {
      var index = matched[i];
      var item = element("li", resultText(index), index === selected ? "current" : "");
      item.setAttribute("data-segment", String(index));
      list.appendChild(item);
    }
    results.appendChild(list);
    pendingResults = end < matched.length
      ? window.setTimeout(listResults, 0, end, RESULTS_PER_PIECE) : 0;
  }

  function runSearch() {
    window.clearTimeout(pendingResults);
    pendingResults = 0;
    matched.forEach(function (index) {
      lines[index].classList.remove("match");
    });
    matched = [];
    results.textContent = "";
    var query = parseQuery(search.value);
    if (query.numbers.length === 0 && query.words.length === 0) {
      return;
    }
    searchable.forEach(function (entry, index) {
      if (matches(entry, query)) {
        matched.push(index);
        lines[index].classList.add("match");
      }
    });
    if (matched.length === 0) {
      results.appendChild(element("li", "no match", "none"));
    }
    listResults(0, RESULTS_AT_ONCE);
  }

  // --- The view ----------------------------------------------------------

  function mapSize() {
    var box = map.getBoundingClientRect();
    return { width: Math.max(box.width, 1), height: Math.max(box.height, 1) };
  }

  // The map units per pixel that show the box whole, with a margin of the
  // given share of its size on every side.
  function scaleFor(width, height, margin) {
    var size = mapSize();
    return Math.max(width / size.width, height / size.height) * (1 + 2 * margin);
  }

  // The scale, kept between the closest and the farthest view.
  function limitedScale(unitsPerPixel) {
    var size = mapSize();
    var b = data.bounds || [0, 0, 1, 1];
    var whole = scaleFor(Math.max(b[2] - b[0], 1), Math.max(b[3] - b[1], 1), MARGIN);
    var closest = Math.min(CLOSEST_UNITS / Math.min(size.width, size.height), whole);
    return Math.min(Math.max(unitsPerPixel, closest), whole * FARTHEST);
  }

  function showView() {
    wholeMapShown = false;
    view.unitsPerPixel = limitedScale(view.unitsPerPixel);
    var size = mapSize();
    var width = size.width * view.unitsPerPixel;
    var height = size.height * view.unitsPerPixel;
    map.setAttribute("viewBox", [view.x - width / 2, view.y - height / 2, width, height]
      .map(function (n) {
        return Number(n.toFixed(3));
      }).join(" "));
  }

  // Shows the box (in map coordinates, y pointing down) whole, with a
  // margin of the given share of its size on every side.
  function fitBox(minX, minY, maxX, maxY, margin, smallest) {
    view.x = (minX + maxX) / 2;
    view.y = (minY + maxY) / 2;
    view.unitsPerPixel = scaleFor(Math.max(maxX - minX, smallest),
      Math.max(maxY - minY, smallest), margin);
    showView();
  }

  function wholeMap() {
    var b = data.bounds || [0, 0, 1, 1];
    fitBox(b[0], -b[3], b[2], -b[1], MARGIN, 1);
    wholeMapShown = true;
  }

  // Zooms by the factor, as far as the limits let it, keeping the map
  // point under (px, py) in place.
  function zoomAt(factor, px, py) {
    var size = mapSize();
    var dx = px - size.width / 2;
    var dy = py - size.height / 2;
    var x = view.x + dx * view.unitsPerPixel;
    var y = view.y + dy * view.unitsPerPixel;
    view.unitsPerPixel = limitedScale(view.unitsPerPixel / factor);
    view.x = x - dx * view.unitsPerPixel;
    view.y = y - dy * view.unitsPerPixel;
    showView();
  }

  function zoomCentre(factor) {
    var size = mapSize();
    zoomAt(factor, size.width / 2, size.height / 2);
  }

  // --- Selection ---------------------------------------------------------

  function showDetails(index) {
    details.textContent = "";
    var table = element("table");
    recordFields(index).forEach(function (field) {
      var row = element("tr");
      row.appendChild(element("th", field[0]));
      row.appendChild(element("td", field[1]));
      table.appendChild(row);
    });
    details.appendChild(table);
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
    var line = lines[index];
    line.classList.add("selected");
    Array.prototype.forEach.call(results.querySelectorAll("li[data-segment]"), function (item) {
      item.classList.toggle("current", item.getAttribute("data-segment") === String(index));
    });
    var s = segmentAt(index);
    haloGroup.textContent = "";
    haloGroup.appendChild(svg("line", {
      x1: s.x1, y1: -s.y1, x2: s.x2, y2: -s.y2, "class": "halo"
    }));
    showHalo();
    showDetails(index);
    var b = data.bounds || [0, 0, 1, 1];
    // A short segment is shown with a twentieth of the map around it.
    var smallest = Math.max(b[2] - b[0], b[3] - b[1], 1) / 20;
    fitBox(Math.min(s.x1, s.x2), Math.min(-s.y1, -s.y2), Math.max(s.x1, s.x2),
      Math.max(-s.y1, -s.y2), 0.5, smallest);
  }

  // --- Building the page -------------------------------------------------

  function drawSegments() {
    data.segments.forEach(function (ignored, index) {
      var s = segmentAt(index);
      var line = svg("line", {
        x1: s.x1, y1: -s.y1, x2: s.x2, y2: -s.y2,
        stroke: kindColour(s.mapKind),
        "data-segment": index,
        "data-kind": s.mapKind
      });
      lines.push(line);
      segmentGroup.appendChild(line);
    });
    // The selection's halo lies under the segments, so the selected one
    // keeps its colour.
    map.appendChild(haloGroup);
    map.appendChild(segmentGroup);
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
        lines.forEach(function (line) {
          if (line.getAttribute("data-kind") === String(k.kind)) {
            line.style.display = box.checked ? "" : "none";
          }
        });
        showHalo();
      });
      var swatch = element("span", undefined, "swatch");
      swatch.style.background = k.colour;
      label.appendChild(box);
      label.appendChild(swatch);
      label.appendChild(element("span", k.label + ": " + k.count + " segment" +
        (k.count === 1 ? "" : "s")));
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
    var count = data.segments.length;
    var source = document.getElementById("source");
    source.textContent = data.file + ": " + data.source + ", " + count + " segment" +
      (count === 1 ? "" : "s");
    source.title = source.textContent;
    var names = document.getElementById("names");
    data.names.forEach(function (name) {
      names.appendChild(element("li", quoted(name)));
    });
    document.getElementById("names-summary").textContent =
      "Street names (" + data.names.length + ")";
  }

  // --- Input -------------------------------------------------------------

  function segmentOf(target) {
    var index = target && target.getAttribute ? target.getAttribute("data-segment") : null;
    return index === null ? -1 : Number(index);
  }

  function listenToMap() {
    var press = null;
    map.addEventListener("pointerdown", function (event) {
      press = { x: event.clientX, y: event.clientY, viewX: view.x, viewY: view.y, moved: false };
      map.setPointerCapture(event.pointerId);
    });
    map.addEventListener("pointermove", function (event) {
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
      view.x = press.viewX - dx * view.unitsPerPixel;
      view.y = press.viewY - dy * view.unitsPerPixel;
      showView();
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
    // A wheel turned sideways alone (deltaY 0) does not zoom.
    map.addEventListener("wheel", function (event) {
      if (event.deltaY === 0) {
        return;
      }
      event.preventDefault();
      var box = map.getBoundingClientRect();
      zoomAt(event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP, event.clientX - box.left,
        event.clientY - box.top);
    }, { passive: false });
    map.addEventListener("pointerover", function (event) {
      var index = segmentOf(event.target);
      if (index >= 0) {
        hover.textContent = tooltip(index);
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
    search.addEventListener("input", runSearch);
    search.addEventListener("keydown", function (event) {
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
        showView();
      }
    });
  }

  buildHeader();
  buildLegend();
  drawSegments();
  wholeMap();
  listen();
}());
