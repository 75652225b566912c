"""The command lines that the tool is run with on every system, and what each must give there.

One row a case: what is typed after the tool's name, and the outcome: the exit code (ERRORLEVEL
on DOS), the last line of the tool's text (the report, the usage line or why the file could not
be made) and the drive file left, with its size, or none. The tests of each system run every row
that applies to it: test_posix_tool.py (the line typed to a shell), test_win32_tool.py (the
command line that the C runtime splits, on a console and without one) and test_dos_tool.py (the
tail, as typed, in DOSBox and in DOSBox-X; test_freedos_tool.py, on FreeDOS in QEMU).

Where a system gives another outcome by design, the row says so, and why, under that system's
name: "posix", "win32" or "dos"; where one of the DOS engines differs from the others, under its
name, "DOSBox", "DOSBox-X" or "FreeDOS" (a real DOS kernel, in QEMU), and where mkdrive.exe
differs without a console, under WIN32_WITHOUT_A_CONSOLE. A failure's reason is each system's own
words for the error.
On DOS, file names are kept in capitals: there the names of the files left are compared so."""

from dataclasses import dataclass, field

from expectations import USAGE, failure, report

SYSTEMS = ("posix", "win32", "dos")


@dataclass(frozen=True)
class Outcome:
    code: int
    # The last line shown, or {system: line} where it holds the system's own words.
    last: object
    # The drive file left: its name and its size in MiB; None when the run leaves none.
    made: tuple = None


@dataclass(frozen=True)
class Differs:
    """What a system gives by design in place of a row's outcome, and why."""
    outcome: Outcome
    why: str
    # The line typed there, where it is not the row's.
    line: str = None


@dataclass(frozen=True)
class Case:
    name: str
    line: str
    outcome: Outcome
    # A folder of this name is there before the run.
    folder: str = None
    # A link of this name that leads to itself is there before the run, and stays.
    link: str = None
    differs: dict = field(default_factory=dict)
    # Systems that the row does not apply to, with why.
    not_on: dict = field(default_factory=dict)

    def on(self, system, engine=None):
        """The line typed on the system and the outcome there, the last line in its words; in
        the engine given (a DOS engine, or mkdrive.exe without a console), where that differs
        from the system itself."""
        differs = self.differs.get(engine) or self.differs.get(system)
        line = differs.line if differs and differs.line is not None else self.line
        outcome = differs.outcome if differs else self.outcome
        last = outcome.last[system] if isinstance(outcome.last, dict) else outcome.last
        return line, Outcome(outcome.code, last, outcome.made)


def made(file_name, size_text, mebibytes):
    return Outcome(0, report(file_name, size_text), (file_name, mebibytes))


def usage():
    return Outcome(2, USAGE)


def not_made(file_name, **reasons):
    """A failure, with each system's words for its reason."""
    return Outcome(1, {system: failure(file_name, reason) for system, reason in reasons.items()})


# DOS cuts each part of a path to eight characters and its extension to three, and so would
# open another file than the one typed: the tool refuses such a name.
CUT_BY_DOS = "DOS would cut the name to eight characters, and so make another file"
TOO_LONG_FOR_DOS = "Name too long for DOS"
# DOS and Windows keep their devices' names in every folder, whatever follows the dot; on Linux
# a name leads where it leads.
A_DEVICE = "the name is a device's on DOS and Windows, where it is no file"


# mkdrive.exe run without a console, where a row differs by that.
WIN32_WITHOUT_A_CONSOLE = "win32 without a console"


def a_device(file_name):
    return {system: Differs(not_made(file_name, **{system: "Is a device"}), A_DEVICE)
            for system in ("win32", "dos")}


# DOS hands the program its command tail as typed: blanks count there.
TAIL_AS_TYPED = "DOS hands over the tail as typed, where exactly one blank may separate the parts"

