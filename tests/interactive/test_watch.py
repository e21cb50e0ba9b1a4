"""vorn-console --watch: a round in a fresh process each time the module is rebuilt."""
import os
import queue
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import unittest

from console_driver import (CONSOLE, CONSOLE_MODULE, EXAMPLE_MODULE, SUPERVISE_MODULE, TIMEOUT,
                            mask_ticks, plain_run)

LINES = ["test.list", "test.run"]

# How soon after the module is in place its round is to have run.
RERUN_WITHIN = 2.0


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Watch(unittest.TestCase):
    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.folder = self._folder.name
        self.module = os.path.join(self.folder, "Module.so")
        self.stdout_path = os.path.join(self.folder, "stdout.txt")
        self.process = None

    def tearDown(self):
        if self.process is not None:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            self.process.stderr.close()
        self._folder.cleanup()

    def start(self, lines=LINES):
        self.stdout = open(self.stdout_path, "wb")
        self.process = subprocess.Popen(
            [CONSOLE, "--watch", "--module", self.module] + lines,
            stdin=subprocess.DEVNULL, stdout=self.stdout, stderr=subprocess.PIPE)
        self.stdout.close()
        self.errors = queue.Queue()
        self.stderr = []
        self.rounds = []  # the standard output of each round

        def pump():
            for line in self.process.stderr:
                self.errors.put(line)
            self.errors.put(None)

        threading.Thread(target=pump, daemon=True).start()

    def next_round(self, number):
        """Waits for the line of round number; returns when it came. A round's line comes after
        the round's process has ended, so all it wrote is in the file by then."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                line = self.errors.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                self.fail("no round %d; standard error so far:\n%s"
                          % (number, b"".join(self.stderr).decode("utf-8", "replace")))
            self.stderr.append(line)
            if re.match(rb"vorn-console: \d\d:\d\d:\d\d round %d: " % number, line):
                came = time.monotonic()
                self.rounds.append(read(self.stdout_path)[sum(map(len, self.rounds)):])
                return came

    def plain_output(self, content, lines=LINES):
        """What a plain run of the lines writes with a module of that content."""
        plain = os.path.join(self.folder, "Plain.so")
        shutil.copyfile(content, plain)
        output, _ = plain_run([plain], lines)
        os.remove(plain)
        return output

    def finish(self):
        """Ends the watch with Ctrl-C; returns its status and its whole standard error, the times
        of day masked."""
        self.process.send_signal(signal.SIGINT)
        status = self.process.wait(timeout=TIMEOUT)
        while True:
            line = self.errors.get(timeout=TIMEOUT)
            if line is None:
                break
            self.stderr.append(line)
        return status, re.sub(rb"\d\d:\d\d:\d\d", b"HH:MM:SS", b"".join(self.stderr))

    def test_a_round_is_a_supervised_run(self):
        # The test process of the round exits with status 0 after a failed case: the round's
        # supervisor names the case and ends with status 4, which the watch then ends with.
        lines = ["test.run Exit"]
        shutil.copyfile(SUPERVISE_MODULE, self.module)
        self.start(lines)
        self.next_round(1)
        status, errors = self.finish()
        self.assertEqual(status, 4)
        self.assertEqual(mask_ticks(self.rounds[0]).decode("utf-8"),
                         mask_ticks(self.plain_output(SUPERVISE_MODULE, lines)).decode("utf-8"))
        self.assertEqual(errors.decode("utf-8"), (
            "Supervise.cpp:1: failure: root.Exit.Fails: fails first\n"
            "vorn-console: the test process exited with status 0 during root.Exit.Exit\n"
            "vorn-console: HH:MM:SS round 1: ended without a report, status 4\n"))

    def test_each_rebuild_runs_a_round_whose_output_is_a_plain_runs(self):
        shutil.copyfile(CONSOLE_MODULE, self.module)
        broken = os.path.join(self.folder, "Broken.so")
        with open(broken, "wb") as f:
            f.write(b"not a module\n")
        contents = []

        self.start()
        self.next_round(1)
        contents.append(CONSOLE_MODULE)

        # Rebuilt in place, in pieces, as a linker writes: the round waits for the last piece.
        data = read(EXAMPLE_MODULE)
        with open(self.module, "wb") as f:
            for at in range(0, len(data), len(data) // 4 + 1):
                f.write(data[at:at + len(data) // 4 + 1])
                f.flush()
                time.sleep(0.05)
        done = time.monotonic()
        self.assertLess(self.next_round(2) - done, RERUN_WITHIN)
        contents.append(EXAMPLE_MODULE)

        # A module that does not load is reported, and the watch waits for the next change.
        shutil.copyfile(broken, self.module + ".new")
        os.replace(self.module + ".new", self.module)
        self.next_round(3)
        contents.append(broken)

        # Replaced by a new file, as a build that renames its output does.
        shutil.copyfile(CONSOLE_MODULE, self.module + ".new")
        os.replace(self.module + ".new", self.module)
        done = time.monotonic()
        self.assertLess(self.next_round(4) - done, RERUN_WITHIN)
        contents.append(CONSOLE_MODULE)

        # Ctrl-C ends the watch with the status of the last round.
        status, errors = self.finish()
        self.assertEqual(status, 1)

        self.assertEqual(len(self.rounds), len(contents))
        for number, (output, content) in enumerate(zip(self.rounds, contents), 1):
            with self.subTest(round=number):
                self.assertEqual(mask_ticks(output).decode("utf-8"),
                                 mask_ticks(self.plain_output(content)).decode("utf-8"))
        self.assertEqual(read(self.stdout_path), b"".join(self.rounds))
        errors = re.sub(rb"(cannot load module: ).*", rb"\1...", errors)
        self.assertEqual(errors.decode("utf-8"), (
            "Mixed.cpp:42: failure: root.Mixed.Fails: 2 + 2 == 5\n"
            "vorn-console: HH:MM:SS round 1: 4 run, 1 failed, status 1\n"
            "vorn-console: HH:MM:SS round 2: 11 run, 0 failed, status 0\n"
            "vorn-console: cannot load module: ...\n"
            "vorn-console: HH:MM:SS round 3: a module did not load, waiting for a change, status 2\n"
            "Mixed.cpp:42: failure: root.Mixed.Fails: 2 + 2 == 5\n"
            "vorn-console: HH:MM:SS round 4: 4 run, 1 failed, status 1\n"))


if __name__ == "__main__":
    unittest.main()
