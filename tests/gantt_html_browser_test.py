#!/usr/bin/env python3
"""gantt --html in headless Chromium, driven by Selenium: the page loaded
from a file, its clock moved by keys, buttons and clicks, and what it shows
at each instant checked against the report it was made from; the time a
step takes; no fetch; pointing at rows and slices; and the page with scripts
off. Screenshots are left in the output folder.

Usage: gantt_html_browser_test.py OUTPUT_DIR program=PATH... [-- UNITTEST_ARGUMENTS]
Exits 77, the skip status, when Chromium, chromedriver or Selenium is
missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SKIP = 77

ARGUMENTS, UNITTEST = (sys.argv[1:], []) if "--" not in sys.argv else (
    sys.argv[1:sys.argv.index("--")], sys.argv[sys.argv.index("--") + 1:])
OUTPUT = ARGUMENTS[0] if ARGUMENTS else tempfile.mkdtemp()
PROGRAMS = dict(arg.split("=", 1) for arg in ARGUMENTS[1:])
STATES = ["not arrived", "ready", "running", "done"]


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("no Selenium for Python (apt-get install python3-selenium)")
CHROMIUM = os.environ.get("CHROMIUM") or shutil.which("chromium")
CHROMEDRIVER = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
if not CHROMIUM:
    skip("no chromium on PATH (apt-get install chromium)")
if not CHROMEDRIVER:
    skip("no chromedriver on PATH (apt-get install chromium-driver)")


def run(program, stdin="", *arguments):
    done = subprocess.run([PROGRAMS[program], *arguments], input=stdin.encode(), capture_output=True, check=True)
    return done.stdout.decode()


class Report:
    """A report read back: each process's arrival and completion, and the
    slices (one a process, for a report without them)."""

    def __init__(self, text):
        lines = text.split("\n")
        header = next(i for i, line in enumerate(lines) if line.startswith("ID\t"))
        self.at, self.et, self.slices = [], [], []
        runs = []  # one a process, for a report without slices
        sliced = False
        for line in lines[header + 1:]:
            fields = line.split("\t")
            if line == "slices:":
                sliced = True
            elif fields[0].isdigit() and sliced:
                self.slices.append(tuple(int(f) for f in fields))
            elif fields[0].isdigit():
                row = [int(f) for f in fields]
                self.at.append(row[1])
                self.et.append(row[-3])
                runs.append((row[0], row[-3] - row[2], row[-3]))
        if not sliced:
            self.slices = sorted(runs, key=lambda s: (s[1], s[2]))

    def instants(self):
        return sorted({0, *self.at, *self.et, *(s[1] for s in self.slices), *(s[2] for s in self.slices)})

    def at_instant(self, t):
        """Who runs just after t, the ready processes by the time each
        became ready then by id, and each process's state."""
        running = [s[0] for s in self.slices if s[1] <= t < s[2]]
        states, ready = [], []
        for p, (arrival, completion) in enumerate(zip(self.at, self.et)):
            if t < arrival:
                states.append("not arrived")
            elif t >= completion:
                states.append("done")
            elif p in running:
                states.append("running")
            else:
                states.append("ready")
                ends = [s[2] for s in self.slices if s[0] == p and s[2] <= t]
                ready.append((max([arrival, *ends]), p))
        return running, [p for _, p in sorted(ready)], states


def browser(scripts=True):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    profile = tempfile.mkdtemp(prefix="gantt-html-profile-")
    for flag in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--disable-quic", "--user-data-dir=" + profile,
                 "--window-size=1400,1000", "--force-device-scale-factor=1"):
        options.add_argument(flag)
    # Chromium will not start as root with its sandbox; no one else needs it off.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    if not scripts:
        options.add_experimental_option("prefs", {"profile.managed_default_content_settings.javascript": 2})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.profile_dir = profile
    driver.set_script_timeout(120)
    return driver


def close(driver):
    driver.quit()
    shutil.rmtree(driver.profile_dir, ignore_errors=True)


