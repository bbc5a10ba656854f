#!/usr/bin/env python3
"""Plays the browser build in headless Chromium as a phone would, through the DevTools protocol
over a pipe (no WebSocket library needed): the menu appears, Start opens the building, a part is
dragged from the palette with a finger and placed, the design is named and saved; the page is
reloaded and the design is still in the browser's storage and loads back; Launch opens the
flight. Screenshots go to --out; the frame time in the browser and in the native game is measured
and printed. Exit code 0 only when every check passed.

usage: browser_test.py --site DIR --chromium PATH [--native PATH] [--out DIR] [--keep-open]
"""
import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve  # noqa: E402

VIEW_W, VIEW_H, DPR = 640, 360, 2.0  # a phone held sideways, CSS pixels and pixel ratio: 1280 x 720 px
DESIGN = "Web Rocket"
PART = "Lifter Engine"
PALETTE_BUTTON = "Canvas/Palette/ItemsGrid/Grid0/" + PART


class Failure(Exception):
    pass


class Browser:
    """Chromium with --remote-debugging-pipe: JSON messages ended by NUL on fds 3 (in) and 4 (out)."""

    def __init__(self, chromium, log):
        self.profile = tempfile.mkdtemp(prefix="zelvar-chromium-")
        cmd_r, cmd_w = os.pipe()
        res_r, res_w = os.pipe()
        args = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--autoplay-policy=user-gesture-required", "--remote-debugging-pipe",
                "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (VIEW_W, VIEW_H)]
        if os.getuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start its sandbox as root

        def wire():
            os.dup2(cmd_r, 3)
            os.dup2(res_w, 4)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                     preexec_fn=wire, pass_fds=(3, 4))
        os.close(cmd_r)
        os.close(res_w)
        self.out = os.fdopen(cmd_w, "wb", buffering=0)
        self.inp = os.fdopen(res_r, "rb", buffering=0)
        self.next_id = 1
        self.pending = {}
        self.events = []
        self.lock = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.session = None

    def _read(self):
        buf = b""
        while True:
            chunk = self.inp.read(65536)
            if not chunk:
                with self.lock:
                    self.closed = True
                    self.lock.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self.lock:
                    if "id" in msg:
                        self.pending[msg["id"]] = msg
                    else:
                        self.events.append(msg)
                    self.lock.notify_all()

    def send(self, method, params=None, session=True, timeout=60):
        with self.lock:
            mid = self.next_id
            self.next_id += 1
        msg = {"id": mid, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        self.out.write(json.dumps(msg).encode() + b"\0")
        deadline = time.time() + timeout
        with self.lock:
            while mid not in self.pending:
                if getattr(self, "closed", False):
                    raise Failure("Chromium closed its pipe during " + method)
                left = deadline - time.time()
                if left <= 0:
                    raise Failure("no answer to " + method)
                self.lock.wait(left)
            reply = self.pending.pop(mid)
        if "error" in reply:
            raise Failure("%s: %s" % (method, reply["error"]))
        return reply.get("result", {})

    def take_events(self):
        with self.lock:
            ev, self.events = self.events, []
        return ev

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, console):
        self.b = browser
        self.console = console
        target = browser.send("Target.createTarget", {"url": "about:blank"}, session=False)
        attached = browser.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True},
                                session=False)
        browser.session = attached["sessionId"]
        for m in ("Page.enable", "Runtime.enable"):
            browser.send(m)
        browser.send("Emulation.setDeviceMetricsOverride", {
            "width": VIEW_W, "height": VIEW_H, "deviceScaleFactor": DPR, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def pump_console(self):
        for ev in self.b.take_events():
            if ev.get("method") == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in ev["params"]["args"])
                self.console.write("[%s] %s\n" % (ev["params"]["type"], text))
            elif ev.get("method") == "Runtime.exceptionThrown":
                d = ev["params"]["exceptionDetails"]
                self.console.write("[exception] %s\n" % d.get("exception", {}).get("description", d.get("text")))
        self.console.flush()

    def js(self, expression):
        r = self.b.send("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            raise Failure("page script failed: %s: %s" % (expression[:80], r["exceptionDetails"].get("text")))
        return r["result"].get("value")

    def query(self, question):
        text = self.js("typeof Module !== 'undefined' && Module.calledRun ? "
                       "Module.ccall('zelvar_web_query', 'string', ['string'], [%s]) : null" % json.dumps(question))
        return json.loads(text) if text else None

    def wait(self, what, predicate, timeout=60, step=0.1):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            self.pump_console()
            last = predicate()
            if last:
                return last
            time.sleep(step)
        raise Failure("timed out waiting for " + what + " (last: %r)" % (last,))

    def frames(self):
        return self.js("typeof Module !== 'undefined' && Module.zelvarFrames ? Module.zelvarFrames.count : 0") or 0

    def wait_frames(self, n, timeout=60):
        start = self.frames()
        self.wait("%d frames" % n, lambda: self.frames() >= start + n, timeout)

    def settle(self, seconds):
        """Lets `seconds` of game time pass: as much wall time, and enough frames that the game's
        cap on one frame's time (1/3 s) cannot make its clock fall behind."""
        start, t0 = self.frames(), time.time()
        need = int(seconds * 3) + 2
        self.wait("%.1f s of game time" % seconds,
                  lambda: time.time() - t0 >= seconds and self.frames() >= start + need, 60 + 2 * seconds)

    def scene(self):
        q = self.query("scene")
        return q["scene"] if q else None

    def element_css(self, path):
        """The centre of an interface element in CSS pixels (top-left origin)."""
        q = self.query("element:" + path)
        if not q or not q.get("found"):
            return None
        x, y, w, h = q["rect"]
        sw, sh = q["screen"]
        cw, ch = self.js("[Module.canvas.clientWidth, Module.canvas.clientHeight]")
        return ((x + w / 2) * cw / sw, (sh - (y + h / 2)) * ch / sh)

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 0, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.b.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, path, hold=0.15):
        p = self.wait("element " + path, lambda: self.element_css(path), 20)
        self.touch("touchStart", *p)
        self.settle(hold)
        self.touch("touchEnd")
        self.wait_frames(3)
        return p

    def drag(self, start, end, steps=12, hold=0.5):
        self.touch("touchStart", *start)
        self.wait_frames(3)
        for i in range(1, steps + 1):
            t = i / steps
            self.touch("touchMove", start[0] + (end[0] - start[0]) * t, start[1] + (end[1] - start[1]) * t)
            self.wait_frames(1)
        self.settle(hold)
        self.touch("touchEnd")
        self.wait_frames(4)

    def key(self, key, code, vk, text=None):
        down = {"type": "keyDown", "key": key, "code": code, "windowsVirtualKeyCode": vk}
        if text:
            down["text"] = text
        self.b.send("Input.dispatchKeyEvent", down)
        self.b.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": key, "code": code, "windowsVirtualKeyCode": vk})

    def type_text(self, text):
        for ch in text:
            code = "Space" if ch == " " else "Key" + ch.upper() if ch.isalpha() else ""
            self.key(ch, code, ord(ch.upper()), ch)
            self.wait_frames(1)

    MESSAGE_BUTTON = "Center>>#-1/#0/#3"  # the main button of the newest message window

    def close_windows(self):
        """Closes the open message windows with their main buttons; returns how many."""
        n = 0
        self.settle(0.8)  # windows open with a short animation
        while n < 5 and self.element_css(self.MESSAGE_BUTTON):
            self.tap(self.MESSAGE_BUTTON)
            self.settle(0.8)
            n += 1
        return n

    def screenshot(self, path):
        data = self.b.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    def file_text(self, game_path):
        return self.js("(function(){try{return FS.readFile('/zelvar%s',{encoding:'utf8'})}catch(e){return null}})()"
                       % game_path)

    def synced(self):
        s = self.js("Module.zelvarSync ? [Module.zelvarSync.requested, Module.zelvarSync.done, "
                    "Module.zelvarSync.running, Module.zelvarSync.failed] : null")
        return s and s[0] > 0 and s[0] == s[1] and not s[2] and s[3] == 0


def measure_browser(page, seconds=5.0):
    page.js("Module.zelvarFrames.count = 0, Module.zelvarFrames.workMs = 0, 0")
    t0 = time.time()
    time.sleep(seconds)
    n, work = page.js("[Module.zelvarFrames.count, Module.zelvarFrames.workMs]")
    wall = time.time() - t0
    return {"frames": n, "interval_ms": 1000.0 * wall / max(1, n), "work_ms": work / max(1, n)}


def measure_native(native, scene, data_dir):
    """Frame time of the native game flat out (fixed frame time, offscreen GL): the difference of a
    long and a short run, so start-up does not count."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    times = {}
    for frames in (60, 360):
        t0 = time.time()
        subprocess.run([native, "--headless", "--scene", scene, "--frames", str(frames), "--fixed-dt", "0.0166667",
                        "--data-dir", data_dir, "--log-level", "warning"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[frames] = time.time() - t0
    return 1000.0 * (times[360] - times[60]) / 300.0


def run(args):
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith(".png"):
            os.remove(os.path.join(args.out, old))
    server = serve.make_server(args.site, 0)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    log = open(os.path.join(args.out, "chromium.log"), "w")
    console = open(os.path.join(args.out, "console.log"), "w")
    browser = Browser(args.chromium, log)
    results = {}
    checks = []

    def check(ok, what):
        checks.append((bool(ok), what))
        print(("  ok   " if ok else "  FAIL ") + what, flush=True)
        if not ok:
            raise Failure(what)

    try:
        page = Page(browser, console)
        t0 = time.time()
        page.b.send("Page.navigate", {"url": url})
        page.wait("the first frame", lambda: page.frames() > 0, 120)
        results["first_frame_s"] = round(time.time() - t0, 2)
        results["first_frame_page_ms"] = page.js("Math.round(Module.zelvarFrames.firstAt)")
        page.wait("the menu", lambda: page.scene() == "Menu", 60)
        page.wait("the Start button", lambda: page.element_css("StartButton"), 30)
        page.wait("the splash screen to end", lambda: not page.element_css("Splash"), 60)
        page.settle(1.5)  # past the fade-in
        results["menu_shown_s"] = round(time.time() - t0, 2)
        check(page.scene() == "Menu", "the menu appears")
        page.screenshot(os.path.join(args.out, "menu-first-start.png"))
        # A first start greets with a message window over the menu; its main button closes it.
        window_button = page.MESSAGE_BUTTON
        check(page.close_windows() >= 1, "a first start shows the example-rocket window")
        welcome = "Welcome>>Window/Button"
        check(page.wait("the welcome window", lambda: page.element_css(welcome), 10), "the menu welcomes a new player")
        page.tap(welcome)
        page.settle(0.8)
        check(not page.element_css(window_button) and not page.element_css(welcome),
              "the first-start windows close with a touch")
        page.screenshot(os.path.join(args.out, "menu.png"))
        css = page.js("[Module.canvas.clientWidth, Module.canvas.clientHeight, Module.canvas.width, "
                      "Module.canvas.height, devicePixelRatio]")
        check(css[2] == round(css[0] * css[4]) and css[3] == round(css[1] * css[4]),
              "the canvas fills the page at the device pixel ratio (%dx%d CSS px, %dx%d px)" % tuple(css[:4]))

        page.tap("StartButton")
        page.wait("the building", lambda: page.scene() == "RocketAssembly", 60)
        page.wait("the palette", lambda: page.element_css(PALETTE_BUTTON), 60)
        page.settle(2.0)
        check(True, "Start leads into the building")
        page.close_windows()
        before = page.query("count:RocketPart")["count"]
        page.screenshot(os.path.join(args.out, "building.png"))

        start = page.element_css(PALETTE_BUTTON)
        page.drag(start, (VIEW_W * 0.72, VIEW_H * 0.62))
        after = page.wait("the part to be placed",
                          lambda: (lambda c: c if c > before else None)(page.query("count:RocketPart")["count"]), 10)
        check(after == before + 1, "a %s dragged from the palette by touch is placed (%d -> %d parts)"
              % (PART, before, after))
        page.settle(0.5)
        page.screenshot(os.path.join(args.out, "building-placed.png"))

        page.tap("RocketName")
        for _ in range(40):
            page.key("Backspace", "Backspace", 8)
        page.type_text(DESIGN)
        page.key("Enter", "Enter", 13, "\r")
        page.wait_frames(3)
        page.tap("SaveButton")
        saved = "/Rockets/Saves/%s.build" % DESIGN
        text = page.wait("the saved design file", lambda: page.file_text(saved), 20)
        check(text.count('"name"') >= after and PART in text, "the design is saved as %s with %d parts" % (saved, after))
        page.wait("browser storage to be written", page.synced, 20)
        check(True, "the data folder is synced to IndexedDB after the save")
        page.settle(0.5)

        # Reload: the module starts again from the page; only IndexedDB remembers.
        page.b.send("Page.reload", {"ignoreCache": True})
        page.wait("the menu after the reload", lambda: page.scene() == "Menu", 120)
        text = page.file_text(saved)
        check(text is not None and PART in text, "after a reload the saved design is still in the browser")
        page.wait("the Start button", lambda: page.element_css("StartButton"), 30)
        page.wait("the splash screen to end", lambda: not page.element_css("Splash"), 60)
        page.settle(1.5)
        page.tap("StartButton")
        page.wait("the building", lambda: page.scene() == "RocketAssembly", 60)
        page.wait("the design panel", lambda: page.element_css("LoadButton"), 60)
        page.settle(2.0)
        page.tap("LoadButton")
        entry = "LoadCraftsButtons>>%s.build" % DESIGN
        page.wait("the design in the saved-build browser", lambda: page.element_css(entry), 20)
        page.settle(0.8)
        page.screenshot(os.path.join(args.out, "saved-builds.png"))
        page.tap(entry)
        page.tap("Load")
        loaded = page.wait("the design to load",
                           lambda: (lambda c: c if c == after else None)(page.query("count:RocketPart")["count"]), 20)
        check(loaded == after, "the saved design loads back with its %d parts" % loaded)
        page.settle(1.0)
        page.screenshot(os.path.join(args.out, "building-reloaded.png"))

        results["building_browser"] = measure_browser(page)

        page.tap("LaunchButton")
        page.wait("the flight scene", lambda: page.scene() == "Launch", 90)
        page.settle(2.0)
        page.close_windows()
        page.settle(0.5)
        crafts = page.query("count:SpaceCraft")["count"]
        check(crafts >= 1, "Launch opens the flight screen with the rocket (%d spacecraft)" % crafts)
        page.screenshot(os.path.join(args.out, "flight.png"))
        results["flight_browser"] = measure_browser(page)

        # Turned upright and back: the drawing buffer follows the page, and the game its size.
        def turn(w, h, kind, angle):
            page.b.send("Emulation.setDeviceMetricsOverride", {
                "width": w, "height": h, "deviceScaleFactor": DPR, "mobile": True,
                "screenOrientation": {"type": kind, "angle": angle}})
            want = [int(w * DPR), int(h * DPR)]
            page.wait("the game to take a %dx%d screen" % tuple(want),
                      lambda: page.query("scene")["screen"] == want, 30)
            page.settle(0.5)
        turn(VIEW_H, VIEW_W, "portraitPrimary", 0)
        page.screenshot(os.path.join(args.out, "flight-upright.png"))
        upright = page.js("getComputedStyle(document.getElementById('turn')).display")
        turn(VIEW_W, VIEW_H, "landscapePrimary", 90)
        check(upright == "flex", "turned upright the game follows the new size and the page asks to turn back")

        page.pump_console()
    except Failure:
        try:
            page.screenshot(os.path.join(args.out, "failure.png"))
            page.pump_console()
        except Exception:
            pass
        raise
    finally:
        browser.close()
        server.shutdown()

    if args.native and os.path.exists(args.native):
        with tempfile.TemporaryDirectory() as d:
            results["building_native_ms"] = round(measure_native(args.native, "RocketAssembly", d), 2)
        with tempfile.TemporaryDirectory() as d:
            results["flight_native_ms"] = round(measure_native(args.native, "Launch", d), 2)
    print(json.dumps(results, indent=2))
    with open(os.path.join(args.out, "results.json"), "w") as f:
        json.dump({"results": results, "checks": checks}, f, indent=2)
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--chromium", required=True)
    ap.add_argument("--native")
    ap.add_argument("--out", default="build/web-test")
    args = ap.parse_args()
    t0 = time.time()
    try:
        code = run(args)
    except Failure as e:
        print("browser test FAILED: %s (console: %s/console.log, screenshots in %s)" % (e, args.out, args.out))
        code = 1
    print("browser test took %.0f s" % (time.time() - t0))
    return code


if __name__ == "__main__":
    sys.exit(main())