CASES = [
    Case("a_name_and_a_size", "work 1", made("work.adf", "1", 1)),
    Case("two_blanks", "work  1", made("work.adf", "1", 1),
         differs={"dos": Differs(usage(), TAIL_AS_TYPED)}),
    Case("blanks_before_the_name", "  work 1", made("work.adf", "1", 1),
         differs={"dos": Differs(usage(), TAIL_AS_TYPED)}),
    # DOSBox and DOSBox-X take the blank at the end of the line off, as the shells of Linux
    # and the C runtime of Windows do.
    Case("a_blank_after_the_size", "work 1 ", made("work.adf", "1", 1)),
    Case("no_blank", "work", usage()),
    Case("nothing_typed", "", usage()),
    Case("three_words", "a b c", usage()),
    # On DOS the quotes are characters of the tail, and the blank between them a second one.
    Case("a_quoted_name_with_a_blank", '"my disk" 1', usage()),
    # An empty word is typed as two quotes: two blanks join it to the others.
    Case("an_empty_word_before_the_size", 'work "" 1', usage()),
    Case("an_empty_word_after_the_size", 'work 1 ""', usage()),
    Case("a_size_of_0", "disk 0", usage()),
    Case("a_size_of_minus_1", "disk -1", usage()),
    Case("a_size_of_32768", "disk 32768", usage()),
    Case("a_size_of_abc", "disk abc", usage()),
    # The size text is shown as typed.
    Case("a_size_of_007", "disk 007", made("disk.adf", "007", 7)),
    Case("a_name_of_eight_characters", "eightchr 1", made("eightchr.adf", "1", 1)),
    Case("a_name_of_nine_characters", "longname9 1", made("longname9.adf", "1", 1),
         differs={"dos": Differs(not_made("longname9.adf", dos=TOO_LONG_FOR_DOS), CUT_BY_DOS)}),
    Case("a_folder_of_nine_characters", "longdirec/x 1",
         not_made("longdirec/x.adf", posix="No such file or directory", win32="Path not found"),
         differs={"dos": Differs(not_made("longdirec\\x.adf", dos=TOO_LONG_FOR_DOS), CUT_BY_DOS,
                                 line="longdirec\\x 1")}),
    Case("an_extension_of_four_characters", "d.exte 1", made("d.exte.adf", "1", 1),
         differs={"dos": Differs(not_made("d.exte.adf", dos=TOO_LONG_FOR_DOS), CUT_BY_DOS)}),
    Case("the_null_device", "nul 1", made("nul.adf", "1", 1), differs=a_device("nul.adf")),
    Case("the_console", "con 1", made("con.adf", "1", 1),
         differs={**a_device("con.adf"), WIN32_WITHOUT_A_CONSOLE: Differs(
             not_made("con.adf", win32="Invalid handle"),
             "Windows opens no console for a program that has none")}),
    Case("a_name_with_its_own_extension", "disk.hdf 1", made("disk.hdf.adf", "1", 1),
         differs={"dos": Differs(not_made("disk.hdf.adf", dos="File not found"),
                                 "a DOS file name has one dot at most")}),
    Case("an_empty_name", '"" 1', usage(),
         not_on={"dos": "DOS hands over quotes as typed: no empty name can be typed there"}),
    # 30 + 50 characters: the report line is cut after the file's name.
    Case("a_report_of_80_characters", "n" * 46 + " 1", made("n" * 46 + ".adf", "1", 1),
         differs={"dos": Differs(not_made("n" * 46 + ".adf", dos=TOO_LONG_FOR_DOS),
                                 CUT_BY_DOS)}),
    # The longest name whose ".adf" fits in 80 characters.
    Case("a_name_of_76_characters", "a" * 76 + " 1", made("a" * 76 + ".adf", "1", 1),
         differs={"dos": Differs(not_made("a" * 76 + ".adf", dos=TOO_LONG_FOR_DOS),
                                 CUT_BY_DOS)}),
    # Never a file other than the one typed: 77 letters would lose the "f" of ".adf", and a
    # command line past 80 characters would lose the end of the size.
    Case("a_name_that_would_lose_its_extension", "a" * 77 + " 1", usage()),
    Case("a_size_cut_at_80_characters", "a" * 76 + " 100", usage()),
    Case("an_80_character_cut", "a" * 77 + " 12", usage()),
    Case("a_name_of_78_characters", "a" * 78 + " 1", usage()),
    Case("a_name_of_200_characters", "a" * 200 + " 1", usage(),
         not_on={"dos": "a DOS command line holds at most 126 characters"}),
    Case("a_missing_folder", "nodir/x 1",
         not_made("nodir/x.adf", posix="No such file or directory", win32="Path not found"),
         differs={"dos": Differs(not_made("nodir\\x.adf", dos="Path not found"),
                                 "DOSBox and DOSBox-X take only a backslash between folders",
                                 line="nodir\\x 1")}),
    # DOSBox and DOSBox-X refuse to create a file over a folder with code 2, "File not found".
    Case("a_name_that_is_a_folder", "d 1",
         not_made("d.adf", posix="Is a directory", win32="Access denied", dos="File not found"),
         folder="d.adf",
         differs={"FreeDOS": Differs(not_made("d.adf", dos="Access denied"),
                                     "FreeDOS refuses it with code 5, \"Access denied\"")}),
    # Windows' code for it is above 255: its words are the whole code's.
    Case("a_name_that_links_to_itself", "loop 1",
         not_made("loop.adf", posix="Too many levels of symbolic links",
                  win32="The filename cannot be resolved"),
         link="loop.adf", not_on={"dos": "DOS knows no links"}),
]


@dataclass(frozen=True)
class Help:
    """What the help gives on a system: the word that shows it there first, its line end, its
    last line and the exit codes that it lists, each at the start of a line; and whether
    standard error stays empty (wine writes its own errors there)."""
    word: str
    line_end: str
    last: str
    codes: tuple
    quiet_errors: bool


HELP = {
    "posix": Help("--help", "\n", "More in the manual page: man mkdrive",
                  ("  0 ", "  1 ", "  2 ", "  128+N "), True),
    "win32": Help("/?", "\r\n", "More in README.TXT beside mkdrive.exe.",
                  ("  0 ", "  1 ", "  2 ", "  130 "), False),
}


def cases_on(system):
    """The rows that apply to the system."""
    return [case for case in CASES if system not in case.not_on]


def lines_shown(text):
    """The rows that a line of the tool's text takes on an 80-column screen, its line end
    included: one that fills the row wraps, and its line end then moves on a row more."""
    return 2 if len(text) >= 80 else 1


def add_case_tests(cls, system, check, where=None):
    """Gives the class a test_case_NAME for every row that applies to the system, each calling
    check(test, case name, line, outcome, folder, link); where names the way the system runs
    there, for the rows that differ by it."""
    for case in cases_on(system):
        line, outcome = case.on(system, where)
        setattr(cls, "test_case_" + case.name,
                lambda self, c=case, typed=line, o=outcome: check(self, c.name, typed, o, c.folder,
                                                                 c.link))
    return cls
