"""The cases bbs_test.py shows on the real BBS and through wugview.

Each case is a Case: the group it belongs to (the report is grouped so), a
name, the display file's bytes, the files to put in the BBS's text folder
(%z, wugview's --text-dir) for it, and the @-code names whose values depend on
the moment: the file shows each of those first on a line of its own as
NAME=@NAME@, and what the BBS printed there is given to wugview as that
name's sample, so that only the layout and rendering are compared.

The files of every case share one text folder (one --text-dir for a whole
call of show), so their names are unique across the table.
"""

from collections import namedtuple

import bbs_at_code_values

Case = namedtuple("Case", "group name data files moments")


def probe(name):
    return b"%s=@%s@\r\n" % (name.encode(), name.encode())


def case(group, name, data, files=None, moments=()):
    """A case; each name in moments is shown first on a line of its own."""
    return Case(group, name, b"".join(probe(n) for n in moments) + data, dict(files or {}), tuple(moments))


# The test user's and the test system's own values, as the BBS's README
# lists them: wugview is given them as samples, so that a name's value is no
# difference of its own.
USER_SAMPLES = {
    "BBS": "My BBS", "BOARDNAME": "My BBS", "SYSOP": "Sysop", "LOCATION": "My City, State",
    "QWKID": "MYBBS", "ID": "MYBBS",
    "ALIAS": "Tester", "USER": "Tester", "NAME": "Tester", "FIRST": "Tester", "LAST": "Tester",
    "HANDLE": "Tester", "REALNAME": "Test Caller", "COMPANY": "Test Caller",
    "NODE": "1", "NN": "1", "TNODES": "1", "UN": "1", "USERNUM": "1", "SEC": "90", "SECURITY": "90",
    "VER": "3.22", "REV": "a", "SINCE": "Jan01'26", "LASTDATEON": "Jan01'26", "PWDATE": "Jan01'26",
    "LASTON": "Thu Jan 01 2026 12:00 am", "FIRSTON": "Thu Jan 01 2026 12:00 am",
    "EXDATE": "never", "EXPDATE": "never", "LASTCALL": "never", "LASTNEW": "never",
    "CREDITS": "10485760", "CONN": "Telnet", "TERM": "ANSI", "COLS": "80", "ROWS": "24",
    "CHARSET": "CP437", "FROM": "", "ZIP": "", "PHONE": "", "NOTE": "", "HOSTNAME": "",
    "HOST": "<no name>", "IP": "127.0.0.1", "CID": "127.0.0.1", "EMAILADDR": "Test.Caller@",
    "UPAUSE": "Off", "EXPERT": "Off",
}

# Names whose value depends on the moment of the call (the clock, the time
# left, the uptime, the free disk space, the number of calls in the run).
MOMENT_NAMES = (
    "DATE TIME DATETIME SYSDATE SYSTIME DATE_UTC TIME_UTC DATETIME_UTC DATETIMEZONE TIMELEFT MINLEFT LEFT "
    "TLEFT UPTIME TUSED TIMEON TIMEUSED TIMER CLOCK FREESPACE FREESPACEK FREESPACEM FREESPACEG FREESPACET "
    "LTODAY SERVED PWAGE EXPDAYS").split()