def write_page(name, reports):
    """The page of `reports`, {file name: report}, whose names are their
    titles."""
    folder = os.path.join(OUTPUT, name)
    os.makedirs(folder, exist_ok=True)
    for file_name, text in reports.items():
        with open(os.path.join(folder, file_name), "w") as f:
            f.write(text)
    page = os.path.join(OUTPUT, name + ".html")
    done = subprocess.run([PROGRAMS["gantt"], "--html", *reports], cwd=folder, capture_output=True, check=True)
    with open(page, "wb") as f:
        f.write(done.stdout)
    return "file://" + os.path.abspath(page)


# Round robin with a quantum of 2, and idle time before the last arrival.
BATCH = "5\n0 5\n1 3\n2 1\n3 4\n16 2\n"


class Stepping(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.fcfs = run("fcfs", BATCH)
        cls.rr = run("roundrobin", BATCH, "-q", "2")
        cls.url = write_page("stepping", {"fcfs.txt": cls.fcfs, "roundrobin-q2.txt": cls.rr})
        cls.driver = browser()
        cls.driver.get(cls.url)

    @classmethod
    def tearDownClass(cls):
        close(cls.driver)

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def shown(self, index):
        """What panel `index` and its table show: who runs, the queue, and
        each process's state."""
        running = self.text("state-%d-running" % index)
        queue = [li.text.split(",")[0] for li in self.driver.find_elements(By.CSS_SELECTOR, "#state-%d-queue li" % index)]
        states = [td.text for td in self.driver.find_elements(By.CSS_SELECTOR, "#table-%d tbody td:last-child" % index)]
        return running, queue, states

    def expect_instant(self, t):
        self.assertTrue(self.text("clock-time").startswith("time %d" % t), self.text("clock-time"))
        for index, report in enumerate([Report(self.fcfs), Report(self.rr)]):
            running, queue, states = report.at_instant(t)
            shown_running, shown_queue, shown_states = self.shown(index)
            where = "report %d at %d" % (index, t)
            if running:
                self.assertTrue(shown_running.startswith("CPU: P%d (" % running[0]), where + ": " + shown_running)
            else:
                self.assertIn(shown_running, ("CPU: idle", "CPU: done"), where)
            self.assertEqual(shown_queue, ["P%d" % p for p in queue], where)
            self.assertEqual(shown_states, states, where)
            self.assertEqual(self.text("state-%d-ready-count" % index), str(len(queue)), where)

    def hover(self, element, x=None, y=None):
        """Moves the pointer over `element`, at (x, y) from its top left
        corner, or at its middle."""
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center', inline: 'nearest'})", element)
        size = element.size
        actions = ActionChains(self.driver)
        if x is None:
            actions.move_to_element(element)
        else:
            actions.move_to_element_with_offset(element, x - size["width"] / 2, y - size["height"] / 2)
        return actions

    def key(self, key):
        self.driver.find_element(By.TAG_NAME, "body").send_keys(key)

    def test_the_arrow_keys_step_every_chart_through_every_instant(self):
        self.key(Keys.HOME)
        instants = sorted(set(Report(self.fcfs).instants()) | set(Report(self.rr).instants()))
        for t in instants:
            self.expect_instant(t)
            self.key(Keys.ARROW_RIGHT)
        self.expect_instant(instants[-1])  # it stays at the end
        self.key(Keys.ARROW_LEFT)
        self.expect_instant(instants[-2])

    def test_a_hand_worked_instant(self):
        # At 4 round robin runs P2, and P0 (ready since 2), P3 (since 3) and
        # P1 (since 4) wait; FCFS still runs P0, which P1, P2 and P3 wait
        # behind in the order they came.
        self.key(Keys.HOME)
        for _ in range(4):
            self.key(Keys.ARROW_RIGHT)
        self.assertTrue(self.text("clock-time").startswith("time 4"))
        self.assertEqual(self.shown(1)[:2], ("CPU: P2 (4 to 5)", ["P0", "P3", "P1"]))
        self.assertEqual(self.shown(0)[:2], ("CPU: P0 (0 to 5)", ["P1", "P2", "P3"]))
        self.assertEqual(self.text("state-1-waiting"), "P4")
        self.assertEqual(self.text("state-1-done"), "none")
        self.driver.save_screenshot(os.path.join(OUTPUT, "stepping.png"))

    def test_the_buttons_and_a_click_on_the_axis(self):
        click = lambda button: self.driver.find_element(By.ID, button).click()
        click("to-end")
        end = max(Report(self.fcfs).et + Report(self.rr).et)
        self.expect_instant(end)
        click("back")
        self.expect_instant(sorted(set(Report(self.fcfs).instants()) | set(Report(self.rr).instants()))[-2])
        click("to-start")
        self.expect_instant(0)
        click("forward")
        self.expect_instant(1)
        # A click on the axis at time 12 (the idle stretch of round robin
        # starts at 15, FCFS's at 15 too).
        data = self.driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
        svg = self.driver.find_element(By.CSS_SELECTOR, "#chart svg")
        self.hover(svg, data["x0"] + 12 * data["scale"], data["axis_y"] + 3).click().perform()
        self.expect_instant(12)

    def test_play_runs_to_the_end_and_pauses(self):
        self.key(Keys.END)
        play = self.driver.find_element(By.ID, "play")
        play.click()  # from the end, it starts again at 0
        self.assertEqual(play.get_attribute("aria-pressed"), "true")
        self.assertEqual(play.text, "Pause")
        time.sleep(1.4)
        play.click()
        self.assertEqual(play.get_attribute("aria-pressed"), "false")
        t = int(self.text("clock-time").split()[1])
        self.assertGreater(t, 0)
        self.assertLess(t, 18)

    def test_pointing_at_a_row_marks_its_slices_and_at_a_slice_its_row(self):
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#table-1 tbody tr")
        self.hover(rows[0]).perform()
        marks = self.driver.execute_script("return document.querySelectorAll('#chart .hl rect').length")
        slices_of_p0 = len([s for s in Report(self.rr).slices if s[0] == 0])
        self.assertEqual(marks, 2 * slices_of_p0)  # each slice outlined in white and black
        self.assertIn("pointed", rows[0].get_attribute("class"))
        # The middle of round robin's slice of P3 from 7 to 9.
        data = self.driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
        svg = self.driver.find_element(By.CSS_SELECTOR, "#chart svg")
        x = data["x0"] + 8 * data["scale"]
        y = data["reports"][1]["bar_top"][0] + data["bar_height"] / 2
        self.hover(svg, x, y).perform()
        pointed = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('tr.pointed')).map(r => r.closest('table').id + ':' + r.cells[0].textContent)")
        self.assertEqual(pointed, ["table-1:3"])
        self.driver.save_screenshot(os.path.join(OUTPUT, "pointing.png"))

    def test_the_keyboard_reaches_every_control_with_a_visible_focus(self):
        self.driver.get(self.url)  # the focus starts from the top
        reached = []
        for _ in range(7):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            focused = self.driver.switch_to.active_element
            reached.append(focused.get_attribute("id") or focused.get_attribute("class") or focused.tag_name)
            outline = self.driver.execute_script("const s = getComputedStyle(document.activeElement); return [s.outlineStyle, s.outlineWidth];")
            self.assertEqual(outline, ["solid", "3px"], reached)
        self.assertEqual(reached[:5], ["to-start", "back", "play", "forward", "to-end"])
        self.assertIn("rows", reached)
        # In a table, the down arrow points at its rows in turn.
        table = self.driver.find_element(By.CSS_SELECTOR, ".rows[data-report='1']")
        table.send_keys(Keys.ARROW_DOWN)
        table.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(self.driver.execute_script("return document.querySelector('#table-1 tr.pointed').cells[0].textContent"), "1")

    def test_every_text_stands_out_on_its_background(self):
        # Every state's row shows at some instant: check them all there.
        for steps in (0, 4, 30):
            self.key(Keys.HOME)
            for _ in range(steps):
                self.key(Keys.ARROW_RIGHT)
            worst = self.driver.execute_script(CONTRAST_SCRIPT)
            self.assertGreaterEqual(worst[0], 4.5, worst)

    def test_nothing_is_fetched(self):
        self.assertEqual(self.driver.execute_script("return performance.getEntriesByType('resource').length"), 0)
        csp = self.driver.find_element(By.CSS_SELECTOR, "meta[http-equiv='Content-Security-Policy']")
        self.assertIn("default-src 'none'", csp.get_attribute("content"))

    def test_reduced_motion_stops_the_glide(self):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        duration = self.driver.execute_script("return getComputedStyle(document.querySelector('#chart .clock')).transitionDuration")
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})
        glide = self.driver.execute_script("return getComputedStyle(document.querySelector('#chart .clock')).transitionDuration")
        self.assertEqual(duration, "0s")
        self.assertNotEqual(glide, "0s")

    def test_print_shows_the_chart_and_tables_only(self):
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
        shown = self.driver.execute_script(
            "return ['#controls', '#states', '#chart svg', '#table-0', '#chart .clock'].map(s => getComputedStyle(document.querySelector(s)).display)")
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        self.assertEqual(shown[:2], ["none", "none"])
        self.assertNotEqual(shown[2], "none")
        self.assertNotEqual(shown[3], "none")
        self.assertEqual(shown[4], "none")


