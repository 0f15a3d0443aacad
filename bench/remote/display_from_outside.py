#!/usr/bin/env python3
"""The program tried from outside as a display client and a gateway would, on loopback.

Starts the built program (offscreen unless DISPLAY is set, a temporary program folder and
settings store of its own, remote services on: they listen on the fixed ports 2010, 843 and
1037, so nothing else may hold them) against a gateway this script plays on 127.0.0.1, then
plays a display client. Each run starts the program anew.

  frames N [runs]       N light frames ("*1*1*11##" ...), each ended by NUL, in one write to a
                        gateway that acknowledges at once: every frame at the gateway once and in
                        order, one "ok" each; the time from the write to the last "ok"
  camera DELAY S [runs] 209,715 "co/1" in one write, the gateway acknowledging DELAY ms after
                        each read, for S seconds: the policy (843) and snapshot (1037) listeners
                        asked every 100 ms, alternately (connect to the end of the answer), the
                        resident size's growth over the size before, camera starts at the gateway
                        and the "ok"s
  busy S [runs] [x]     1 MiB of light frames (x: of unknown commands "x") in one write to a
                        gateway that acknowledges at once, the client answering every "on?" with
                        "yep", for S seconds: whether the client is still connected, the "ok"s
                        and the frames at the gateway
  backlog N [runs]      the client asks for the lights' status ("*#1*0##"); the gateway answers
                        with N light frames before its acknowledgement; then the client sends
                        "*1*1*11##": how often the request was written, on how many connections,
                        whether the next frame went out on the same one, and how many lighting
                        lines the program pushed to the client (one per reply frame translated)
  serial S [runs] [stuck]
                        a serial gateway (socat pty pair) that answers the probe and then reads
                        (stuck: stops reading); the client floods light frames for S seconds:
                        the frames at the gateway, the "ok"s, the resident growth
  edges [runs]          a client that vanishes mid-burst, a second client during a burst, refused
                        frames mixed with good ones, "cam"/"scn" in the middle of a burst

  python3 bench/remote/display_from_outside.py build/bin/ombrix frames 1000 3
"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from procstat import rss_mib, wait_idle  # noqa: E402

CHUM, POLICY, SNAPSHOT = 2010, 843, 1037
ACK = b"*#*1##"


class Gateway:
    """Greets, opens sessions, records every command frame in order with its connection, and
    acknowledges each frame `delay` seconds after the read that brought it. `replies` maps a
    request to the bytes written before its acknowledgement."""

    def __init__(self, port, delay=0.0, replies=None):
        self.server = socket.create_server(("127.0.0.1", port))
        self.port = self.server.getsockname()[1]
        self.delay = delay
        self.replies = replies or {}
        self.lock = threading.Lock()
        self.frames = []          # (connection number, frame) of command sessions
        self.connections = 0
        self.command_sessions = 0
        self.session_open = threading.Event()
        threading.Thread(target=self.accept, daemon=True).start()

    def command_frames(self):
        with self.lock:
            return list(self.frames)

    def accept(self):
        while True:
            try:
                conn, _ = self.server.accept()
            except OSError:
                return
            with self.lock:
                self.connections += 1
                number = self.connections
            threading.Thread(target=self.serve, args=(conn, number), daemon=True).start()

    def serve(self, conn, number):
        out = []
        cond = threading.Condition()
        alive = [True]

        def writer():
            while True:
                with cond:
                    while alive[0] and not out:
                        cond.wait()
                    if not out:
                        return
                    due, data = out[0]
                    wait = due - time.monotonic()
                    if wait > 0:
                        cond.wait(wait)
                        continue
                    out.pop(0)
                try:
                    conn.sendall(data() if callable(data) else data)
                except OSError:
                    return

        def later(data, delay=0.0):
            with cond:
                out.append((time.monotonic() + delay, data))
                cond.notify()

        threading.Thread(target=writer, daemon=True).start()
        later(ACK)
        kind = None
        buffer = b""
        while True:
            try:
                data = conn.recv(65536)
            except OSError:
                data = b""
            if not data:
                with cond:
                    alive[0] = False
                    cond.notify()
                return
            buffer += data
            answers = []
            while b"##" in buffer:
                frame, buffer = buffer.split(b"##", 1)
                frame += b"##"
                if kind is None:
                    if frame == b"*99*0##":
                        kind = "command"
                        with self.lock:
                            self.command_sessions += 1
                        self.session_open.set()
                    elif frame == b"*99*1##":
                        kind = "monitor"
                    later(ACK)
                    continue
                if kind == "command":
                    with self.lock:
                        self.frames.append((number, frame.decode("latin-1")))
                    reply = self.replies.get(frame)
                    if reply is not None:
                        answers.append(reply)
                    answers.append(ACK)
                else:
                    answers.append(ACK)
            if answers:
                if self.delay == 0 and all(a == ACK for a in answers):
                    later(b"".join(answers))
                else:
                    for a in answers:
                        later(a, self.delay)


class Client:
    """A display client: writes its burst, reads everything, counts the "ok"s and the other
    messages, answers "on?" with "yep" (unless mute)."""

    def __init__(self, burst=b"", answer_probes=True):
        self.sock = socket.create_connection(("127.0.0.1", CHUM))
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
        self.oks = 0
        self.messages = []  # everything but "ok" and "on?", in order, with the ok count before it
        self.pushed = 0     # lighting lines
        self.probes = 0
        self.closed_at = None
        self.last_ok = None
        self.answer_probes = answer_probes
        self.keep = True    # keep the messages (off for long runs)
        self.start = time.monotonic()
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()
        if burst:
            threading.Thread(target=self.sock.sendall, args=(burst,), daemon=True).start()

    def send(self, data):
        self.sock.sendall(data)

    def read(self):
        buffer = b""
        while True:
            try:
                data = self.sock.recv(1 << 20)
            except OSError:
                data = b""
            if not data:
                self.closed_at = time.monotonic()
                return
            buffer += data
            parts = buffer.split(b"\0")
            buffer = parts.pop()
            for m in parts:
                if m == b"ok":
                    self.oks += 1
                    self.last_ok = time.monotonic()
                elif m == b"on?":
                    self.probes += 1
                    if self.answer_probes:
                        try:
                            self.sock.sendall(b"yep\0")
                        except OSError:
                            pass
                else:
                    self.pushed += 1
                    if self.keep:
                        self.messages.append((self.oks, m))

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class Prober:
    def __init__(self):
        self.policy, self.snapshot, self.failed = [], [], 0
        self.slow = []  # (s into the run, port, ms) of answers over 50 ms or none
        self.start = time.monotonic()
        self.stop = False
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    @staticmethod
    def ask(port, request, end):
        t = time.monotonic()
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
            s.settimeout(10)
            s.sendall(request)
            got = b""
            while not got.endswith(end):
                d = s.recv(65536)
                if not d:
                    break
                got += d
            s.close()
        except OSError:
            return None
        return (time.monotonic() - t) * 1000 if got.endswith(end) else None

    def run(self):
        policy = True
        while not self.stop:
            t = time.monotonic()
            if policy:
                ms = self.ask(POLICY, b"<policy-file-request/>\0", b"</cross-domain-policy>\0")
                (self.policy.append(ms) if ms is not None else None)
            else:
                ms = self.ask(SNAPSHOT, b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", b"</html>")
                (self.snapshot.append(ms) if ms is not None else None)
            if ms is None or ms > 50:
                self.slow.append((round(t - self.start, 2), POLICY if policy else SNAPSHOT, ms and round(ms, 1)))
            if ms is None:
                self.failed += 1
            policy = not policy
            time.sleep(max(0.0, 0.1 - (time.monotonic() - t)))


class Program:
    def __init__(self, binary, gateway, serial=None):
        self.folder = tempfile.mkdtemp()
        here = os.path.dirname(binary)
        for name in ("italian.lng", "english.lng"):
            shutil.copy(os.path.join(here, name), self.folder)
        shutil.copy(os.path.join(os.path.dirname(__file__), "..", "..", "data", "conf.xml"), self.folder)
        settings = os.path.join(self.folder, "settings.ini")
        with open(settings, "w") as f:
            if serial:
                f.write(f"[Option]\nGateway=1\nCom={serial}\nServerIP=127.0.0.1\nServerPORT={gateway.port}\n"
                        "Monitor=1\nAgent=0\nwschum=1\n")
            else:
                f.write(f"[Option]\nGateway=0\nServerIP=127.0.0.1\nServerPORT={gateway.port}\n"
                        "Monitor=0\nAgent=0\nwschum=1\n")
        env = dict(os.environ)
        if not env.get("DISPLAY"):
            env["QT_QPA_PLATFORM"] = "offscreen"
        self.log = open(os.path.join(self.folder, "program.log"), "w")
        self.child = subprocess.Popen([binary, "--program-folder", self.folder, "--settings", settings],
                                      env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.child.pid
        deadline = time.monotonic() + 30
        while True:
            try:
                socket.create_connection(("127.0.0.1", POLICY), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.child.poll() is not None:
                    raise SystemExit("the program's listeners did not open")
                time.sleep(0.1)
        wait_idle(self.pid, quiet_s=1.5, limit_s=300)
        # The ports are fixed: another program holding them would answer in this one's place.
        listening = subprocess.run(["ss", "-ltnpH", "sport = :2010"], capture_output=True, text=True).stdout
        if f"pid={self.pid}," not in listening:
            self.end()
            raise SystemExit("another program holds port 2010: " + listening.strip())

    def alive(self):
        return self.child.poll() is None

    def end(self):
        self.child.terminate()
        try:
            self.child.wait(15)
        except subprocess.TimeoutExpired:
            self.child.kill()
            self.child.wait()
        self.log.close()
        if os.environ.get("KEEP_FOLDER"):
            print("  program folder kept:", self.folder)
        else:
            shutil.rmtree(self.folder, ignore_errors=True)


def light_frames(n, first=11):
    return [f"*1*1*{first + i}##" for i in range(n)]


def burst_of(commands):
    return b"".join(c.encode("latin-1") + b"\0" for c in commands)


def wait_for(cond, limit):
    end = time.monotonic() + limit
    while not cond():
        if time.monotonic() > end:
            return False
        time.sleep(0.02)
    return True


def summary(name, values, unit, command):
    if not values:
        print(f"  {name:<44} (none)")
        return
    v = sorted(values)
    print(f"  {name:<44} median {v[len(v) // 2]:10.1f} {unit:<4} best {v[0]:10.1f}  worst {v[-1]:10.1f}   ({command})")


def run_frames(binary, n, port):
    gateway = Gateway(port)
    program = Program(binary, gateway)
    try:
        frames = light_frames(n)
        client = Client()
        t = time.monotonic()
        client.send(burst_of(frames))
        wait_for(lambda: client.oks >= n or client.closed_at, 120)
        wait_for(lambda: len(gateway.command_frames()) >= n, 20)
        wait_idle(program.pid, quiet_s=1.5, limit_s=300)
        got = [f for _, f in gateway.command_frames()]
        in_order = got == frames
        ms = (client.last_ok - t) * 1000 if client.last_ok else float("nan")
        detail = "" if in_order else f" gateway got {len(got)}, first difference at " + str(
            next((i for i, (a, b) in enumerate(zip(got, frames)) if a != b), min(len(got), len(frames))))
        print(f"  frames {n}: gateway got {len(got)} in order={in_order}, oks={client.oks}, "
              f"connections={gateway.connections}, {ms:.0f} ms to the last ok{detail}")
        client.close()
        return in_order and client.oks == n, ms
    finally:
        program.end()
        gateway.server.close()


def run_camera(binary, delay_ms, seconds, port):
    gateway = Gateway(port, delay=delay_ms / 1000.0)
    program = Program(binary, gateway)
    try:
        before = rss_mib(program.pid)
        peak = [before]
        prober = Prober()
        client = Client(b"co/1\0" * 209715)
        client.keep = False
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            peak[0] = max(peak[0], rss_mib(program.pid))
            time.sleep(0.05)
        prober.stop = True
        prober.thread.join(15)
        frames = gateway.command_frames()
        cams = sum(1 for _, f in frames if f.startswith("*6*0*"))
        worst_policy = max(prober.policy) if prober.policy else float("nan")
        worst_snap = max(prober.snapshot) if prober.snapshot else float("nan")
        print(f"  camera delay {delay_ms} ms, {seconds} s: policy {len(prober.policy)} asked, worst "
              f"{worst_policy:.1f} ms; snapshot {len(prober.snapshot)}, worst {worst_snap:.1f} ms; failed "
              f"{prober.failed}; RSS {before:.1f} -> peak {peak[0]:.1f} MiB (+{peak[0] - before:.1f}); camera "
              f"frames at the gateway {cams} ({cams / seconds:.1f}/s), all frames {len(frames)}, oks {client.oks}, "
              f"client {'dropped' if client.closed_at else 'connected'}, program {'alive' if program.alive() else 'GONE'}")
        kinds = {}
        for _, f in frames:
            key = f[:5]
            kinds[key] = kinds.get(key, 0) + 1
        print(f"    frames by kind {kinds}; slow or failed answers (s, port, ms): {prober.slow}")
        client.close()
        return prober.policy + prober.snapshot, peak[0] - before, cams / seconds, prober.failed
    finally:
        program.end()
        gateway.server.close()


def run_busy(binary, seconds, port, unknown=False):
    gateway = Gateway(port)
    program = Program(binary, gateway)
    try:
        frames = light_frames(89)
        burst = b""
        i = 0
        if unknown:
            i = 1 << 19
            burst = b"x\0" * i
        while len(burst) < 1 << 20:
            burst += frames[i % 89].encode() + b"\0"
            i += 1
        client = Client(burst)
        client.keep = False
        wait_for(lambda: client.closed_at, seconds)
        got = len(gateway.command_frames())
        kept = client.closed_at is None
        print(f"  busy {seconds} s: {i} frames written, client {'still connected' if kept else 'DROPPED after %.1f s' % (client.closed_at - client.start)}, "
              f"probes {client.probes}, oks {client.oks}, frames at the gateway {got}")
        client.close()
        return kept
    finally:
        program.end()
        gateway.server.close()


def run_backlog(binary, n, port):
    reply = "".join(f"*1*1*{11 + i % 89}##" for i in range(n)).encode()
    gateway = Gateway(port, replies={b"*#1*0##": reply})
    program = Program(binary, gateway)
    try:
        client = Client()
        client.keep = False
        t = time.monotonic()
        client.send(b"*#1*0##\0*1*1*11##\0")
        wait_for(lambda: client.oks >= 2 or client.closed_at, 600)
        oks_s = time.monotonic() - t
        wait_for(lambda: client.pushed >= n or client.closed_at, 600)
        lines_s = time.monotonic() - t
        peak = rss_mib(program.pid)
        wait_idle(program.pid, 3)
        frames = gateway.command_frames()
        requests = [c for c, f in frames if f == "*#1*0##"]
        nexts = [c for c, f in frames if f == "*1*1*11##"]
        same = len(requests) == 1 and nexts == requests
        print(f"  backlog {n}: request written {len(requests)} time(s), next frame {len(nexts)} time(s), same "
              f"session={same}, connections {gateway.connections}, command sessions {gateway.command_sessions}, "
              f"oks {client.oks} (both after {oks_s:.1f} s), lighting lines pushed {client.pushed} of {n} (after "
              f"{lines_s:.1f} s), RSS at the end {peak:.1f} MiB, client {'dropped' if client.closed_at else 'connected'}")
        client.close()
        return len(requests) == 1 and same and client.pushed >= n
    finally:
        program.end()
        gateway.server.close()


def run_serial(binary, seconds, port, reads):
    """A serial gateway on a socat pseudo-terminal pair that answers the program's probe, then
    reads what comes (or, with reads False, stops reading); the client writes light frames as
    fast as the program takes them for S seconds, answering the probes."""
    import termios
    import tty
    folder = tempfile.mkdtemp()
    ours, theirs = os.path.join(folder, "gateway"), os.path.join(folder, "program")
    socat = subprocess.Popen(["socat", f"pty,raw,echo=0,link={ours}", f"pty,raw,echo=0,link={theirs}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for(lambda: os.path.exists(ours) and os.path.exists(theirs), 10)
    fd = os.open(ours, os.O_RDWR | os.O_NOCTTY)
    tty.setraw(fd)
    got = bytearray()
    answered = threading.Event()
    stop = [False]

    def gateway_side():
        while not stop[0]:
            try:
                data = os.read(fd, 65536)
            except OSError:
                return
            if not answered.is_set():
                if b"##" in data:
                    os.write(fd, b"*#13**15*2##")
                    answered.set()
                continue
            got.extend(data)
            if not reads:
                return
    threading.Thread(target=gateway_side, daemon=True).start()
    gateway = Gateway(port)
    program = Program(binary, gateway, serial=theirs)
    try:
        if not answered.wait(20):
            raise SystemExit("the program did not probe the serial gateway")
        time.sleep(1)
        before = rss_mib(program.pid)
        peak = before
        client = Client()
        client.keep = False
        chunk = burst_of(light_frames(89)) * 100
        written = [0]

        def flood():
            # The program may stop taking the client's text: the flood ends on time all the same.
            end = time.monotonic() + seconds
            pending = b""
            while time.monotonic() < end and client.closed_at is None:
                if not pending:
                    pending = chunk
                    written[0] += 8900
                if not select.select([], [client.sock], [], 0.2)[1]:
                    continue
                try:
                    pending = pending[client.sock.send(pending):]
                except OSError:
                    return
        t = threading.Thread(target=flood, daemon=True)
        t.start()
        while t.is_alive():
            peak = max(peak, rss_mib(program.pid))
            time.sleep(0.1)
        print(f"  serial, gateway {'reading' if reads else 'NOT reading'}, {seconds} s: client wrote {written[0]} "
              f"frames (or began to), oks {client.oks}, bytes at the gateway {len(got)} ({len(got) // 9} frames), RSS {before:.1f} "
              f"-> peak {peak:.1f} MiB (+{peak - before:.1f}), client "
              f"{'dropped' if client.closed_at else 'connected'}, program {'alive' if program.alive() else 'GONE'}")
        client.close()
        return peak - before
    finally:
        stop[0] = True
        program.end()
        gateway.server.close()
        os.close(fd)
        socat.terminate()
        socat.wait()
        shutil.rmtree(folder, ignore_errors=True)


def run_edges(binary, port):
    results = {}
    # A client that vanishes mid-burst, then a new client's frames.
    gateway = Gateway(port, delay=0.2)
    program = Program(binary, gateway)
    try:
        c = Client(burst_of(light_frames(500)))
        time.sleep(0.5)
        c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\1\0\0\0\0\0\0\0")
        c.close()
        time.sleep(1)
        d = Client(burst_of(light_frames(5, 70)))
        okd = wait_for(lambda: d.oks >= 5, 60)
        got = [f for _, f in gateway.command_frames()]
        before_d = got[: len(got) - 5]
        results["vanish"] = (okd and got[-5:] == light_frames(5, 70) and before_d == light_frames(len(before_d)),
                             f"vanished client's frames sent {len(before_d)} (a prefix, in order="
                             f"{before_d == light_frames(len(before_d))}), next client oks {d.oks}, its frames last "
                             f"and in order={got[-5:] == light_frames(5, 70)}, program alive={program.alive()}")
        d.close()
    finally:
        program.end()
        gateway.server.close()

    # A second client during a burst: refused, the first undisturbed.
    gateway = Gateway(port + 1, delay=0.05)
    program = Program(binary, gateway)
    try:
        c = Client(burst_of(light_frames(200)))
        time.sleep(0.3)
        second = socket.create_connection(("127.0.0.1", CHUM))
        second.sendall(b"*1*0*99##\0")
        second.settimeout(5)
        try:
            r = second.recv(100)
        except OSError:
            r = b"(error)"
        wait_for(lambda: c.oks >= 200 or c.closed_at, 120)
        got = [f for _, f in gateway.command_frames()]
        results["second"] = (got == light_frames(200) and c.oks == 200,
                             f"second client got {r!r}; first oks {c.oks}, gateway frames whole and in order="
                             f"{got == light_frames(200)}")
        c.close()
        second.close()
    finally:
        program.end()
        gateway.server.close()

    # Refused frames mixed with good ones; "cam" and "scn" in the middle of a burst.
    gateway = Gateway(port + 2, delay=0.0)
    program = Program(binary, gateway)
    try:
        good = light_frames(300)
        commands = []
        for i, f in enumerate(good):
            commands.append(f)
            if i % 3 == 0:
                commands += ["*99*0##", "*1*1*ab##", "*1**##x", "*" + "1" * 80 + "##"]
            if i == 100:
                commands.append("cam")
            if i == 200:
                commands.append("scn")
        expected_oks = len(commands) - 1  # every command but "scn"
        c = Client(burst_of(commands))
        wait_for(lambda: c.oks >= expected_oks or c.closed_at, 120)
        wait_idle(program.pid, quiet_s=1.5, limit_s=300)
        got = [f for _, f in gateway.command_frames()]
        # where the lists came among the "ok"s: after the oks of the commands before them
        cam_pos = commands.index("cam")
        scn_pos = commands.index("scn")
        cam = next(((k, m) for k, m in c.messages if m.startswith(b"cam")), None)
        scn = next(((k, m) for k, m in c.messages if m.startswith(b"scn")), None)
        cam_ok = cam is not None and cam[0] == cam_pos
        scn_ok = scn is not None and scn[0] == scn_pos  # every command before it has one "ok"
        results["mixed"] = (got == good and c.oks == expected_oks and cam_ok and scn_ok,
                            f"good frames at the gateway whole and in order={got == good} ({len(got)}), oks {c.oks} "
                            f"of {expected_oks}, cam list after ok #{cam and cam[0]} (expected {cam_pos}), scn list "
                            f"after ok #{scn and scn[0]} (expected {scn_pos})")
        c.close()
    finally:
        program.end()
        gateway.server.close()
    for k, (ok, text) in results.items():
        print(f"  edge {k}: {'PASS' if ok else 'FAIL'}: {text}")
    return all(ok for ok, _ in results.values())


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    what = sys.argv[2]
    args = sys.argv[3:]
    port = int(os.environ.get("GATEWAY_PORT", "21600"))
    command = "python3 bench/remote/display_from_outside.py PROGRAM " + " ".join(sys.argv[2:])
    good = True
    if what == "frames":
        n, runs = int(args[0]), int(args[1]) if len(args) > 1 else 3
        out = [run_frames(binary, n, port + r) for r in range(runs)]
        good = all(o for o, _ in out)
        print(f"frames {n}: whole, in order, one ok each in {sum(o for o, _ in out)} of {runs} runs")
        summary("write to the last ok", [ms for _, ms in out], "ms", command)
    elif what == "camera":
        delay, seconds, runs = int(args[0]), int(args[1]), int(args[2]) if len(args) > 2 else 3
        out = [run_camera(binary, delay, seconds, port + r) for r in range(runs)]
        summary("listener answer, each request", [x for o in out for x in o[0]], "ms", command)
        summary("listener answer, worst of a run", [max(o[0]) for o in out if o[0]], "ms", command)
        summary("resident growth, peak over before", [o[1] for o in out], "MiB", command)
        summary("camera frames at the gateway per s", [o[2] for o in out], "/s", command)
        print(f"  requests unanswered: {sum(o[3] for o in out)}")
    elif what == "busy":
        seconds, runs = int(args[0]), int(args[1]) if len(args) > 1 else 3
        unknown = len(args) > 2 and args[2] == "x"
        out = [run_busy(binary, seconds, port + r, unknown) for r in range(runs)]
        good = all(out)
        print(f"busy: client kept in {sum(out)} of {runs} runs")
    elif what == "backlog":
        n, runs = int(args[0]), int(args[1]) if len(args) > 1 else 3
        out = [run_backlog(binary, n, port + r) for r in range(runs)]
        good = all(out)
        print(f"backlog {n}: written once, next frame on the same session, every line pushed in {sum(out)} of {runs}")
    elif what == "serial":
        seconds, runs = int(args[0]), int(args[1]) if len(args) > 1 else 1
        reads = not (len(args) > 2 and args[2] == "stuck")
        out = [run_serial(binary, seconds, port + r, reads) for r in range(runs)]
        summary("resident growth, peak over before", out, "MiB", command)
    elif what == "edges":
        runs = int(args[0]) if args else 1
        good = all(run_edges(binary, port + 10 * r) for r in range(runs))
    else:
        raise SystemExit(__doc__)
    sys.exit(0 if good else 1)


if __name__ == "__main__":
    main()
