"""vorn-console at a terminal: completion, history, Ctrl-C, escaped echo and the exit status."""
import os
import signal
import time
import tempfile
import unittest

from console_driver import (CONSOLE_MODULE, CTRL_C, CTRL_D, CTRL_V, ENTER, ESC, EXAMPLE_MODULE,
                            PROMPT, SLOW_MODULE, TAB, UP, Terminal, mask_ticks, modules_arguments,
                            plain_run, test_environment)

MODULES = [EXAMPLE_MODULE, CONSOLE_MODULE]


class TerminalCase(unittest.TestCase):
    """Each test gets a fresh home folder; start() runs the console in a terminal."""

    def setUp(self):
        self._folder = tempfile.TemporaryDirectory()
        self.home = self._folder.name
        self._terminals = []

    def tearDown(self):
        for terminal in self._terminals:
            terminal.close()
        self._folder.cleanup()

    def start(self, options=(), env_extra=None):
        stdout = os.path.join(self.home, "stdout-%d.txt" % len(self._terminals))
        terminal = Terminal(modules_arguments(MODULES) + list(options),
                            test_environment(self.home, env_extra), stdout)
        self._terminals.append(terminal)
        return terminal

    def assertSameOutput(self, terminal, lines):
        """The console's standard output is what a plain run of the lines writes."""
        expected, _ = plain_run(MODULES, lines)
        self.assertEqual(mask_ticks(terminal.stdout()).decode("utf-8"),
                         mask_ticks(expected).decode("utf-8"))


class Completion(TerminalCase):
    def test_tab_completes_commands_and_paths_and_enter_runs_the_completed_line(self):
        typed = [
            (b"test.run Par" + TAB, "test.run Parser."),
            (b"test.l" + TAB + b"Mixed", "test.list Mixed"),
            (b"test.run parser.li" + TAB, "test.run Parser.Limits."),
            (b"test.list ro" + TAB + b"cle" + TAB, "test.list root.Clefs."),
            (b"test.list Clefs.G" + TAB, "test.list Clefs.G\U0001D11E"),
        ]
        terminal = self.start()
        for keys, _ in typed:
            terminal.type_line(keys + ENTER)
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        self.assertSameOutput(terminal, [line for _, line in typed])

    def test_tab_lists_the_matches_when_they_go_different_ways(self):
        terminal = self.start()
        terminal.type_line(b"test.run Parser." + TAB)
        terminal.expect(b"\r\nParser.Digits.   Parser.Limits.   Parser.Rejects.\r\n")
        terminal.expect(PROMPT + b"test.run Parser.")
        terminal.send(CTRL_C)
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        self.assertEqual(terminal.stdout(), b"")


class History(TerminalCase):
    def test_up_arrow_recalls_the_last_line(self):
        terminal = self.start()
        terminal.type_line(b"test.list Mixed" + ENTER)
        terminal.type_line(UP)
        terminal.expect(b"test.list Mixed")
        terminal.send(ENTER)
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        self.assertSameOutput(terminal, ["test.list Mixed", "test.list Mixed"])

    def test_history_survives_a_restart_in_the_file_the_settings_name(self):
        home = lambda *parts: os.path.join(self.home, *parts)
        places = [
            # (options, environment, where the history is kept)
            ([], {}, home(".local", "state", "vorn-console", "history")),
            ([], {"XDG_STATE_HOME": home("state")}, home("state", "vorn-console", "history")),
            # A relative state folder is ignored.
            ([], {"XDG_STATE_HOME": "state"}, home(".local", "state", "vorn-console", "history")),
            (["--history", home("lines")], {}, home("lines")),
            (["--history=" + home("sub", "lines")], {}, home("sub", "lines")),
        ]
        for options, env, kept in places:
            with self.subTest(options=options, env=env):
                first = self.start(options, env)
                first.type_line(b"test.list Clefs" + ENTER)
                first.type_line(CTRL_D)
                self.assertEqual(first.wait(), 0)
                self.assertTrue(os.path.isfile(kept), kept)
                self.assertEqual(os.stat(kept).st_mode & 0o077, 0, "only the owner reads it")

                second = self.start(options, env)
                second.type_line(UP + ENTER)
                second.type_line(CTRL_D)
                self.assertEqual(second.wait(), 0)
                self.assertSameOutput(second, ["test.list Clefs"])
                os.remove(kept)

    def test_no_history_keeps_no_file_and_recalls_nothing_of_an_earlier_session(self):
        first = self.start(["--no-history"])
        first.type_line(b"test.list Clefs" + ENTER)
        # Within the session the lines are still there.
        first.type_line(UP + ENTER)
        first.type_line(CTRL_D)
        self.assertEqual(first.wait(), 0)
        self.assertSameOutput(first, ["test.list Clefs", "test.list Clefs"])
        self.assertFalse(os.path.exists(os.path.join(self.home, ".local")))

        second = self.start(["--no-history"])
        second.type_line(UP + ENTER)
        second.type_line(CTRL_D)
        self.assertEqual(second.wait(), 0)
        self.assertEqual(second.stdout(), b"")