# Every name the BBS's @-code table knows, by how it is matched.
VALUE_NAMES = """
ADDR1 ADDR2 AGE ALERTS ALIAS AN ANFSCAN ANODE ANODES ANSI ASCII ASKNSCAN ASKSSCAN AT AUTODEL AUTOHANG AUTOLOGON
AUTOTERM BAUD BBS BDATE BDATEFMT BEEP BELL BIRTH BIRTHFMT BOARDNAME BPS BUILD_DATE BUILD_TIME BYTELIMIT BYTESLEFT
CALLID CALLS CARRIER CHARSET CHECKMARK CID CITY CLOCK COLOR COLS COMPANY COMPILER CONF CONFNAME CONFNUM CONN CONNECT
COPY COPYRIGHT CPS CPU CRLF CURMSGNUM DATA DATAPHONE DATE DATEFMT DATETIME DATETIMEZONE DATETIME_UTC DATE_UTC
DAYBYTES DCP DEGREE_C DEGREE_F DIR DIRL DIRV DIRVPATH DL DLBYTES DLFILES DLKLIMIT DN DOWNK DOWNS DR DTODAY EDITOR
ELLIPSIS EMAILADDR EMAILS ETODAY EVENT EXDATE EXPDATE EXPDAYS EXPERT FBACKS FFILES FIDOADDR FIDOAREA FIDOORIGIN
FILEBYTES FILEDESC FILEFLAG FILEGB FILEKB FILEMB FILES FILESIZE FILETYPES FILE_AREA FILE_AREA_DESC FILE_AUTHOR
FILE_COST FILE_CRC32 FILE_DATE FILE_DATE_DLED FILE_DATE_ULED FILE_DESC FILE_DIR FILE_DIR_CODE FILE_DIR_DESC
FILE_DIR_NUM FILE_FTP_PATH FILE_GROUP FILE_LIB FILE_LIB_DESC FILE_LIB_NUM FILE_MD5 FILE_NAME FILE_SHA1 FILE_SIZE
FILE_TAGS FILE_TIME FILE_TIMES_DLED FILE_TIME_DLED FILE_TIME_ULED FILE_UPLOADER FILE_WEB_PATH FIRST FIRSTDATEON
FIRSTON FIRSTREAL FIRSTTIMEON FREESPACE FREESPACEG FREESPACEK FREESPACEM FREESPACET FROM FULL_VER FWD GENDER GENDERS
GIT_BRANCH GIT_DATE GIT_HASH GL GN GR GRP GRPL HANDLE HOMEPHONE HOST HOSTNAME HOTKEYS ICE ID INETADDR IP JS_VER
KBLEFT KBLIMIT KTODAY LAST LASTCALL LASTCALLERNODE LASTCALLERSYSTEM LASTDATEON LASTIP LASTNEW LASTON LASTREAL
LASTTIMEON LEFT LIB LIBL LL LN LOCAL-IP LOCATION LR LTODAY MAILP MAILR MAILU MAILW MAXCALLS MAXDK MAXDL MAXFILES
MAXLINES MAXMAILS MAXMSGS MAXPOSTS MEMO MEMO1 MEMO2 MINLEFT MINSPACE MOUSE MSGCLS MSGLEFT MSGREAD MSGREPLY MSGREREAD
MSGS MSGSLEFT MSG_AGE MSG_ATTR MSG_AUXATTR MSG_CC MSG_DATE MSG_DATE_UTC MSG_DOWNVOTED MSG_DOWNVOTES MSG_FROM
MSG_FROM_EXT MSG_FROM_FIRST MSG_FROM_NAME MSG_FROM_NET MSG_FROM_NETTYPE MSG_ID MSG_IMP_DATE MSG_IMP_TIMEZONE MSG_LIB
MSG_NETATTR MSG_NUM MSG_REPLY_ID MSG_SCORE MSG_SUBJECT MSG_SUMMARY MSG_TAGS MSG_THREAD_BACK MSG_THREAD_FIRST
MSG_THREAD_ID MSG_THREAD_NEXT MSG_TIMEZONE MSG_TO MSG_TOTAL_VOTES MSG_TO_EXT MSG_TO_FIRST MSG_TO_NAME MSG_TO_NET
MSG_TO_NETTYPE MSG_UPVOTED MSG_UPVOTES MSG_VOTED NAME NETMAIL NEWFILES NEWFILETIME NEWMSGS NEWSGROUP NN NOACCESS
NOCHAR NODE NODE_USER NOTE NUMCALLS NUMDIR NUMTIMESON ON ONODE ONODES OPTEXT OS_CPU OS_VER PAGER PAUSESPIN PCR
PETSCII PHONE PLATFORM PREVON PRODESC PROLTR PROT PROTNAME PROTOCOL PSTAT PTODAY PWAGE PWDATE PWDAYS QUESTION QUIET
QUITCHAR QWKID QWKNAME QWKTAG RAWIO REAL REALNAME REGISTERED REMSUBS REV RIP ROWS SEC SECURITY SERVED SEX SHELL
SINCE SL SMB_AREA SMB_AREA_DESC SMB_CURMSG SMB_GROUP SMB_GROUP_DESC SMB_GROUP_NUM SMB_LAST_MSG SMB_MAX_AGE
SMB_MAX_CRCS SMB_MAX_MSGS SMB_MSGS SMB_SUB SMB_SUB_CODE SMB_SUB_DESC SMB_SUB_NUM SMB_TOTAL_MSGS SN SOCKET_LIB
SOUNDCOPY SPAMW SPIN SPLITP SR STATE STR SUB SUBL SWAPDEL SYSAVAIL SYSAVAILYN SYSDATE SYSOP SYSTIME TCALLS TERM
TERMCOLS TERMROWS TERMTYPE TFILE TIME TIMELEFT TIMER TIMEUSED TIMEZONE TIME_UTC TMP TMSG TN TNODE TNODES TRADEMARK
TUSER UCP UDFR UDR UN UPAUSE UPBYTES UPFILES UPK UPS USEDCDT USER USERID USERNUM UTF8 VER VER_NOTICE YESCHAR ZIP
""".split()