# The least contrast of any text outside the SVG with the background it
# sits on, and where: WCAG 2's ratio of relative luminances.
CONTRAST_SCRIPT = """
const rgb = c => c.match(/[\\d.]+/g).map(Number);
const lum = c => { const [r, g, b] = rgb(c).map(v => v / 255).map(v => v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b; };
const background = e => { for (; e; e = e.parentElement) { const c = getComputedStyle(e).backgroundColor;
  if (rgb(c).length === 3 || rgb(c)[3] > 0) return c; } return 'rgb(255, 255, 255)'; };
let worst = [21, ''];
for (const e of document.querySelectorAll('body *')) {
  if (e.closest('svg') || e.offsetParent === null) continue;
  if (!Array.from(e.childNodes).some(n => n.nodeType === 3 && n.textContent.trim())) continue;
  const a = lum(getComputedStyle(e).color), b = lum(background(e));
  const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  if (ratio < worst[0]) worst = [ratio, e.tagName + ' ' + e.textContent.slice(0, 30)];
}
return worst;
"""


class EveryScheduler(unittest.TestCase):
    """Every scheduler's report, with slices or without, with priorities or
    without, and an empty batch: each instant of the shared clock as the
    report has it, on every chart at once."""

    def check_every_instant(self, name, reports):
        driver = browser()
        try:
            driver.get(write_page(name, reports))
            parsed = [Report(text) for text in reports.values()]
            instants = sorted(set().union(*(r.instants() for r in parsed)))
            for t in instants:
                for index, report in enumerate(parsed):
                    running, queue, states = report.at_instant(t)
                    where = "%s, report %d at %d" % (name, index, t)
                    shown = driver.execute_script(SHOWN_SCRIPT, index)
                    self.assertTrue(shown[0].startswith("time %d" % t), where + ": " + shown[0])
                    expected = "CPU: P%d (" % running[0] if running else "CPU: "
                    self.assertTrue(shown[1].startswith(expected), where + ": " + shown[1])
                    self.assertEqual(shown[2], ["P%d" % p for p in queue], where)
                    self.assertEqual(shown[3], states, where)
                driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight'}))")
            self.assertEqual(driver.get_log("browser"), [])  # no script error
        finally:
            close(driver)

    def test_the_schedulers_of_pairs(self):
        batch = "6\n0 7\n2 4\n2 1\n5 4\n6 0\n20 3\n"
        self.check_every_instant("pairs", {
            "fcfs.txt": run("fcfs", batch), "sjf.txt": run("sjf", batch), "srtf.txt": run("srtf", batch),
            "roundrobin.txt": run("roundrobin", batch, "-q", "3"),
            "roundrobin-preempted-first.txt": run("roundrobin", batch, "-q", "2", "--preempted-first")})

    def test_the_schedulers_of_priorities(self):
        batch = "5\n0 8 3\n1 4 1\n2 9 0\n3 5 1\n30 2 0\n"
        self.check_every_instant("priorities", {
            "priority.txt": run("priority", batch), "priority-p.txt": run("priority", batch, "-p")})

    def test_an_empty_batch(self):
        self.check_every_instant("empty", {"fcfs.txt": run("fcfs", "0\n")})


