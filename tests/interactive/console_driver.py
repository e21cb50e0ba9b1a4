"""Drives vorn-console the way a person would: in a pseudo-terminal, or in watch mode.

The programs and modules come from the environment: VORN_CONSOLE, VORN_EXAMPLE_MODULE,
VORN_CONSOLE_MODULE, VORN_SLOW_MODULE and VORN_SUPERVISE_MODULE, set by CTest.
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import termios
import time

CONSOLE = os.environ.get("VORN_CONSOLE", "")
EXAMPLE_MODULE = os.environ.get("VORN_EXAMPLE_MODULE", "")
CONSOLE_MODULE = os.environ.get("VORN_CONSOLE_MODULE", "")
SLOW_MODULE = os.environ.get("VORN_SLOW_MODULE", "")
SUPERVISE_MODULE = os.environ.get("VORN_SUPERVISE_MODULE", "")

# Long enough for a loaded CI machine; a test that passes never waits this long.
TIMEOUT = 30.0

PROMPT = b"vorn> "
UP = b"\x1b[A"
TAB = b"\t"
ENTER = b"\r"
CTRL_C = b"\x03"
CTRL_D = b"\x04"
CTRL_V = b"\x16"  # inserts the next key as it is
ESC = b"\x1b"


def mask_ticks(text):
    """Replaces the tick counts, the one part of a run's output that varies."""
    return re.sub(rb"Elapsed Time: [0-9]+ clock ticks\.", b"Elapsed Time: N clock ticks.", text)


def modules_arguments(modules):
    arguments = []
    for module in modules:
        arguments += ["--module", module]
    return arguments


def plain_run(modules, lines, env=None):
    """Standard output and exit status of vorn-console given the lines as arguments."""
    result = subprocess.run([CONSOLE] + modules_arguments(modules) + ["--"] + list(lines),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, timeout=TIMEOUT, check=False)
    return result.stdout, result.returncode


def test_environment(home, extra=None):
    """A small environment for a console started by a test, with its own home folder."""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "HOME": home}
    env.update(extra or {})
    return env


class Terminal:
    """vorn-console with its standard input and standard error on a pseudo-terminal (what a
    person sees) and its standard output in a file (what the commands wrote)."""

    def __init__(self, arguments, env, stdout_path):
        self.stdout_path = stdout_path
        self.screen = b""
        self._seen = 0
        self.status = None
        command = self.command(arguments)
        out = os.open(stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        pid, fd = pty.fork()
        if pid == 0:
            try:
                self.set_up_terminal()
                os.dup2(out, 1)
                os.execve(command[0], command, env)
            finally:
                os._exit(127)
        os.close(out)
        self.pid = pid
        self.fd = fd

    def command(self, arguments):
        """The program and its arguments."""
        return [CONSOLE] + arguments

    def set_up_terminal(self):
        """Sets the terminal up, in the child before the program starts: 24 rows of 100."""
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))

    def received(self, data):
        """Adds what the program wrote to the terminal to the screen."""
        self.screen += data

    def _read(self, deadline):
        left = deadline - time.monotonic()
        if left <= 0:
            return False
        ready, _, _ = select.select([self.fd], [], [], min(left, 0.1))
        if ready:
            try:
                data = os.read(self.fd, 4096)
            except OSError:  # the program has ended and closed the terminal
                data = b""
            if not data:
                return False
            self.received(data)
        return True

    def expect(self, text, timeout=TIMEOUT):
        """Waits until text appears on the screen after what an earlier expect matched."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.screen.find(text, self._seen)
            if at >= 0:
                self._seen = at + len(text)
                return
            if not self._read(deadline):
                raise AssertionError("%r did not appear on the screen:\n%r"
                                     % (text, self.screen[self._seen:]))

    def send(self, keys):
        os.write(self.fd, keys)

    def type_line(self, keys):
        """Waits for the prompt, then types keys."""
        self.expect(PROMPT)
        self.send(keys)

    def wait(self, timeout=TIMEOUT):
        """Waits for the program to end; returns its exit status."""
        deadline = time.monotonic() + timeout
        while self.status is None:
            ended, raw = os.waitpid(self.pid, os.WNOHANG)
            if ended == self.pid:
                self.status = os.waitstatus_to_exitcode(raw)
                break
            if time.monotonic() > deadline:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
                raise AssertionError("vorn-console did not end:\n%r" % self.screen)
            self._read(time.monotonic() + 0.05)
        while self._read(time.monotonic() + 0.05):
            pass
        os.close(self.fd)
        return self.status

    def stdout(self):
        with open(self.stdout_path, "rb") as f:
            return f.read()

    def close(self):
        if self.status is None:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
            os.close(self.fd)
            self.status = -9