DURATION_NAMES = """
ACCBAL BTODAY CDTLEFT CDTPERD CDTUSED CREDITS DLB FBYTES FCOST FILE_BYTES FILE_CREDITS FILE_TIME_TO_DL FREECDT FTIME
MBANKED MEXTRA MPERC MPERD MTODAY MTOTAL TBANKED TEXTRA TIMELIMIT TIMEON TLAST TLEFT TOTALTIME TPERC TPERD TTODAY
TTOTAL TUSED UPB UPTIME
""".split()

CONTROL_NAMES = """
AUTOMORE CLEAR CLEAR_HOT CLR2EOL CLR2EOS CLREOL CLRLINE CLS CONTINUE ENTER GETDIM GETKEY HANGUP HOME HOT LOGOFF MORE
NOPAUSE PAUSE PETGRFX POFF PON POPXY PUSHXY RAINBOW RESETPAUSE SHOW WHO
""".split()

# A name with its parameter, as a file would write it.
VALUE_PARAMETERS = [
    "DATE:%Y-%m-%d", "TIME:%Y", "UTC:%Y", "LASTCALL:%Y", "BDATE:%Y", "BIRTH:%Y", "PWDATE:%Y", "SINCE:%Y",
    "LASTON:%Y", "FIRSTON:%Y", "LASTNEW:%Y", "EXPDATE:%Y", "FILES:0", "FILESIZE:0", "FILEBYTES:0", "FILEKB:0",
    "FILEMB:0", "FILEGB:0", "MAILR:0", "MAILU:0", "MAILW:0", "MAILP:0", "SPAMW:0", "MAILR#0", "MAILU#0",
    "MAILW#0", "MAILP#0", "SPAMW#0", "TEXT:1", "U+263A", "U+00E9", "WIDE:Hi", "YESNO:1", "ONOFF:0", "JS:x",
    "PROP:x", "STRVAR:x",
]

STATS_NAMES = "DLS ETODAY FTODAY LOGONS LTODAY NUSERS PTODAY ULS DLB TIMEON TTODAY ULB".split()

# The names a value case shows in each file: few enough that a difference
# is easy to find, with their modifier forms on the same line.
NAMES_PER_FILE = 16