# The clock's time, and what panel `arguments[0]` and its table show: who
# runs, the queue, each process's state.
SHOWN_SCRIPT = """
const index = arguments[0], text = id => document.getElementById(id).textContent;
return [text('clock-time'), text('state-' + index + '-running'),
  Array.from(document.querySelectorAll('#state-' + index + '-queue li'), li => li.textContent.split(',')[0]),
  Array.from(document.querySelectorAll('#table-' + index + ' tbody td:last-child'), td => td.textContent)];
"""


class ExtendedReport:
    """schedsim's extended report read back: each process's arrival and
    completion, the slices (id, start, end, CPU or None, kind) and the
    number of processors."""

    def __init__(self, text):
        lines = text.split("\n")
        rows = lines.index("ID\tAT\tBT\tIO\tPR\tET\tTAT\tWT\tIOW") + 1
        self.at, self.et, self.slices = [], [], []
        while not lines[rows].startswith("avg:"):
            fields = lines[rows].split("\t")
            self.at.append(int(fields[1]))
            self.et.append(int(fields[5]))
            rows += 1
        cpus = lines.index("processors:")
        for line in lines[lines.index("slices:") + 2:cpus]:
            p, start, end, cpu, kind = line.split("\t")
            self.slices.append((int(p), int(start), int(end), None if cpu == "-" else int(cpu), kind))
        self.cpus = len([line for line in lines[cpus + 2:] if line])
        self.end = max(self.et, default=0)
        self.own = [[] for _ in self.at]  # each process's slices
        for s in self.slices:
            self.own[s[0]].append(s)

    def instants(self):
        return sorted({0, *self.at, *self.et, *(s[1] for s in self.slices), *(s[2] for s in self.slices)})

    def at_instant(self, t):
        """Each processor's line, the ready queue (by the time each became
        ready, then by id; a process in its switch is ready from the
        switch's start), who is in I/O and each process's state."""
        lanes, queue, io, states = {}, [], [], []
        for p, (arrival, completion) in enumerate(zip(self.at, self.et)):
            now = [s for s in self.own[p] if s[1] <= t < s[2]]
            kind = now[0][4] if now else None
            if t < arrival:
                states.append("not arrived")
            elif t >= completion:
                states.append("done")
            elif kind == "run":
                states.append("running on CPU %d" % now[0][3] if self.cpus > 1 else "running")
                lanes[now[0][3]] = "P%d (%d to %d)" % (p, now[0][1], now[0][2])
            elif kind == "io":
                states.append("in I/O")
                io.append((p, now[0][1], now[0][2]))
            else:
                states.append("ready")
                if kind == "switch":
                    lanes[now[0][3]] = "switching to P%d (%d to %d)" % (p, now[0][1], now[0][2])
                    since = now[0][1]
                else:
                    since = max([arrival, *(s[2] for s in self.own[p] if s[2] <= t)])
                queue.append((since, p))
        running = "; ".join("CPU %d: %s" % (cpu, lanes.get(cpu, "done" if t >= self.end else "idle"))
                            for cpu in range(self.cpus))
        io_text = ", ".join("P%d (%d to %d)" % i for i in io) or "none"
        return running, ["P%d" % p for _, p in sorted(queue)], io_text, states


