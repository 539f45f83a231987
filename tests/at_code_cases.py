"""The BBS's @-code rules as cases for wugview: the display file, what the
screen then holds (rows of segments, as terminal_test.py reads them), the
options to run wugview with and the files to put beside the display file.
terminal_test.py runs them through tmux, browser_test.py through Chromium.
"""


def seg(text, fg=7, bg=0, blink=False):
    return (text, (fg, bg, blink))


def gap(count):
    """Cells the text moved over without writing."""
    return (" " * count, "gap")


# The date as a sample, so that no case depends on the clock.
DATE = ["--sample", "DATE=12/25/26"]

HEAD = {"menu/head.msg": b"\x01cHEAD"}

AT_CASES = [
    # How a code is found.
    ("a value shows its stand-in", b"@BBS@|@SYSOP@|@USER@", [[seg("Example BBS|The Sysop|Guest")]], [], {}),
    ("the sysop's own value, for the code and its alias", b"@BBS@|@BOARDNAME@",
     [[seg("My Board \u00e9|My Board \u00e9")]], ["--sample", "BBS=My Board \u00e9"], {}),
    ("not codes: lower case, a digit first, a space, @@, e-mail addresses",
     b"@bbs@ @300@ @B S@ @@ a@b.org or c@d.org", [[seg("@bbs@ @300@ @B S@ @@ a@b.org or c@d.org")]], [], {}),
    ("a mixed-case name is one of the BBS's text strings: a stand-in", b"@Yes@|", [[seg("Yes|")]], [], {}),
    ("an unknown name is shown and its closing @ opens a code", b"@NOSUCH@BBS@",
     [[seg("@NOSUCHExample BBS")]], [], {}),
    ("a code never spans lines", b"@BBS\r\n@", [[seg("@BBS")], [seg("@")]], [], {}),
    ("a name of 126 bytes is the longest", b"@" + b"Q" * 127 + b"@",
     [[seg("@" + "Q" * 79)], [seg("Q" * 48 + "@")]], [], {}),
    ("the byte after Ctrl-A is its code", b"\x01@BBS@", [[seg("BBS@")]], [], {}),
    ("no codes inside a Ctrl-A file name", b"\x01\"@BBS@\r\nA",
     [[], [seg("File not found.")], [seg("@BBS@")], [], [seg("A")]], [], {}),
    ("@NOCODE@ turns codes off for the rest of the file", b"@BBS@@NOCODE@@BBS@",
     [[seg("Example BBS@BBS@")]], [], {}),
    # Modifiers.
    ("-L20 pads to exactly 20", b"[@USER-L20@]", [[seg("[" + "Guest".ljust(20) + "]")]], [], {}),
    ("-R and -C", b"[@USER-R7@][@USER-C9@]", [[seg("[  Guest][  Guest  ]")]], [], {}),
    ("-L without digits: the code's own length", b"[@USER-L######@]", [[seg("[" + "Guest".ljust(len("@USER-L######@")) + "]")]], [], {}),
    ("a longer value is cut to the width", b"[@BBS-L4@]", [[seg("[Exam]")]], [], {}),
    ("-Z, -T and -U", b"@NODE-Z3@ @TUSER-T@ @USER-U@", [[seg("001 1,234,567 GUEST")]],
     ["--sample", "TUSER=1234567"], {}),
    ("| letters combine and take a : argument", b"[@MAILW:0|TL6@]", [[seg("[0     ]")]], [], {}),
    ("with -, no modifier when the name holds a :", b"[@MAILW:0-L6@]", [[seg("[0]")]], [], {}),
    ("-W is double wide", b"@USER-W@|", [[seg("G u e s t |")]], [], {}),
    ("a value stops before the last column", b"x" * 72 + b"@BBS-L30@\r\nB",
     [[seg("x" * 72 + "Example")], [seg("B")]], [], {}),
    ("-> lets it wrap", b"x" * 75 + b"@BBS->@", [[seg("x" * 75 + "Examp")], [seg("le BBS")]], [], {}),
    ("the date takes its 8 columns", b"@DATE@|", [[seg("1/2/26  |")]], ["--sample", "DATE=1/2/26"], {}),
    ("Ctrl-A codes in a value take effect; codes in it are not expanded", b"@BBS@ @USER@",
     [[seg("Red", 1), seg(" @BBS@", 1)]], ["--sample", "BBS=\x01rRed", "--sample", "USER=@BBS@"], {}),
    # What the codes do.
    ("@EOF@ stops", b"A@EOF@B\r\nC", [[seg("A")]], [], {}),
    ("@CLEAR@ clears and skips the line ends after it", b"gone@CLEAR@\r\n\r\n\r\nA", [[seg("A")]], [], {}),
    ("@CLS@ clears and keeps the line end", b"gone@CLS@\r\nA", [[], [seg("A")]], [], {}),
    ("@CENTER@ centres the rest of the line, unknown codes dropped", b"@CENTER@Hello@NOSUCH@  \r\nB",
     [[gap(37), seg("Hello")], [seg("B")]], [], {}),
    ("@CENTER@ expands its values", b"@CENTER@@BBS@\r\n", [[gap(34), seg("Example BBS")]], [], {}),
    ("@GOTOXY@ and @HOME@", b"@GOTOXY:5,3@A@HOME@B", [[seg("B")], [], [gap(4), seg("A")]], [], {}),
    ("@UP@ @DOWN@ @LEFT@ @RIGHT@", b"AB\r\nCD@UP:1@X@DOWN:1@@LEFT:1@Y@RIGHT:2@Z",
     [[seg("ABX")], [seg("CDY"), gap(2), seg("Z")]], [], {}),
    ("@PUSHXY@ and @POPXY@", b"A@PUSHXY@BC\r\nD@POPXY@X", [[seg("AXC")], [seg("D")]], [], {}),
    ("@CLRLINE@, @CLR2EOL@ and @CLR2EOS@", b"gone@CLRLINE@ABCDEF@LEFT:3@@CLR2EOL@\r\nG\r\nH@HOME@@DOWN:1@@CLR2EOS@",
     [[seg("ABC")]], [], {}),
    ("@POS@ and @FILL@", b"A@POS:10@B@FILL:-=@", [[seg("A        B" + "-=" * 34 + "-")]], [], {}),
    ("@CRLF@", b"A@CRLF@B", [[seg("A")], [seg("B")]], [], {}),
    ("@WRAP@ breaks at the last column but one", b"@WRAP@" + b"x" * 85, [[seg("x" * 79)], [seg("x" * 6)]], [], {}),
    ("@TRUNCATE@ drops from the last column but one", b"@TRUNCATE@" + b"x" * 85 + b"\r\nB",
     [[seg("x" * 79)], [seg("B")]], [], {}),
    ("@TRUNCOFF@ and @WRAPOFF@ end them", b"@TRUNCATE@ab@TRUNCOFF@" + b"x" * 85 + b"\r\n@WRAP@@WRAPOFF@" + b"z" * 81,
     [[seg("ab" + "x" * 78)], [seg("x" * 7)], [seg("z" * 80)], [seg("z")]], [], {}),
    ("a line cut at its last column but one loses its codes too", b"@TRUNCATE@" + b"x" * 85 + b"@TRUNCOFF@yy\r\n" +
     b"z" * 85, [[seg("x" * 79)], [seg("z" * 79)]], [], {}),
    ("@!codes@ are Ctrl-A codes", b"@!HR@A@!N@B", [[seg("A", 9), seg("B")]], [], {}),
    ("@AT@, @U+hhhh@ and the symbols", b"@AT@ @U+00E9@ @COPY@ @CHECKMARK@", [[seg("@ \u00e9 (C) \u221a")]], [], {}),
    ("hot spots show their text", b"[@~Quit~Q@][@`Yes`Y@][@~*@]", [[seg("[Quit][Yes][*]")]], [], {}),
    ("@INCLUDE@ shows the file in place, its colours kept after it, else says it is not found",
     b"@INCLUDE:%zmenu/head.msg@|@INCLUDE:nope.msg@",
     [[seg("HEAD|", 6)], [seg("File not found.", 6)], [seg("nope.msg", 6)]], [], HEAD),
    ("@INCLUDE@ from --text-dir", b"@INCLUDE:%zmenu/head.msg@@MENU:head@", [[seg("HEADHEAD", 6)]],
     ["--text-dir", "text"], {"text/menu/head.msg": b"\x01cHEAD"}),
    ("@CONDMENU@ shows nothing for a menu that is not there", b"A@CONDMENU:nope@B", [[seg("AB")]], [], {}),
    ("@TYPE@ starts a new line but on the top row, and ends its last line", b"@TYPE:t.msg@A@TYPE:t.msg@\r\nB@TYPE:t.msg@",
     [[seg("T")], [seg("A")], [seg("T")], [], [seg("B")], [seg("T")]], [], {"t.msg": b"T"}),
    ("@SYSONLY@ and @IFSEC@ text is shown", b"@SYSONLY@S@SYSONLY@ @IFSEC:LEVEL 90@I@ELSE@E@ENDIF@.",
     [[seg("S IE.")]], [], {}),
    ("pauses, delays, hot-spot state and codes that run something show nothing; after a hang-up, nothing",
     b"A@PAUSE@B@MORE@C@HOT@D@DELAY:5@E@BELL@F@POFF@G@EXEC:x@H@JS:y@I@HANGUP@J", [[seg("ABCDEFGHI")]], [], {}),
]

# The case whose --html marks are checked: its text and the classes of
# the spans each piece is in.
MARKED = "@SYSONLY@ and @IFSEC@ text is shown"
MARKS = [("S", "sysonly"), ("I", "ifsec"), ("E", "else")]