# The BBS's terminal server dies on this name (its output ends at the
# code, and the next call of the same run finds no server): not compared.
CRASHES_THE_BBS = {"CONFNUM"}
# Values that change between the two times the BBS prints them in one file
# (a timer; the free disk space, which the other tests running beside this
# one change): left out of the comparison, as no value given beforehand can
# be the one the BBS prints later.
CHANGE_AS_THEY_ARE_READ = {"TIMER", "FREESPACE", "FREESPACEG", "FREESPACEK", "FREESPACEM", "FREESPACET"}


def value_cases(kind, names, forms):
    """Cases of names, NAMES_PER_FILE a file, each on a line of its own in
    the forms given ({0} is the name)."""
    cases = []
    names = [n for n in names if n not in CRASHES_THE_BBS and n not in CHANGE_AS_THEY_ARE_READ]
    for start in range(0, len(names), NAMES_PER_FILE):
        part = names[start:start + NAMES_PER_FILE]
        # What depends on the moment, the call or the machine is read from
        # what the BBS prints first: the name, and each form of it with :x.
        moments = [n for n in part if n in MOMENT_NAMES]
        for name in part:
            for form in forms:
                code = form.format(name)
                inner = code[code.index("@") + 1:code.rindex("@")]
                if "|" in inner or inner in moments:
                    continue
                measured = bbs_at_code_values.VALUES.get("@%s@" % inner)
                if measured and measured[1] in ("moment", "call", "build"):
                    moments.append(inner)
        data = b""
        for name in part:
            data += (name + " " + "".join(form.format(name) for form in forms) + "\r\n").encode()
        cases.append(case("@-code values" if kind == "values" else "@-code " + kind,
                          "%s %s .. %s" % (kind, part[0], part[-1]), data, moments=moments))
    return cases