def read_story(text):
    """schedsim's story: its lines' events by their times."""
    events = {}
    for line in text.splitlines():
        time_field, event = line.split("  ", 1)
        events.setdefault(int(time_field[2:]), []).append(event)
    return events


def write_sim_page(name, jobs, arguments):
    """The page of schedsim's report of `jobs` run with `arguments`, with
    its story; the report and the story, read back."""
    folder = os.path.join(OUTPUT, name)
    os.makedirs(folder, exist_ok=True)
    story = os.path.join(folder, "story.txt")
    report = run("schedsim", jobs, *arguments, "-j", "--story=" + story)
    with open(os.path.join(folder, "report.txt"), "w") as f:
        f.write(report)
    page = os.path.join(OUTPUT, name + ".html")
    done = subprocess.run([PROGRAMS["gantt"], "--html", "--story", "story.txt", "report.txt"], cwd=folder,
                          capture_output=True, check=True)
    with open(page, "wb") as f:
        f.write(done.stdout)
    with open(story) as f:
        return "file://" + os.path.abspath(page), ExtendedReport(report), read_story(f.read())


# What panel 0 and its table show: the clock's time, the processors' line,
# the queue, who is in I/O, the events at the instant, each process's state.
SIM_SHOWN_SCRIPT = """
const text = id => document.getElementById(id).textContent;
const events = document.querySelectorAll('#state-0-events li');
return [text('clock-time'), text('state-0-running'),
  Array.from(document.querySelectorAll('#state-0-queue li'), li => li.textContent.split(',')[0]),
  text('state-0-io'), events.length ? Array.from(events, li => li.textContent) : text('state-0-events'),
  Array.from(document.querySelectorAll('#table-0 tbody td:last-child'), td => td.textContent)];
"""

