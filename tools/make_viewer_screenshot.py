#!/usr/bin/env python3
"""Makes docs/springfield-viewer.png, the README's picture of the map viewer.

    tools/make_viewer_screenshot.py [STINFO] [OUTPUT.png]

Writes the page of the bundled sample with the built stinfo (default
build/release/stinfo), opens it in headless Chromium at 1280 x 760,
searches for house number 250 and selects the first match, and saves the
window. Fonts differ from machine to machine, so the picture is made
again, never compared byte for byte. Needs chromium, chromium-driver and
python3-selenium (run with Debian's /usr/bin/python3).
"""
import os
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    stinfo = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/stinfo")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs/springfield-viewer.png")
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "springfield.html")
        # Run beside the sample, so that the page names it as a user would.
        subprocess.run([os.path.abspath(stinfo), "--html", page, "springfield.st"], check=True,
                       cwd=os.path.join(ROOT, "examples"))
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--hide-scrollbars"):
            options.add_argument(argument)
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        try:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": 1280, "height": 760, "deviceScaleFactor": 1, "mobile": False})
            driver.get("file://" + page)
            search = driver.find_element(By.ID, "search")
            search.send_keys("250")
            search.send_keys(Keys.ENTER)
            # The whole map again, with the match and the selection on it.
            driver.find_element(By.ID, "zoom-reset").click()
            driver.find_element(By.ID, "search").click()
            driver.save_screenshot(output)
        finally:
            driver.quit()
    print(output)


if __name__ == "__main__":
    main()
