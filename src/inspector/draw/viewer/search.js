// The search: a query of house numbers and words, and the segments that
// match it. A segment matches when every number lies in one of its address
// ranges (either end first) or equals one of its tags, and every word
// equals one of its tags or, when the page names segments, a word of its
// name. Blanks and ASCII letter case do not count.
"use strict";

// A tag (or a word of a name) as the search compares it: blanks (spaces
// and tabs) removed, ASCII letters in lower case; "." and the empty tag
// are no tag.
function searchTag(tag) {
  var cleaned = tag.replace(/[ \t]/g, "").replace(/[A-Z]/g, function (c) {
    return c.toLowerCase();
  });
  return cleaned === "." ? "" : cleaned;
}

function known(word) {
  return word !== "";
}

// The query's numbers and words. Tokens are separated by blanks alone: a
// tag may hold "," or ";".
function parseQuery(query) {
  var numbers = [];
  var words = [];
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

function isEmptyQuery(query) {
  return query.numbers.length === 0 && query.words.length === 0;
}

// For each segment of the records (records.js), what the search compares:
// its address ranges (low end first), its tags and the words of its name.
function searchIndex(records) {
  var entries = [];
  for (var index = 0; index < records.count; index += 1) {
    var name = records.segment(index).name;
    var entry = { ranges: [], tags: [], nameWords: name === null ? [] : name.split(/[ \t]+/)
      .map(searchTag).filter(known) };
    var a = records.address(index);
    if (a) {
      var ranges = records.oldFile ? [[a.first, a.second]]
        : [[a.leftFrom, a.leftTo], [a.rightFrom, a.rightTo]];
      var tags = records.oldFile ? [a.tag1, a.tag2, a.tag3]
        : [a.leftTag1, a.rightTag1, a.leftTag3, a.rightTag3];
      entry.ranges = ranges.map(function (r) {
        return r[0] <= r[1] ? r : [r[1], r[0]];
      });
      entry.tags = tags.map(searchTag).filter(known);
    }
    entries.push(entry);
  }
  return entries;
}

function matches(entry, query) {
  var numbersHold = query.numbers.every(function (number) {
    return entry.tags.indexOf(number.tag) >= 0 || entry.ranges.some(function (r) {
      return number.value >= r[0] && number.value <= r[1];
    });
  });
  return numbersHold && query.words.every(function (word) {
    return word !== "" && (entry.tags.indexOf(word) >= 0 || entry.nameWords.indexOf(word) >= 0);
  });
}

// The segments the query finds among those shown (shown(index) is true),
// in order, and the number it finds among the hidden ones.
function find(entries, query, shown) {
  var found = { shown: [], hidden: 0 };
  if (isEmptyQuery(query)) {
    return found;
  }
  entries.forEach(function (entry, index) {
    if (!matches(entry, query)) {
      return;
    }
    if (shown(index)) {
      found.shown.push(index);
    } else {
      found.hidden += 1;
    }
  });
  return found;
}

module.exports = {
  searchTag: searchTag,
  parseQuery: parseQuery,
  isEmptyQuery: isEmptyQuery,
  searchIndex: searchIndex,
  matches: matches,
  find: find
};