# Round robin, a quantum of 2, on two processors with a switch of 1: I/O
# bursts that overlap, processes ready from their switch, a processor idle.
JOBS = ("job 0  cpu 3 io 4 cpu 2\n"
        "job 0  cpu 5\n"
        "job 1  cpu 2 io 3 cpu 3\n"
        "job 2  cpu 4 io 2 cpu 1\n"
        "job 3  cpu 2\n")


class SchedsimReports(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.url, cls.report, cls.story = write_sim_page(
            "schedsim", JOBS, ["-a", "rr", "-q", "2", "--cpus", "2", "--switch", "1"])
        cls.driver = browser()
        cls.driver.get(cls.url)

    @classmethod
    def tearDownClass(cls):
        close(cls.driver)

    def test_every_instant_against_the_report_and_the_story(self):
        self.driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Home'}))")
        instants = sorted(set(self.report.instants()) | set(self.story))
        for t in instants:
            running, queue, io, states = self.report.at_instant(t)
            shown = self.driver.execute_script(SIM_SHOWN_SCRIPT)
            where = "at %d" % t
            self.assertTrue(shown[0].startswith("time %d" % t), where + ": " + shown[0])
            self.assertEqual(shown[1], running, where)
            self.assertEqual(shown[2], queue, where)
            self.assertEqual(shown[3], io, where)
            self.assertEqual(shown[4], self.story.get(t, "none at this instant"), where)
            self.assertEqual(shown[5], states, where)
            self.driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'ArrowRight'}))")
        self.assertEqual(self.driver.get_log("browser"), [])  # no script error

    def test_a_hand_worked_instant(self):
        # At 8 P4 runs on CPU 0 after its switch, CPU 1 switches to P3,
        # whose quantum P1's end made room for; P0 is in I/O, P2 back from
        # it; the story says why P3: the head of the queue.
        self.driver.execute_script("document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Home'}))")
        svg = self.driver.find_element(By.CSS_SELECTOR, "#chart svg")
        data = self.driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
        Stepping.hover(self, svg, data["x0"] + 8 * data["scale"], data["axis_y"] + 3).click().perform()
        shown = self.driver.execute_script(SIM_SHOWN_SCRIPT)
        self.assertTrue(shown[0].startswith("time 8"), shown[0])
        self.assertEqual(shown[1], "CPU 0: P4 (8 to 10); CPU 1: switching to P3 (8 to 9)")
        self.assertEqual(shown[2], ["P1", "P2", "P3"])
        self.assertEqual(shown[3], "P0 (7 to 11)")
        self.assertEqual(shown[4], [
            "P4 starts on CPU 0 after the switch",
            "P2 is back from I/O, burst 3",
            "P1's quantum ends on CPU 1, 1 left: back to the queue",
            "ready: P3 (burst 2), P2 (burst 3), P1 (burst 1)  -> P3 runs on CPU 1: the head of the queue",
            "switch to P3 on CPU 1, until t=9"])
        self.assertEqual(shown[5], ["in I/O", "ready", "ready", "ready", "running on CPU 0"])
        time.sleep(0.5)  # the clock line glides there
        self.driver.save_screenshot(os.path.join(OUTPUT, "schedsim-stepping.png"))

    def test_pointing_at_an_io_row_finds_that_process(self):
        # At 7.5 P2 (5 to 8) and P0 (7 to 11) are both in I/O, in the I/O
        # lane's rows in the order their first bursts come in the report.
        data = self.driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
        r = data["reports"][0]
        rows, top = r["io_rows"], r["bar_top"][len(r["lanes"])]
        svg = self.driver.find_element(By.CSS_SELECTOR, "#chart svg")
        height = min(data["io_row_most"], data["io_bar_height"] / len(rows))
        # The chart's own rectangles of I/O, by the row they are drawn in.
        drawn = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#chart svg rect'), r => [r.getAttribute('y'),"
            " r.getAttribute('height'), (r.querySelector('title') || {}).textContent || ''])"
            ".filter(r => r[2].includes(' I/O: '))")
        for row, p in enumerate(rows):
            own = [d for d in drawn if d[2].startswith("P%d I/O: " % p)]
            self.assertTrue(own and all(abs(float(d[0]) - (top + row * height)) < 1e-3 for d in own), (row, own))
            if p not in (0, 2):
                continue
            y = top + (row + 0.5) * height
            Stepping.hover(self, svg, data["x0"] + 7.5 * data["scale"], y).perform()
            pointed = self.driver.execute_script("return Array.from(document.querySelectorAll('tr.pointed'), r => r.cells[0].textContent)")
            self.assertEqual(pointed, [str(p)], "row %d" % row)
            # Its bursts outlined where they are drawn, in its row.
            marked = self.driver.execute_script(
                "return Array.from(document.querySelectorAll('#chart .hl rect'), r => +r.getAttribute('y'))")
            self.assertIn(top + row * height, marked, "row %d" % row)


