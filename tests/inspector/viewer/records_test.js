// The viewer's records and texts (src/inspector/draw/viewer/records.js)
// under Node: the page's data of a small old file and a small set, built
// here in the layout html_page.h gives, and the texts the page shows of
// them.
/* eslint-env node, es6 */
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const records = require("../../../src/inspector/draw/viewer/records.js");

const KINDS = [
  { kind: 1, colour: "#1f77b4", label: "kind 1 (old 0)", count: 1 },
  { kind: 3, colour: "#d62728", label: "kind 3 (old 1)", count: 2 }
];

// Segments [x1, y1, x2, y2, carried, word, kind, subkind, map kind], and
// with names a tenth item, the name's index or null.
function oldData(named) {
  const segments = [
    [0, 0, 100, 0, 1, 0x0101, 1, 1, 3],
    [100, 0, 100, 50, 7, 0x0000, 0, 0, 1],
    [5, -5, 6, 7, 0, 0x0f01, 1, 15, 3]
  ];
  return {
    format: "street-v2", kinds: KINDS, names: ["MAIN ST", "WASHINGTON AVE"],
    segments: named ? segments.map((s, i) => s.concat([[1, null, 0][i]])) : segments,
    addresses: [[100, 198, "N", "", "AVE"], [1, 99, "\\\"", "\x7f", "\x85\x01"]]
  };
}

const NEW_DATA = {
  format: "street-v3", kinds: KINDS, names: [],
  segments: [[0, 0, 50, 50, 0, 0x0013, 3, 1, 3]],
  addresses: [[101, 199, 102, 200, "N", "S", "OAK", "OAK"]]
};

test("texts of the file as the record listing and the tooltip show them", () => {
  for (const [text, listed, tooltip] of [
    ["", "\"\"", ""],
    ["MAIN ST", "\"MAIN ST\"", "MAIN ST"],
    ["a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"],
    ["\x00\x1f\x7f\x80\x9f\xa0\xff", "\"\\x00\\x1f\\x7f\\x80\\x9f\xa0\xff\"",
      "\ufffd\ufffd\x7f\x80\x9f\xa0\xff"],
    ["\t<b>&", "\"\\x09<b>&\"", "\ufffd<b>&"]
  ]) {
    assert.equal(records.quoted(text), listed, JSON.stringify(text));
    assert.equal(records.tooltipText(text), tooltip, JSON.stringify(text));
  }
});

test("counts in words", () => {
  for (const [count, matches, hidden, segments] of [
    [0, "no match", "0 more matches lie in hidden kinds", "0 segments"],
    [1, "1 match", "1 more match lies in hidden kinds", "1 segment"],
    [2, "2 matches", "2 more matches lie in hidden kinds", "2 segments"],
    [250, "250 matches", "250 more matches lie in hidden kinds", "250 segments"]
  ]) {
    assert.equal(records.matchCountText(count), matches);
    assert.equal(records.hiddenMatchesText(count), hidden);
    assert.equal(records.plural(count, "segment"), segments);
  }
});

test("tooltips are the SVG map's", () => {
  const old = records.streetRecords(oldData(false));
  const set = records.streetRecords(NEW_DATA);
  const named = records.streetRecords(oldData(true));
  for (const [streets, index, tooltip] of [
    [old, 0, "segment 0: (0, 0) to (100, 0), kind 3 (old 1), subkind 1; addresses 100 to 198 N AVE"],
    [old, 1, "segment 1: (100, 0) to (100, 50), kind 1 (old 0), subkind 0; addresses 1 to 99 " +
      "\\\" \x85\ufffd"],
    [old, 2, "segment 2: (5, -5) to (6, 7), kind 3 (old 1), subkind 15"],
    [set, 0, "segment 0: (0, 0) to (50, 50), kind 3, subkind 1; left 101 to 199 N OAK, " +
      "right 102 to 200 S OAK"],
    [named, 0, "segment 0: (0, 0) to (100, 0), kind 3 (old 1), subkind 1; addresses 100 to 198 " +
      "N AVE; name WASHINGTON AVE"],
    // A carried word outside the names table names nothing.
    [named, 1, "segment 1: (100, 0) to (100, 50), kind 1 (old 0), subkind 0; addresses 1 to 99 " +
      "\\\" \x85\ufffd"],
    [named, 2, "segment 2: (5, -5) to (6, 7), kind 3 (old 1), subkind 15; name MAIN ST"]
  ]) {
    assert.equal(streets.tooltip(index), tooltip);
  }
});

test("a record's fields, with a name only when the page names segments", () => {
  const fields = (data, index) => new Map(records.streetRecords(data).fields(index));
  const plain = fields(oldData(false), 0);
  assert.deepEqual([...plain.keys()], ["index", "end points", "kind", "subkind", "map kind",
    "carried", "attributes", "first", "second", "tag1", "tag2", "tag3"]);
  assert.equal(plain.get("map kind"), "kind 3 (old 1)");
  assert.equal(plain.get("attributes"), "0x0101");
  assert.equal(plain.get("tag3"), "\"AVE\"");
  assert.equal(fields(oldData(false), 1).get("tag2"), "\"\\x7f\"");
  assert.equal(fields(oldData(false), 2).get("addresses"), "no address record");
  assert.equal(fields(oldData(true), 0).get("name"), "\"WASHINGTON AVE\"");
  assert.equal(fields(oldData(true), 1).get("name"), "no name (not an index of the names table)");
  const set = fields(NEW_DATA, 0);
  assert.equal(set.get("flags"), "0x0013");
  assert.equal(set.get("right_tag1"), "\"S\"");
  assert.equal(set.has("name"), false);
});

test("result lines and kinds", () => {
  const old = records.streetRecords(oldData(false));
  const named = records.streetRecords(oldData(true));
  const set = records.streetRecords(NEW_DATA);
  assert.equal(old.resultText(0), "segment 0: 100 to 198 \"N\" \"AVE\"");
  assert.equal(old.resultText(2), "segment 2");
  assert.equal(named.resultText(0), "segment 0: 100 to 198 \"N\" \"AVE\" \"WASHINGTON AVE\"");
  assert.equal(named.resultText(1), old.resultText(1));
  assert.equal(set.resultText(0), "segment 0: left 101 to 199, right 102 to 200 \"N\" \"OAK\"");
  assert.equal(old.kindColour(3), "#d62728");
  assert.equal(old.kindColour(9), "#000000");
  assert.equal(old.kindLabel(9), "kind 9");
  assert.equal(old.legendText(KINDS[0]), "kind 1 (old 0): 1 segment");
  assert.equal(old.legendText(KINDS[1]), "kind 3 (old 1): 2 segments");
});
