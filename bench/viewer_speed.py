#!/usr/bin/env python3
"""How fast the map viewer page is in headless Chromium.

    viewer_speed.py PAGE.html [RUNS]

Prints one line: the page's size, the time to DOMContentLoaded (the median
of RUNS loads, from the navigation's start), the slowest of a few searches,
each timed inside the page from the input event to its answer laid out
(the matches marked and the first results listed), and the time until a
search that matches every segment has listed them all. Targets: at most
3 MB, 1 s and 50 ms. Exits 1 when one is missed. The page is the one
stinfo --html writes of bench/run's largest file, where every segment has
the tag AVE.
"""
import os
import statistics
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

# Every segment (a tag all share), a number and a tag, a number alone, and
# nothing.
QUERIES = ["ave", "n 150050", "200150", "no-such-tag"]
SEGMENTS = 4001

SEARCH = """
const box = document.getElementById('search');
const results = document.getElementById('results');
box.value = arguments[0];
const start = performance.now();
box.dispatchEvent(new Event('input'));
void results.getBoundingClientRect().height;
return [performance.now() - start, results.children.length];
"""

# A search for every segment, until all its results are laid out.
LIST_ALL = """
const done = arguments[arguments.length - 1];
const total = arguments[0];
const box = document.getElementById('search');
const results = document.getElementById('results');
box.value = 'ave';
const start = performance.now();
box.dispatchEvent(new Event('input'));
(function wait() {
  if (results.children.length === total) {
    void results.getBoundingClientRect().height;
    done(performance.now() - start);
  } else {
    setTimeout(wait, 1);
  }
}());
"""


def main():
    page = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,800"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        ready = []
        searches = {}
        listed = []
        for _ in range(runs):
            driver.get("about:blank")
            driver.get("file://" + page)
            ready.append(driver.execute_script(
                "return performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd"))
            for query in QUERIES:
                took, _ = driver.execute_script(SEARCH, query)
                searches.setdefault(query, []).append(took)
            listed.append(driver.execute_async_script(LIST_ALL, SEGMENTS))
    finally:
        driver.quit()
    size = os.path.getsize(page)
    loaded = statistics.median(ready)
    slowest_query = max(QUERIES, key=lambda q: statistics.median(searches[q]))
    slowest = statistics.median(searches[slowest_query])
    print(f"viewer     page {size / 1e6:5.2f} MB (at most 3)   DOMContentLoaded {loaded:7.1f} ms "
          f"(at most 1000)   slowest search {slowest:6.1f} ms (at most 50; \"{slowest_query}\")   "
          f"all {SEGMENTS} listed {statistics.median(listed):6.1f} ms")
    return 0 if size <= 3e6 and loaded <= 1000 and slowest <= 50 else 1


if __name__ == "__main__":
    sys.exit(main())
