// The viewer's search (src/inspector/draw/viewer/search.js) under Node: a
// table of queries over a small old file and a small set, with the
// segments each finds worked out by hand, and the kinds switched off.
/* eslint-env node, es6 */
"use strict";

const test = require("node:test");
const assert = require("node:assert/strict");
const records = require("../../../src/inspector/draw/viewer/records.js");
const search = require("../../../src/inspector/draw/viewer/search.js");

function entries(data) {
  return search.searchIndex(records.streetRecords(data));
}

function found(index, query, shown) {
  return search.find(index, search.parseQuery(query), shown || (() => true));
}

// Ends in both orders, a negative range, a tag with a blank inside, tags
// holding "," ";" and a no-break space, a tag that is a number, "." and
// empty tags, and a segment without an address record. With names, the
// carried words name segments 0 and 1 and segment 2's is outside the table.
function oldData(named) {
  const segment = (kind, name) => [0, 0, 1, 1, 0, 0, 0, 0, kind].concat(named ? [name] : []);
  return {
    format: "street-v2", kinds: [], names: ["WASHINGTON AVE", "Main  St", "OAK"],
    segments: [segment(3, 0), segment(3, 1), segment(1, null), segment(1, 2), segment(11, 0),
      segment(3, 2)],
    addresses: [
      [200, 298, "N", "", "AVE"],
      [299, 201, "S", "x", "S\xa0T"],
      [-50, -10, "", "a,", "R;D"],
      [0, 0, ".", "", "12"],
      [250, 250, " E ", "", "M N"]
    ]
  };
}

const NEW_DATA = {
  format: "street-v3", kinds: [], names: [],
  segments: [[0, 0, 1, 1, 0, 0, 0, 0, 1], [0, 0, 1, 1, 0, 0, 0, 0, 1]],
  addresses: [[101, 199, 2, 10, "N", "S", "OAK", "ELM"], [20, 1, 0, 0, ".", "", "", "."]]
};

test("queries over an old file", () => {
  const index = entries(oldData(false));
  for (const [query, segments] of [
    ["", []], [" \t ", []],
    ["250", [0, 1, 4]], ["298", [0, 1]], ["300", []], ["299 s", [1]], ["201", [0, 1]], ["199", []], ["-20", [2]], ["-10", [2]],
    ["-51", []], ["0", [3]],
    ["12", [3]], ["n", [0]], ["N ave", [0]], ["AVE\tN", [0]], ["e", [4]], ["mn", [4]],
    ["m n", []], ["x", [1]], ["s\xa0t", [1]], ["st", []], ["r;d", [2]], ["a,", [2]],
    ["a, -20", [2]], ["-20\ta,", [2]], ["a,;r;d", []], ["r d", []], ["S\xa0T", [1]],
    ["s t", []], [".", []], ["250 washington", []], ["main", []]
  ]) {
    assert.deepEqual(found(index, query).shown, segments, JSON.stringify(query));
  }
});

test("queries over a set: both sides' ranges and tags", () => {
  const index = entries(NEW_DATA);
  for (const [query, segments] of [
    ["150", [0]], ["5", [0, 1]], ["2", [0, 1]], ["10 elm", [0]], ["n s", [0]], ["oak 150", [0]],
    ["oak 5", [0]], ["elm 20", []], ["0", [1]], [".", []]
  ]) {
    assert.deepEqual(found(index, query).shown, segments, JSON.stringify(query));
  }
});

test("names, when the page names segments, are searched word by word", () => {
  const index = entries(oldData(true));
  for (const [query, segments] of [
    ["250 washington", [0, 4]], ["washington", [0, 4]], ["Washington ave 298", [0]],
    ["washingtonave", []], ["wash", []], ["main st", [1]], ["main", [1]], ["st", [1]],
    ["main 250", [1]], ["oak", [3, 5]], ["oak 12", [3]], ["n ave", [0]]
  ]) {
    assert.deepEqual(found(index, query).shown, segments, JSON.stringify(query));
  }
});

test("kinds switched off are counted apart", () => {
  const data = oldData(true);
  const index = entries(data);
  const kindOff = (kind) => (i) => data.segments[i][8] !== kind;
  for (const [query, off, shown, hidden] of [
    ["250", 3, [4], 2], ["250", 11, [0, 1], 1], ["250", 1, [0, 1, 4], 0], ["oak", 1, [5], 1],
    ["washington", 3, [4], 1], ["washington", 11, [0], 1], ["", 3, [], 0], ["nothing", 3, [], 0]
  ]) {
    assert.deepEqual(found(index, query, kindOff(off)), { shown: shown, hidden: hidden },
      JSON.stringify([query, off]));
  }
});

test("a query's numbers and words", () => {
  assert.deepEqual(search.parseQuery(" 12\tN  -3 a,b 0x10 "), {
    numbers: [{ value: 12, tag: "12" }, { value: -3, tag: "-3" }],
    words: ["n", "a,b", "0x10"]
  });
  assert.equal(search.isEmptyQuery(search.parseQuery(" \t")), true);
  assert.equal(search.isEmptyQuery(search.parseQuery(".")), false);
  for (const [tag, cleaned] of [[" N ", "n"], ["S\tT", "st"], [".", ""], [" . ", ""], ["", ""],
    ["\xc9a", "\xc9a"], ["..", ".."]]) {
    assert.equal(search.searchTag(tag), cleaned, JSON.stringify(tag));
  }
});
