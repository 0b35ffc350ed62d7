// The records of the page's street data, and the texts the page shows of
// them: the record as the record listing shows it, the SVG map's tooltip,
// a search result's line and the legend's names of the kinds.
"use strict";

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

function plural(count, word) {
  return count + " " + word + (count === 1 ? "" : "s");
}

// What #match-count says of a search's matches in the kinds shown.
function matchCountText(count) {
  return count === 0 ? "no match" : count + (count === 1 ? " match" : " matches");
}

// What the results say of the matches in kinds switched off.
function hiddenMatchesText(count) {
  return (count === 1 ? "1 more match lies" : count + " more matches lie") +
    " in hidden kinds";
}

// The records of the street data (see html_page.h for its layout).
function streetRecords(data) {
  var oldFile = data.format === "street-v2";

  // A segment's fields. named is true when the page names segments by
  // their carried words; name is then the name, or null for a word
  // outside the names table.
  function segment(index) {
    var s = data.segments[index];
    var named = s.length > 9;
    return {
      x1: s[0], y1: s[1], x2: s[2], y2: s[3], carried: s[4], word: s[5],
      kind: s[6], subkind: s[7], mapKind: s[8],
      named: named, name: named && s[9] !== null ? data.names[s[9]] : null
    };
  }

  function address(index) {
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

  function kindEntry(kind) {
    for (var i = 0; i < data.kinds.length; i += 1) {
      if (data.kinds[i].kind === kind) {
        return data.kinds[i];
      }
    }
    return null;
  }

  function kindLabel(kind) {
    var entry = kindEntry(kind);
    return entry ? entry.label : "kind " + kind;
  }

  function kindColour(kind) {
    var entry = kindEntry(kind);
    return entry ? entry.colour : "#000000";
  }

  // What the SVG map's tooltip of the segment says.
  function tooltip(index) {
    var s = segment(index);
    var text = "segment " + index + ": " + ends(s) + ", kind " + s.mapKind +
      (oldFile ? " (old " + s.kind + ")" : "") + ", subkind " + s.subkind;
    var a = address(index);
    if (a && oldFile) {
      text += "; addresses " + a.first + " to " + a.second + " " + tooltipText(a.tag1) + " " +
        tooltipText(a.tag3);
    } else if (a) {
      text += "; left " + a.leftFrom + " to " + a.leftTo + " " + tooltipText(a.leftTag1) + " " +
        tooltipText(a.leftTag3) + ", right " + a.rightFrom + " to " + a.rightTo + " " +
        tooltipText(a.rightTag1) + " " + tooltipText(a.rightTag3);
    }
    if (s.name !== null) {
      text += "; name " + tooltipText(s.name);
    }
    return text;
  }

  // The fields of the segment and of its address record, named as the
  // record listing names them, as [name, text] pairs.
  function fields(index) {
    var s = segment(index);
    var shown = [
      ["index", String(index)],
      ["end points", ends(s)],
      ["kind", String(s.kind)],
      ["subkind", String(s.subkind)],
      ["map kind", kindLabel(s.mapKind)],
      ["carried", String(s.carried)]
    ];
    if (s.named) {
      shown.push(["name", s.name === null ? "no name (not an index of the names table)"
        : quoted(s.name)]);
    }
    shown.push([oldFile ? "attributes" : "flags", hexWord(s.word)]);
    var a = address(index);
    if (!a) {
      shown.push(["addresses", "no address record"]);
    } else if (oldFile) {
      shown.push(["first", String(a.first)], ["second", String(a.second)],
        ["tag1", quoted(a.tag1)], ["tag2", quoted(a.tag2)], ["tag3", quoted(a.tag3)]);
    } else {
      shown.push(["left_from", String(a.leftFrom)], ["left_to", String(a.leftTo)],
        ["right_from", String(a.rightFrom)], ["right_to", String(a.rightTo)],
        ["left_tag1", quoted(a.leftTag1)], ["right_tag1", quoted(a.rightTag1)],
        ["left_tag3", quoted(a.leftTag3)], ["right_tag3", quoted(a.rightTag3)]);
    }
    return shown;
  }

  // A search result's line: the segment, its ranges and tags, and its name.
  function resultText(index) {
    var a = address(index);
    var text = "segment " + index;
    if (a && oldFile) {
      text += ": " + a.first + " to " + a.second + " " + quoted(a.tag1) + " " + quoted(a.tag3);
    } else if (a) {
      text += ": left " + a.leftFrom + " to " + a.leftTo + ", right " + a.rightFrom + " to " +
        a.rightTo + " " + quoted(a.leftTag1) + " " + quoted(a.leftTag3);
    }
    var name = segment(index).name;
    return name === null ? text : text + " " + quoted(name);
  }

  // The legend's line of a kind: "kind 3 (old 1): 12 segments".
  function legendText(entry) {
    return entry.label + ": " + plural(entry.count, "segment");
  }

  return {
    oldFile: oldFile,
    count: data.segments.length,
    segment: segment,
    address: address,
    kindLabel: kindLabel,
    kindColour: kindColour,
    tooltip: tooltip,
    fields: fields,
    resultText: resultText,
    legendText: legendText
  };
}

module.exports = {
  quoted: quoted,
  tooltipText: tooltipText,
  plural: plural,
  matchCountText: matchCountText,
  hiddenMatchesText: hiddenMatchesText,
  streetRecords: streetRecords
};