def ctrl_a_cases():
    cases = []
    g = "Ctrl-A colours"
    for letter in "krgybmcwKRGYBMCW":
        c = letter.encode()
        cases.append(case(g, "Ctrl-A " + letter, b"\x01%sA\x01hB\x01iC\x01nD\x014\x01%sE" % (c, c)))
    for digit in "01234567":
        d = digit.encode()
        cases.append(case(g, "Ctrl-A " + digit, b"\x01%sA\x01hB\x01cC\x01eD\x01%sE\x01nF" % (d, d)))
    g = "Ctrl-A attributes"
    attributes = [
        ("H", b"A\x01hB\x01rC\x01HD"), ("I", b"A\x01iB\x01hC\x014D\x01IE"), ("E", b"A\x01e\x014B\x01iC\x01rD"),
        ("N", b"\x01h\x01i\x01e\x015\x01rA\x01nB"), ("+ -", b"\x01c\x01+\x01hA\x01+\x014B\x01-C\x01-D\x01-E"),
        ("- with nothing saved", b"\x01rR\x01-r\x01hH\x01-N\x014\x01-n"),
        ("_", b"\x01h\x01rH\x01_h\x014\x01_N\x01i\x01_b"), ("F", b"\x01rr\x01FF\x01gg"), ("f", b"\x01rr\x01ff"),
        ("U", b"\x014A\x01UU"), ("u", b"\x014A\x01uu"), ("V", b"\x014A\x01VV"), ("v", b"\x014A\x01vv"),
        ("X", b"\x01XABCDEFGHIJKLMNOPQ\x01cR"), ("x", b"\x01xABCDEFGHIJKLMNOPQ \x01rR"),
        ("X ended by a colour", b"\x01XAB\x01hCD"),
    ]
    cases += [case(g, "Ctrl-A " + n, d) for n, d in attributes]
    g = "Ctrl-A screen"
    screen = [
        ("l", b"gone\r\nalso gone\x01lA\r\nB"), ("L", b"gone\x01LA"), ("'", b"ABC\r\nDEF\x01'X"),
        ("j", b"AB\r\nCD\r\nEF\x01'\x01]\x01\x80\x01jX"), ("J", b"AB\r\nCD\x01'\x01JX"),
        (">", b"ABCDEF\x01[\x01\x81\x01>X"), ("<", b"AB\x01<X\x01<\x01<Y"), ("[", b"ABC\x01[X"),
        ("]", b"ABC\x01]X"), ("/", b"A\x01/\x01/B\r\n\x01/C"), ("?", b"A\x01?B\r\n\r\n\x01?C\x01?\x01?D"),
        ("` before a control byte", b"ABC\r\nDE\x01`\rX"), ("` before a printable byte", b"ABC\x01`yZ"),
        ("~", b"AB\x01~zC"),
    ]
    cases += [case(g, "Ctrl-A " + n, d) for n, d in screen]
    cases.append(case(g, "Ctrl-A bytes 0x80-0xFF", b"A\x01\x80B\x01\x83C\x01\xa0D\r\n" + b"x" * 70 +
                      b"\x01\x8fE\r\nF\x01\xffG"))
    g = "Ctrl-A toggles"
    for toggle in "!@#$%^&*()":
        t = toggle.encode()
        cases.append(case(g, "Ctrl-A " + toggle, b"A\x01%sB\x01%sC" % (t, t)))
    for byte in range(1, 27):
        cases.append(case(g, "Ctrl-A Ctrl-%s (0x%02X)" % (chr(64 + byte), byte),
                          b"A\x01%sB\x01%sC\r\nD" % (bytes([byte]), bytes([byte]))))
    g = "Ctrl-A other"
    other = [
        ("A", b"x\x01Ay\x01az"), ("z", b"x\x01zy"), ("T", b"[\x01T]", {}, ["TIME"]), ("D", b"[\x01D]", {}, ["DATE"]),
        ("P", b"A\x01PB"), ("Q", b"A\x01QB"), (",", b"A\x01,B"), (";", b"A\x01;B"), (".", b"A\x01.B"),
        ("S", b"A\x01SB"), ("\\", b"A\x01\\B"), ("Z", b"A\x01ZB\r\nC"), ("z then more", b"A\x01zB\r\nC"),
        ("unknown codes", b"A\x01=B\x01OC\x019D\x01 E\x01\x7fF\x01:G\x01{H\x01|I\x01\x1b[31mJ"),
        ("Ctrl-A as the last byte", b"A\x01"), ("Ctrl-A at a line end", b"A\x01\r\nB"),
    ]
    cases += [case(g, "Ctrl-A " + c[0], *c[1:]) for c in other]
    return cases


def file_cases():
    g = "files"
    text = {"bbsq/inc.msg": b"\x01cINC", "bbsq/plain.asc": b"PLAIN\r\n", "menu/bbsqmenu.msg": b"\x01gMENU",
            "bbsqtype.msg": b"\x01yTYPE", "bbsqctl.msg": b"\x01mCTL"}
    cases = [
        case(g, "Ctrl-A \" found", b"\x01rA\x01\"bbsqctl.msg\r\nB", text),
        case(g, "Ctrl-A \" missing", b"A\x01\"bbsqnone.msg\r\nB", text),
        case(g, "@INCLUDE@ %z found", b"\x01rA@INCLUDE:%zbbsq/inc.msg@B\r\nC", text),
        case(g, "@INCLUDE@ %z missing", b"A@INCLUDE:%zbbsq/none.msg@B", text),
        case(g, "@INCLUDE@ a bare name", b"A@INCLUDE:bbsqtype.msg@B", text),
        case(g, "@TYPE@ found", b"A@TYPE:%zbbsqtype.msg@B\r\n@TYPE:%zbbsq/plain.asc@C", text),
        case(g, "@TYPE@ missing", b"A@TYPE:%zbbsqnone.msg@B", text),
        case(g, "@MENU@ found", b"\x01rA@MENU:bbsqmenu@B", text),
        case(g, "@MENU@ missing", b"A@MENU:bbsqnone@B", text),
        case(g, "@CONDMENU@ found", b"A@CONDMENU:bbsqmenu@B", text),
        case(g, "@CONDMENU@ missing", b"A@CONDMENU:bbsqnone@B", text),
    ]
    return cases