class ManyProcessors(unittest.TestCase):
    def test_pointing_finds_a_slice_that_began_long_before(self):
        # P0 runs from 0 to 20 on CPU 0 while the three other processors
        # start three slices of a unit each every unit: at 10.5, thirty
        # slices have started since P0's.
        jobs = "job 0  cpu 20\n" + "job 0  cpu 1\n" * 60
        url, report, _ = write_sim_page("many-processors", jobs, ["-a", "fcfs", "--cpus", "4"])
        driver = browser()
        try:
            driver.get(url)
            data = driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
            svg = driver.find_element(By.CSS_SELECTOR, "#chart svg")
            lanes = data["reports"][0]["bar_top"]
            self.driver = driver
            for lane, t in ((0, 10.5), (0, 0.5), (0, 19.5), (1, 10.5), (2, 15.5), (3, 19.5)):
                under = [s[0] for s in report.slices if s[3] == lane and s[1] <= t < s[2]]
                self.assertEqual(len(under), 1, (lane, t))
                p = under[0]
                Stepping.hover(self, svg, data["x0"] + t * data["scale"], lanes[lane] + data["bar_height"] / 2).perform()
                pointed = driver.execute_script("return Array.from(document.querySelectorAll('tr.pointed'), r => r.cells[0].textContent)")
                self.assertEqual(pointed, [str(p)], "CPU %d at %s" % (lane, t))
        finally:
            close(driver)


# The time of 150 steps forward, each taken five times (forward, then back
# and forward again) and timed at its quickest, so that a pause of the
# collector or of a loaded machine is not taken for the page's. One step
# first, so that the times are of the page, not of compiling its script.
STEP_TIMES_SCRIPT = """
const step = key => {
  const began = performance.now();
  document.dispatchEvent(new KeyboardEvent('keydown', {key}));
  document.body.offsetHeight; // the layout, forced
  return performance.now() - began;
};
const times = [];
step('ArrowRight');
for (let i = 0; i < 150; ++i) {
  let best = step('ArrowRight');
  for (let again = 0; again < 4; ++again) { step('ArrowLeft'); best = Math.min(best, step('ArrowRight')); }
  times.push(best);
}
return times;"""


