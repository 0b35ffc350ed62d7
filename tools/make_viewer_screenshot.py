#!/usr/bin/env python3
"""Makes docs/springfield-viewer.png, the picture of the map viewer in
docs/map-and-viewer.md.

    tools/make_viewer_screenshot.py [--window WIDTHxHEIGHT] [--names] [STINFO] [OUTPUT.png]

Writes the page of the bundled sample with the built stinfo (default
build/release/stinfo), opens it in headless Chromium in a window of
1280 x 760 (or the size given, such as 420x640 to see a narrow one),
searches for house number 250 (with --names, the page is written with
--names-from-carried-word and the search is "250 washington"), selects the
first match, shows the whole map again and puts the pointer over the map,
and saves the window. Fonts differ from machine to machine, so the picture
is made again, never compared byte for byte. Needs chromium,
chromium-driver and python3-selenium (run with Debian's /usr/bin/python3).
"""
import argparse
import os
import subprocess
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", default="1280x760")
    parser.add_argument("--names", action="store_true")
    parser.add_argument("stinfo", nargs="?", default=os.path.join(ROOT, "build/release/stinfo"))
    parser.add_argument("output", nargs="?",
                        default=os.path.join(ROOT, "docs/springfield-viewer.png"))
    args = parser.parse_args()
    width, height = (int(n) for n in args.window.split("x"))
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "springfield.html")
        # Run beside the sample, so that the page names it as a user would.
        names = ["--names-from-carried-word"] if args.names else []
        subprocess.run([os.path.abspath(args.stinfo), *names, "--html", page, "springfield.st"],
                       check=True, cwd=os.path.join(ROOT, "examples"))
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--hide-scrollbars"):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
            driver.get("file://" + page)
            search = driver.find_element(By.ID, "search")
            search.send_keys("250 washington" if args.names else "250")
            search.send_keys(Keys.ENTER)
            # The whole map again, with the matches and the selection on it,
            # and the pointer on the map for its coordinates.
            driver.find_element(By.ID, "zoom-reset").click()
            board = driver.find_element(By.ID, "map")
            ActionChains(driver).move_to_element_with_offset(
                board, board.rect["width"] // 5, board.rect["height"] // 5).perform()
            driver.save_screenshot(args.output)
        finally:
            driver.quit()
    print(args.output)


if __name__ == "__main__":
    main()