def control_byte_cases():
    g = "control bytes"
    cases = [
        ("TAB", b"A\tB\tC\r\n1234567\tD\r\n12345678\tE"), ("BS", b"ABC\x08X\x08\x08Y"),
        ("FF", b"gone\x0cAB\r\nC"), ("BEL", b"A\x07B"), ("lone CR", b"ABC\rX"), ("LF alone", b"ABC\nDEF\nG"),
        ("LF CR", b"AB\n\rCD"), ("DEL", b"A\x7fB"), ("0x00", b"A\x00B\r\nC"), ("0x1A", b"A\x1aB\r\nC"),
        ("other control bytes", b"\x02\x03\x04\x05\x06\x0b\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
         b"\x1c\x1d\x1e\x1f|"),
        ("raw ESC colours", b"\x1b[1;31mA\x1b[0;44mB\x1b[5;33mC\x1b[0mD\x1b[1;30mE\x1b[7mF\x1b[m G"),
        ("raw ESC cursor moves", b"ABCDEF\x1b[3;5HX\x1b[1;1HY\x1b[2BZ\x1b[1AW\x1b[3CV\x1b[2DU"),
        ("raw ESC erasing", b"ABCDEF\x1b[1;3H\x1b[KX\r\nGHIJ\r\nKLMN\x1b[2;2H\x1b[JY"),
        ("raw ESC clear", b"gone\x1b[2JA\r\nB"), ("raw ESC lone", b"A\x1bB\x1b[C"),
        ("raw ESC other sequences", b"A\x1b[?25lB\x1b[sC\x1b[uD\x1b]0;title\x07E\x1b[6nF"),
    ]
    return [case(g, n, d) for n, d in cases]


def column_cases():
    g = "column 80"
    cases = [
        ("80 then CR LF", b"x" * 80 + b"\r\nB"), ("81", b"x" * 81 + b"\r\nB"),
        ("85 then @POS@", b"x" * 85 + b"@POS:10@B"), ("79 then TAB", b"x" * 79 + b"\tB"),
        ("80 then Ctrl-A /", b"x" * 80 + b"\x01/B"), ("80 then @CRLF@", b"x" * 80 + b"@CRLF@B"),
        ("80 then LF", b"x" * 80 + b"\nB"), ("two of 80", b"x" * 80 + b"\r\n" + b"y" * 80 + b"\r\nB"),
        ("80 coloured", b"\x01r" + b"x" * 79 + b"\x01hy\r\n\x01nB"),
        ("value at column 72", b"x" * 72 + b"@BBS-L30@\r\nB"), ("value -> at column 75", b"x" * 75 + b"@BBS->@"),
    ]
    return [case(g, n, d) for n, d in cases]


def scrolling_cases():
    g = "scrolling"
    lines = b"".join(b"line %d\r\n" % i for i in range(1, 31))
    cases = [
        ("30 lines", lines), ("30 lines then @GOTOXY@", lines + b"@GOTOXY:10,5@X"),
        ("30 lines then Ctrl-A '", lines + b"\x01'Y"), ("30 lines then @HOME@ and @UP@", lines + b"@HOME@H@UP:2@U"),
        ("30 lines then ESC H", lines + b"\x1b[2;3HZ"), ("30 lines then Ctrl-A j", lines + b"\x01'\x01]\x01jJ"),
        ("30 lines then @PUSHXY@ @POPXY@", b"@PUSHXY@" + lines + b"@POPXY@P"),
        ("30 lines of 80", b"".join(b"%02d" % i + b"x" * 78 + b"\r\n" for i in range(30))),
    ]
    return [case(g, n, d) for n, d in cases]