def slowest_step(driver, what):
    times = driver.execute_script(STEP_TIMES_SCRIPT)
    print("steps of %s, in ms: %s" % (what, " ".join("%.1f" % t for t in times)))
    times.sort()
    print("median %.2f ms, slowest %.2f ms" % (times[len(times) // 2], times[-1]))
    return times


class BigReports(unittest.TestCase):
    def test_ten_thousand_processes_step_within_a_frame(self):
        batch = run("batchgen", "", "-n", "10000", "-s", "3")
        url = write_page("ten-thousand", {"roundrobin-q3.txt": run("roundrobin", batch, "-q", "3")})
        driver = browser()
        try:
            driver.get(url)
            times = slowest_step(driver, "10000 processes")
            self.assertLess(times[-1], 16, "the slowest steps: %s ms" % times[-5:])
            driver.find_element(By.ID, "to-end").click()
            self.assertEqual(driver.find_element(By.ID, "state-0-done-count").text, "10000")
            self.assertEqual(driver.execute_script("return performance.getEntriesByType('resource').length"), 0)
            time.sleep(0.5)  # the clock line glides there
            driver.save_screenshot(os.path.join(OUTPUT, "ten-thousand.png"))
        finally:
            close(driver)

    def test_ten_thousand_processes_of_schedsim_with_their_story_step_within_a_frame(self):
        # Three CPU bursts a process with I/O between them, two processors,
        # a switch of 1, and the story: timed from the middle of the run,
        # where the most processes are ready, in I/O and listed.
        jobs = run("batchgen", "", "-n", "10000", "-s", "3", "--io=uniform:1-10")
        url, report, story = write_sim_page(
            "ten-thousand-schedsim", jobs, ["-a", "rr", "-q", "3", "--cpus", "2", "--switch", "1"])
        driver = browser()
        try:
            driver.get(url)
            data = driver.execute_script("return JSON.parse(document.getElementById('gantt-data').textContent)")
            svg = driver.find_element(By.CSS_SELECTOR, "#chart svg")
            self.driver = driver
            Stepping.hover(self, svg, data["x0"] + data["end"] / 2 * data["scale"], data["axis_y"] + 3).click().perform()
            times = slowest_step(driver, "10000 processes of schedsim with their story")
            self.assertLess(times[-1], 16, "the slowest steps: %s ms" % times[-5:])
            shown = driver.execute_script(SIM_SHOWN_SCRIPT)
            t = int(shown[0].split()[1])
            self.assertEqual(shown[4], story.get(t, "none at this instant")[:20] +
                             (["and %d more" % (len(story[t]) - 20)] if len(story.get(t, [])) > 20 else []))
            self.assertEqual(shown[1], report.at_instant(t)[0])
            time.sleep(0.5)  # the clock line glides there
            driver.save_screenshot(os.path.join(OUTPUT, "ten-thousand-schedsim.png"))
        finally:
            close(driver)

    def test_past_ten_thousand_the_page_says_it_shows_the_overview(self):
        batch = run("batchgen", "", "-n", "10001", "-s", "3")
        url = write_page("overview", {"fcfs.txt": run("fcfs", batch)})
        driver = browser()
        try:
            driver.get(url)
            note = driver.find_element(By.ID, "overview-note").text
            self.assertIn("overview and the figures only", note)
            self.assertIn("(10001)", note)
            self.assertEqual(driver.find_elements(By.ID, "controls"), [])
            self.assertGreater(len(driver.find_elements(By.CSS_SELECTOR, "#chart svg rect")), 10)
        finally:
            close(driver)


class ScriptsOff(unittest.TestCase):
    def test_the_chart_figures_and_tables_show_without_scripts(self):
        report = run("roundrobin", BATCH, "-q", "2")
        url = write_page("no-script", {"roundrobin-q2.txt": report})
        driver = browser(scripts=False)
        try:
            driver.get(url)
            svg = driver.find_element(By.CSS_SELECTOR, "#chart svg")
            self.assertTrue(svg.is_displayed())
            self.assertGreater(svg.size["width"], 900)
            self.assertEqual(len(svg.find_elements(By.CSS_SELECTOR, "rect title")), len(Report(report).slices) + 1)  # and the idle stretch
            self.assertFalse(driver.find_element(By.ID, "controls").is_displayed())
            self.assertFalse(driver.find_element(By.ID, "states").is_displayed())
            rows = driver.find_elements(By.CSS_SELECTOR, "#table-0 tbody tr")
            first_row = next(line for line in report.split("\n") if line.startswith("0\t"))
            self.assertEqual(rows[0].text.split(), first_row.split())
            self.assertIn("context switches", driver.find_element(By.ID, "report-0").text)
            driver.save_screenshot(os.path.join(OUTPUT, "no-script.png"))
        finally:
            close(driver)


if __name__ == "__main__":
    os.makedirs(OUTPUT, exist_ok=True)
    unittest.main(argv=sys.argv[:1] + UNITTEST, verbosity=2)
