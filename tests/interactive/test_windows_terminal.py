"""The Windows vorn-console at a terminal under Wine: Ctrl-C during a run.

Wine gives a program started on a terminal a console there, and draws what the program writes
with escape sequences of its own. The terminal keeps its signal keys, so that Ctrl-C reaches the
program as a person's would; the lines go in as typed, ended by a carriage return. The words that
start a Windows program come from VORN_EMULATOR ("|" between them), the console and the module
from VORN_CONSOLE and VORN_SLOW_MODULE, set by CTest.
"""
import os
import re
import sys
import tempfile
import termios
import tty
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from console_driver import CTRL_C, ENTER, SLOW_MODULE, Terminal, mask_ticks  # noqa: E402

EMULATOR = [word for word in os.environ.get("VORN_EMULATOR", "").split("|") if word]
CONSOLE = os.environ.get("VORN_CONSOLE", "")


def drawn_text(screen):
    """The text Wine drew on the screen: spaces it drew as moves to the right are spaces again,
    and the other escape sequences are dropped."""
    spaced = re.sub(rb"\x1b\[K\x1b\[([0-9]*)C", lambda m: b" " * int(m.group(1) or b"1"), screen)
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", spaced)


class WineTerminal(Terminal):
    """The Windows console under Wine on a pseudo-terminal, its standard output in a file. The
    screen is the text drawn from all the bytes read so far, which an escape sequence cut between
    two reads cannot split."""

    raw = b""

    def command(self, arguments):
        return EMULATOR + [CONSOLE] + arguments

    def set_up_terminal(self):
        Terminal.set_up_terminal(self)
        # Raw, so that a line's carriage return reaches the console as the Enter key, but for the
        # signal keys.
        tty.setraw(0)
        attributes = termios.tcgetattr(0)
        attributes[3] |= termios.ISIG
        termios.tcsetattr(0, termios.TCSANOW, attributes)

    def received(self, data):
        self.raw += data
        self.screen = drawn_text(self.raw)


class Interrupt(unittest.TestCase):
    def test_ctrl_c_during_a_run_stops_it_after_the_running_test_and_the_prompt_comes_back(self):
        with tempfile.TemporaryDirectory() as home:
            env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm", "HOME": home}
            terminal = WineTerminal(["--module", SLOW_MODULE], env, os.path.join(home, "out"))
            try:
                terminal.type_line(b"test.run Slow" + ENTER)
                terminal.expect(b"slow: first started")
                terminal.send(CTRL_C)
                terminal.expect(b"vorn-console: interrupted: the line stopped after the test "
                                b"that was running\r\n")
                terminal.type_line(b"test.list Slow" + ENTER)
                terminal.type_line(b"exit" + ENTER)
                # The status is that of the last command carried out; the interrupted run passed.
                self.assertEqual(terminal.wait(), 0)
            finally:
                terminal.close()
            self.assertEqual(mask_ticks(terminal.stdout()).decode("utf-8"),
                             "Running tests (Slow):\n"
                             "---------------------\n"
                             "Running: Slow.First\n"
                             "Test: root.Slow.First\n"
                             "Elapsed Time: N clock ticks.\n\n\n"
                             "Test Summary:\n"
                             "    1 test(s) were run.\n"
                             "    0 test(s) failed.\n"
                             "Installed tests (Slow):\n"
                             "-----------------------\n"
                             "Slow.First\n"
                             "Slow.Second\n\n")


if __name__ == "__main__":
    unittest.main()