def clear_cases():
    g = "clear after lines"
    lines = b"".join(b"line %d\r\n" % i for i in range(1, 31))
    few = b"".join(b"line %d\r\n" % i for i in range(1, 6))
    cases = [
        ("30 lines then Ctrl-A l", lines + b"\x01lA"), ("5 lines then Ctrl-A l", few + b"\x01lA"),
        ("30 lines then @CLS@", lines + b"@CLS@A"), ("30 lines then @CLEAR@", lines + b"@CLEAR@\r\n\r\nA"),
        ("30 lines then FF", lines + b"\x0cA"),
    ]
    return [case(g, n, d) for n, d in cases]


def at_code_cases():
    cases = []
    cases += value_cases("values", VALUE_NAMES, ["[@{0}@]", "[@{0}-L12@]"])
    cases += value_cases("durations", DURATION_NAMES, ["[@{0}@]", "[@{0}:V@]", "[@{0}|R9@]"])
    g = "@-code parameters"
    data = b"".join(b"%s [@%s@][@%s|L12@]\r\n" % (p.encode(), p.encode(), p.encode()) for p in VALUE_PARAMETERS)
    cases.append(case(g, "value names with a parameter", data))
    data = b"".join(b"STATS.%s [@STATS.%s@]\r\n" % (s.encode(), s.encode()) for s in STATS_NAMES)
    cases.append(case(g, "STATS.x", data + b"STATS.NOSUCH [@STATS.NOSUCH@]\r\n"))
    g = "@-code controls"
    for name in CONTROL_NAMES:
        # A rainbow left on would colour the BBS's end-of-file mark too,
        # which its show script then cannot find.
        end = b"\x01n" if name == "RAINBOW" else b""
        cases.append(case(g, "@%s@" % name, b"first line\r\nsecond@%s@after\r\nthird" % name.encode() + end))
    controls = [
        ("SHOW:", b"A@SHOW:LEVEL 10@B"), ("HOT:", b"A@HOT:off@B"), ("MNE:", b"A@MNE:~Quit@B"),
        ("RAINBOW:", b"A@RAINBOW:RGB@BCDEF\x01nG"), ("WAIT:", b"A@WAIT:1@B"), ("DELAY:", b"A@DELAY:2@B"),
        ("BPS:", b"A@BPS:0@B"), ("SETSTR:", b"A@SETSTR:x@B@STR@"), ("EXEC:", b"A@EXEC:x@B"),
        ("EXEC_XTRN:", b"A@EXEC_XTRN:x@B"), ("UP:", b"AB\r\nCD@UP:1@X"), ("DOWN:", b"AB@DOWN:2@X"),
        ("LEFT:", b"ABCD@LEFT:2@X"), ("RIGHT:", b"AB@RIGHT:3@X"), ("GOTOXY:", b"AB@GOTOXY:5,3@X@GOTOXY:0,0@Y"),
        ("FILL:", b"A@FILL:-=@\r\n@FILL:-|C@"), ("POS:", b"A@POS:10@B@POS:12@C"),
    ]
    cases += [case(g, "@%s@" % n, d) for n, d in controls]
    g = "@-code display loop"
    loop = [
        ("EOF", b"A@EOF@B\r\nC"), ("CLEAR", b"gone@CLEAR@\r\n\r\nA"), ("80COLS", b"A@80COLS@B"),
        ("CENTER", b"@CENTER@Hello @BBS@ @NOSUCH@  \r\nB"), ("SYSONLY", b"A@SYSONLY@B@SYSONLY@C"),
        ("IFSEC ELSE ENDIF", b"@IFSEC:LEVEL 90@I@ELSE@E@ENDIF@.@IFSEC=LEVEL 99@J@ELSE@F@ENDIF@"),
        ("WRAP WRAPOFF", b"@WRAP@" + b"x" * 85 + b"\r\n@WRAPOFF@" + b"y" * 81),
        ("WORDWRAP", b"@WORDWRAP@" + b"word " * 20 + b"\r\nB"),
        ("TRUNCATE TRUNCOFF", b"@TRUNCATE@" + b"x" * 85 + b"@TRUNCOFF@yy\r\nB"),
        ("QON STOP QOFF NOSTOP", b"A@QON@B@STOP@C@QOFF@D@NOSTOP@E"), ("NOCODE", b"@BBS@@NOCODE@@BBS@"),
        ("XON XOFF", b"@XON@@X0CA@XOFF@@X0EB"), ("LINEDELAY", b"A@LINEDELAY@B\r\nC@LINEDELAY:1@D"),
    ]
    cases += [case(g, "@%s@" % n, d) for n, d in loop]
    g = "@-code forms"
    forms = [
        ("text.dat strings", b"[@FREE@][@LANG@][@OK@][@UNKNOWN_USER@][@Yes@][@Email@]"),
        ("not codes", b"@bbs@ @300@ @B S@ @@ a@b.org or c@d.org @NOSUCH@BBS@ @BBS\r\n@"),
        ("hot spots and @!", b"[@~Quit~Q@][@`Yes`Y@][@~*@]@!HR@A@!N@B"),
        ("-L -R -C with a width", b"[@USER-L20@][@USER-R9@][@USER-C10@]"),
        ("-L -R without digits", b"[@USER-L######@][@USER-R@][@UN|L#@]"),
        ("a value cut to the width", b"[@BBS-L4@][@LOCATION-R5@]"),
        ("-Z -T -U -W", b"[@NODE-Z3@][@CREDITS-T@][@USER-U@][@USER-W@][@CREDITS|TL14@][@USER|UR9@]"),
        ("modifiers on a name with :", b"[@MAILW:0-L6@][@MAILW:0|L6@]"),
        ("a name of 126 bytes", b"@" + b"Q" * 126 + b"@|@" + b"Q" * 127 + b"@"),
        ("modifiers on the display loop's codes", b"gone@CLEAR-L5@A"),
    ]
    cases += [case(g, n, d) for n, d in forms]
    return cases