class Interrupt(TerminalCase):
    def test_ctrl_c_abandons_the_line_being_typed_and_the_session_goes_on(self):
        terminal = self.start()
        terminal.type_line(b"test.list Mix")
        terminal.send(CTRL_C)
        terminal.type_line(b"test.list Clefs" + ENTER)
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        self.assertSameOutput(terminal, ["test.list Clefs"])


    def test_ctrl_c_during_a_run_stops_it_after_the_running_test_and_the_prompt_comes_back(self):
        terminal = self.start(["--module", SLOW_MODULE])
        terminal.type_line(b"test.run Slow" + ENTER)
        terminal.expect(b"slow: first started")
        terminal.send(CTRL_C)
        terminal.expect(b"vorn-console: interrupted: the line stopped after the test that was "
                        b"running\r\n")
        terminal.type_line(b"test.list Clefs" + ENTER)
        terminal.type_line(CTRL_D)
        # The status is that of the last command carried out; the interrupted run passed.
        self.assertEqual(terminal.wait(), 0)
        output = mask_ticks(terminal.stdout()).decode("utf-8")
        listing, _ = plain_run(MODULES, ["test.list Clefs"])
        self.assertEqual(output,
                         "Running tests (Slow):\n"
                         "---------------------\n"
                         "Running: Slow.First\n"
                         "Test: root.Slow.First\n"
                         "Elapsed Time: N clock ticks.\n\n\n"
                         "Test Summary:\n"
                         "    1 test(s) were run.\n"
                         "    0 test(s) failed.\n" + listing.decode("utf-8"))

    def test_a_second_ctrl_c_during_a_run_ends_the_console(self):
        terminal = self.start(["--module", SLOW_MODULE])
        terminal.type_line(b"test.run Slow.First" + ENTER)
        terminal.expect(b"slow: first started")
        terminal.send(CTRL_C)
        # Two Ctrl-C that come before the console has taken the first are one signal.
        terminal.expect(b"^C")
        time.sleep(0.5)
        terminal.send(CTRL_C)
        self.assertEqual(terminal.wait(), -signal.SIGINT)


class EscapedEcho(TerminalCase):
    def test_an_error_shows_the_escape_bytes_of_the_line_escaped(self):
        terminal = self.start()
        terminal.type_line(CTRL_V + ESC + b"[2J" + CTRL_V + ESC + b"]0;x" + CTRL_V + b"\x07" + ENTER)
        terminal.expect(b"\r\nvorn-console: unknown command '\\x1b[2J\\x1b]0;x\\x07' (try 'help')\r\n")
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        message = terminal.screen[terminal.screen.index(b"vorn-console: "):]
        message = message[:message.index(b"\r\n")]
        self.assertNotIn(ESC, message)
        self.assertNotIn(b"\x07", message)


    def test_a_line_typed_with_bytes_that_are_not_utf8_is_reported_not_cut(self):
        terminal = self.start()
        # C3 begins a character that "(" does not go on with; FF begins none.
        terminal.type_line(b"test.run caf\xc3(" + ENTER)
        terminal.expect(b"vorn-console: the line is not valid UTF-8: test.run caf\\xc3(\r\n")
        terminal.type_line(b"test.list Mix\xffed" + ENTER)
        terminal.expect(b"vorn-console: the line is not valid UTF-8: test.list Mix\\xffed\r\n")
        terminal.type_line(b"test.list Clefs" + ENTER)
        terminal.type_line(CTRL_D)
        self.assertEqual(terminal.wait(), 0)
        self.assertSameOutput(terminal, ["test.list Clefs"])


class Status(TerminalCase):
    def test_the_status_is_that_of_the_last_command_carried_out(self):
        sessions = [
            # (lines typed, the last key, exit status)
            ([b"test.nope"], CTRL_D, 0),
            ([b"test.list Mixed\xff"], b"exit" + ENTER, 0),
            ([b"test.run Mixed"], CTRL_D, 1),
            ([b"test.run Mixed", b"test.nope"], b"quit" + ENTER, 1),
            ([b"test.run Mixed", b"test.run Mixed.Passes"], b"exit" + ENTER, 0),
            ([b"test.run Mixed", b"test.list Mixed"], CTRL_D, 0),
            ([b"test.run Mixed.Passes", b"test.nope", b"help"], CTRL_D, 0),
        ]
        for lines, last, status in sessions:
            with self.subTest(lines=lines):
                terminal = self.start(["--no-history"])
                for line in lines:
                    terminal.type_line(line + ENTER)
                terminal.type_line(last)
                self.assertEqual(terminal.wait(), status)


if __name__ == "__main__":
    unittest.main()