# The display files vornwug writes from the project's examples/: made by the
# test, named here by their vornwug arguments.
EXAMPLES = [("news1.msg", "2", "1"), ("news2.msg", "1", "2")]


def all_cases():
    return (ctrl_a_cases() + at_code_cases() + control_byte_cases() + column_cases() + scrolling_cases() +
            file_cases() + clear_cases())


# Where wugview shows on purpose what the BBS does not, or the BBS shows what
# no preview can know, with the reason. Each is still compared: a case here
# that differs is reported as such and does not fail the suite, and a case
# here that no longer differs fails it, so that the list stays true.
DIFFERS_ON_PURPOSE = {
    "@EXEC:@": "the BBS runs the module, which its test tree lacks, and says so; wugview never runs anything",
    "@WHO@": "the BBS runs the node list module, which its test tree lacks; wugview never runs anything",
    "@LOGOFF@": "the BBS runs the log-off module, which its test tree lacks; wugview never runs anything",
    "@GETDIM@": "the BBS asks the terminal for its size and the scripted caller's answer comes back as text",
    "@IFSEC ELSE ENDIF@": "wugview shows every branch, for every caller the sysop previews for, and --html marks them",
    "@XON XOFF@": "the colour codes of another family of BBS software that @XON@ turns on are not read",
    "text.dat strings": "the text of the BBS's own text.dat strings is the board's; wugview shows their names",
    "value names with a parameter":
        "the user's own dates formatted by an argument, text.dat string 1 and a character in the control range"
        " are the board's; wugview formats its clock and shows a stand-in",
    "Ctrl-A Ctrl-X (0x18)": "the BBS hides the text from this test user although the user holds every flag;"
                            " wugview shows toggled text as the sysop previews it",
    "raw ESC colours": "reverse video (SGR 7) is no colour of the sixteen and reaches no view",
}
