#!/usr/bin/env python3
"""The worst case of an end-to-end script's waits, in seconds, read from its text.

    waits.py SCRIPT            prints the seconds (rounded up)
    waits.py --explain SCRIPT  also lists, on stderr, every line that waits and its share
                               (a function's lines once, where it is first called)

Every wait counts at its limit: the polling primitives (vm_until SECONDS ..., vm_wait
SECONDS WHAT ...) with the cost of the command they poll added once, timeout SECONDS and
sleep SECONDS. A call of a function of the script or of a library it sources counts as
the function's own tally. A sequence adds up; of an if or a case the conditions add up
and the dearest branch counts; a loop counts its body once a round, for as many rounds as
its words, its literal (( )) bounds or its here-document's lines give; a loop whose body
does not wait costs nothing, however long it runs.

What the text cannot bound (a timeout that is not a literal, a loop of waits with no
literal bound, a function that calls itself) needs a declared figure: a comment
"# waits: N (why)" right above the command or the function definition, or in the
script's head for the whole script. The figure is taken for what it covers, and where
the tool can bound that part itself, a figure below its tally is an error: a declared
budget is never smaller than the waits it claims to cover.
"""

import math
import os
import re
import sys

PRIMITIVES = {"vm_until": 0, "vm_wait": 1}  # name: the words between the seconds and the command
DECLARED = re.compile(r"^#\s*waits:\s*([0-9]+(?:\.[0-9]+)?\b|as [A-Za-z_][A-Za-z0-9_]*)")
NUMBER = re.compile(r"^[0-9]+(?:\.[0-9]+)?$")
OPERATORS = ("&&", "||", ";;", ";", "|", "&", "(", ")", "\n")
RESERVED_END = {"then", "elif", "else", "fi", "do", "done", "esac", "}"}


class Unbounded(Exception):
    pass


class Fault(Exception):
    pass


class Word:
    def __init__(self, text, subs, line):
        self.text, self.subs, self.line = text, subs, line

    def literal(self):
        """The word's value when it has no expansion, else None."""
        if "$" in self.text or "`" in self.text:
            return None
        return dequote(self.text)


def dequote(text):
    out, i, quote = [], 0, None
    while i < len(text):
        c = text[i]
        if quote == "'":
            if c == "'":
                quote = None
            else:
                out.append(c)
        elif c == "\\" and i + 1 < len(text) and quote != "'":
            i += 1
            out.append(text[i])
        elif c in "'\"" and (quote is None or quote == c):
            quote = None if quote else c
        else:
            out.append(c)
        i += 1
    return "".join(out)


# ---- The lexer: words (with their command substitutions parsed), operators,
# redirections (a here-document keeps its number of lines).


class Lexer:
    def __init__(self, text, source, first_line=1):
        self.s, self.i, self.line, self.source = text, 0, first_line, source
        self.tokens = []  # (kind, value, line): kind "w" word, "op", "redir"
        self.comments = {}  # line: text of a comment that starts a line
        self.code_lines = set()
        self.pending_heredocs = []

    def fail(self, what):
        raise Fault(f"{self.source}:{self.line}: {what}")

    def run(self):
        while self.i < len(self.s):
            self.step()
        self.emit("op", "\n")
        return self

    def step(self):
        """Reads one token (or a blank, a comment, a here-document's body) from here."""
        s, c = self.s, self.s[self.i]
        at_line_start = not s[s.rfind("\n", 0, self.i) + 1:self.i].strip(" \t")
        if c == "\\" and s.startswith("\\\n", self.i):
            self.i += 2
            self.line += 1
        elif c in " \t":
            self.i += 1
        elif c == "#":
            end = s.find("\n", self.i)
            end = len(s) if end < 0 else end
            if at_line_start:
                self.comments[self.line] = s[self.i:end]
            self.i = end
        elif c == "\n":
            self.emit("op", "\n")
            self.i += 1
            self.line += 1
            if self.pending_heredocs:
                self.read_heredocs()
        else:
            self.code_lines.add(self.line)
            self.token()

    def token(self):
        s = self.s
        m = re.match(r"[0-9]*(<<<|<<-?|<>|>>|>&|<&|>\||>|<)", s[self.i:])
        if m and not s.startswith("(", self.i + len(m.group(0))):
            self.i += len(m.group(0))
            op = m.group(1)
            while self.i < len(s) and s[self.i] in " \t":
                self.i += 1
            token = ["redir", {"op": op, "target": self.word()}, self.line]
            if op in ("<<", "<<-"):
                token[1]["lines"] = 0
                self.pending_heredocs.append(token)
            self.tokens.append(token)
            return
        if s.startswith("((", self.i) and self.command_position():
            end = self.closing_paren(self.i, "(( ))", one_line=True)
            self.emit("w", Word(s[self.i:end], find_subs(s[self.i + 2:end - 2], self), self.line))
            self.i = end
            return
        if re.match(r"\[\[\s", s[self.i:]) and self.command_position():
            end = self.find_closing_brackets(self.i)
            self.emit("w", Word(s[self.i:end], find_subs(s[self.i + 2:end - 2], self), self.line))
            self.i = end
            return
        op = next((o for o in OPERATORS if s.startswith(o, self.i)), None)
        if op:
            self.emit("op", op)
            self.i += len(op)
            return
        self.emit("w", self.word())

    def emit(self, kind, value):
        self.tokens.append([kind, value, self.line])

    def command_position(self):
        if not self.tokens:
            return True
        kind, value, _ = self.tokens[-1]
        if kind == "op":
            return value in ("\n", ";", "&&", "||", "|", "(", "&")
        return kind == "w" and value.text in ("if", "then", "elif", "else", "do", "while", "until", "!", "{", "for")

    def closing_paren(self, open_at, what, one_line=False):
        """Just past the parenthesis that closes the one at open_at."""
        depth, i, s = 0, open_at, self.s
        while i < len(s):
            if s[i] == "(":
                depth += 1
            elif s[i] == ")":
                depth -= 1
                if depth == 0:
                    return i + 1
            elif s[i] == "\n" and one_line:
                self.fail(f"{what} over several lines")
            i += 1
        self.fail(f"no end of {what}")

    def find_closing_brackets(self, start):
        end = self.s.find("]]", start + 2)
        nl = self.s.find("\n", start)
        if end < 0 or (0 <= nl < end):
            self.fail("no ]] on the line of [[")
        return end + 2

    def word(self):
        """One word from here: quotes, escapes and $( ), $(( )), ${ }, <( ) inside it."""
        s, start, subs = self.s, self.i, []
        line = self.line
        while self.i < len(s):
            c = s[self.i]
            if c in " \t\n;&|)" and not s.startswith("$(", self.i):
                break
            if c == "(" and re.match(r"^[A-Za-z_][A-Za-z0-9_]*\+?=$", s[start:self.i]):
                self.array_value(subs)  # NAME=( ... ): one word
                continue
            if c == "(" and (self.i == start or s[self.i - 1] not in "@?*+!"):  # an extglob's group stays
                break
            if c == "\\":
                if s.startswith("\\\n", self.i):
                    self.line += 1
                self.i += 2
            elif c == "'":
                end = s.find("'", self.i + 1)
                if end < 0:
                    self.fail("no closing quote")
                self.line += s.count("\n", self.i, end)
                self.i = end + 1
            elif c == '"':
                self.double_quoted(subs)
            elif s.startswith("$((", self.i):
                end = self.closing_paren(self.i + 1, "$(( ))")
                subs.extend(find_subs(s[self.i + 3:end - 2], self))
                self.i = end
            elif s.startswith("$(", self.i) or s.startswith("<(", self.i) or s.startswith(">(", self.i):
                subs.append(self.substitution(self.i + 2))
            elif s.startswith("${", self.i):
                end = s.find("}", self.i)
                if end < 0:
                    self.fail("no closing }")
                self.i = end + 1
            elif c == "`":
                self.fail("a command substitution in backquotes: use $( )")
            else:
                self.i += 1
        if self.i == start:
            self.fail(f"cannot read the shell text at {s[self.i:self.i + 20]!r}")
        return Word(s[start:self.i], subs, line)

    def array_value(self, subs):
        s = self.s
        self.i += 1
        while self.i < len(s) and s[self.i] != ")":
            c = s[self.i]
            if c == "'":
                self.i = s.index("'", self.i + 1) + 1
            elif c == '"':
                self.double_quoted(subs)
            elif s.startswith("$(", self.i):
                subs.append(self.substitution(self.i + 2))
            elif c == "\\":
                self.i += 2
            else:
                if c == "\n":
                    self.line += 1
                self.i += 1
        self.i += 1

    def double_quoted(self, subs):
        s = self.s
        self.i += 1
        while self.i < len(s) and s[self.i] != '"':
            if s[self.i] == "\\":
                self.i += 2
            elif s.startswith("$((", self.i):
                end = self.closing_paren(self.i + 1, "$(( ))")
                subs.extend(find_subs(s[self.i + 3:end - 2], self))
                self.i = end
            elif s.startswith("$(", self.i):
                subs.append(self.substitution(self.i + 2))
            else:
                if s[self.i] == "\n":
                    self.line += 1
                self.i += 1
        if self.i >= len(s):
            self.fail("no closing double quote")
        self.i += 1


    def substitution(self, body_start):
        """A command substitution's body, lexed and parsed in its own right."""
        inner = Lexer(self.s[body_start:], self.source, self.line)
        inner_tokens = inner.run_until_paren()
        self.i = body_start + inner.i + 1
        self.line = inner.line
        self.comments.update(inner.comments)
        return inner_tokens

    def run_until_paren(self):
        """Lexes up to the ) that closes this substitution; returns the tokens."""
        depth = 0
        s = self.s
        while self.i < len(s):
            c = s[self.i]
            if c == ")" and depth == 0:
                self.emit("op", "\n")
                return self.tokens
            before = len(self.tokens)
            self.step()
            for kind, value, _ in self.tokens[before:]:
                if kind == "op" and value == "(":
                    depth += 1
                elif kind == "op" and value == ")":
                    depth -= 1
        self.fail("no end of $( )")

    def read_heredocs(self):
        s = self.s
        for token in self.pending_heredocs:
            info = token[1]
            tag = dequote(info["target"].text)
            lines = 0
            while self.i < len(s):
                end = s.find("\n", self.i)
                end = len(s) if end < 0 else end
                text = s[self.i:end]
                self.i = end + 1
                self.line += 1
                if (text.lstrip("\t") if info["op"] == "<<-" else text) == tag:
                    break
                lines += 1
            else:
                self.fail(f"no end of the here-document {tag}")
            info["lines"] = lines
        self.pending_heredocs = []


def find_subs(text, lexer):
    """The command substitutions inside arithmetic or [[ ]] text."""
    subs, i = [], 0
    while True:
        i = text.find("$(", i)
        if i < 0:
            return subs
        if text.startswith("$((", i):
            i += 3
            continue
        inner = Lexer(text[i + 2:], lexer.source, lexer.line)
        subs.append(inner.run_until_paren())
        i += 2 + inner.i + 1


# ---- The parser: commands as nested tuples, each with its line.


class Parser:
    def __init__(self, tokens, source):
        self.t, self.k, self.source = tokens, 0, source

    def peek(self):
        return self.t[self.k] if self.k < len(self.t) else ["op", "\n", 0]

    def is_word(self, text):
        kind, value, _ = self.peek()
        return kind == "w" and value.text == text

    def is_op(self, op):
        kind, value, _ = self.peek()
        return kind == "op" and value == op

    def take(self):
        token = self.peek()
        self.k += 1
        return token

    def fail(self, what):
        raise Fault(f"{self.source}:{self.peek()[2]}: {what}")

    def expect_word(self, text):
        self.skip_newlines()
        if not self.is_word(text):
            self.fail(f"'{text}' expected")
        self.take()

    def skip_newlines(self):
        while self.k < len(self.t) and (self.is_op("\n") or self.is_op(";")):
            self.take()

    def parse_list(self, ends=()):
        """Commands until one of the reserved words ENDS (or ')' or ';;') at command position."""
        items = []
        while True:
            self.skip_newlines()
            if self.k >= len(self.t):
                return items
            kind, value, _ = self.peek()
            if kind == "w" and value.text in ends:
                return items
            if kind == "op" and value in (")", ";;"):
                return items
            items.append(self.and_or())

    def and_or(self):
        parts = [self.pipeline()]
        while self.is_op("&&") or self.is_op("||") or self.is_op("|") or self.is_op("&"):
            op = self.take()[1]
            if op == "&":
                break
            while self.is_op("\n"):
                self.take()
            parts.append(self.pipeline())
        return ("seq", parts, parts[0][-1])

    def pipeline(self):
        if self.is_word("!"):
            self.take()
        return self.command()

    def command(self):
        kind, value, line = self.peek()
        if kind == "op" and value == "(":
            self.take()
            body = self.parse_list()
            if not self.is_op(")"):
                self.fail("')' expected")
            self.take()
            return self.redirected(("seq", body, line))
        if kind != "w":
            self.fail(f"a command expected, not {value!r}")
        word = value.text
        if word == "{":
            self.take()
            body = self.parse_list(("}",))
            self.expect_word("}")
            return self.redirected(("seq", body, line))
        if word == "if":
            return self.if_command()
        if word in ("while", "until"):
            self.take()
            cond = self.parse_list(("do",))
            self.expect_word("do")
            body = self.parse_list(("done",))
            self.expect_word("done")
            return self.redirected(("while", cond, body, line))
        if word == "for":
            return self.for_command()
        if word == "case":
            return self.case_command()
        if word == "function":
            self.fail("write a function as NAME() { ... }")
        nxt = self.t[self.k + 1] if self.k + 1 < len(self.t) else None
        if nxt and nxt[0] == "op" and nxt[1] == "(" and re.match(r"^[A-Za-z_][A-Za-z0-9_:.-]*$", word):
            self.take()
            self.take()
            if not self.is_op(")"):
                self.fail("'()' expected after a function's name")
            self.take()
            self.skip_newlines()
            body = self.command()
            return ("function", word, body, line)
        return self.simple()

    def redirected(self, node):
        """A compound command's redirections; a here-document's lines bound a loop."""
        lines = None
        while self.peek()[0] == "redir":
            info = self.take()[1]
            if "lines" in info:
                lines = info["lines"]
        if node[0] == "while":
            return node + (lines,)
        return node

    def if_command(self):
        line = self.take()[2]
        conds, branches = [], []
        conds.append(self.parse_list(("then",)))
        self.expect_word("then")
        branches.append(self.parse_list(("elif", "else", "fi")))
        while True:
            self.skip_newlines()
            if self.is_word("elif"):
                self.take()
                conds.append(self.parse_list(("then",)))
                self.expect_word("then")
                branches.append(self.parse_list(("elif", "else", "fi")))
            elif self.is_word("else"):
                self.take()
                branches.append(self.parse_list(("fi",)))
            else:
                self.expect_word("fi")
                return self.redirected(("if", conds, branches, line))

    def for_command(self):
        line = self.take()[2]
        kind, value, _ = self.peek()
        if kind == "w" and value.text.startswith("(("):
            self.take()
            rounds = arithmetic_rounds(value.text)
        else:
            self.take()  # the name
            words = []
            if self.is_word("in"):
                self.take()
                while self.peek()[0] == "w":
                    words.append(self.take()[1])
            rounds = word_rounds(words)
        self.skip_newlines()
        self.expect_word("do")
        body = self.parse_list(("done",))
        self.expect_word("done")
        return self.redirected(("for", rounds, body, line))

    def case_command(self):
        line = self.take()[2]
        subject = self.take()[1]
        self.expect_word("in")
        arms = []
        while True:
            self.skip_newlines()
            if self.is_word("esac"):
                self.take()
                return self.redirected(("case", subject, arms, line))
            if self.is_op("("):
                self.take()
            while not self.is_op(")"):
                if self.k >= len(self.t):
                    self.fail("no ')' after a case pattern")
                self.take()
            self.take()
            arms.append(self.parse_list(("esac",)))
            if self.is_op(";;"):
                self.take()

    def simple(self):
        words, line = [], self.peek()[2]
        while True:
            kind, value, _ = self.peek()
            if kind == "w":
                words.append(self.take()[1])
            elif kind == "redir":
                target = value["target"]
                self.take()
                words.append(Word("", target.subs, target.line))  # its substitutions run
            else:
                break
        return ("simple", words, line)


def word_rounds(words):
    """The rounds of for NAME in WORDS: their number when literal, seq A B, else None."""
    count = 0
    for w in words:
        m = re.match(r"^\$\(seq ([0-9]+) ([0-9]+)\)$", w.text)
        if m:
            count += max(0, int(m.group(2)) - int(m.group(1)) + 1)
        elif w.literal() is None or any(ch in w.text for ch in "*?["):
            return None
        else:
            count += 1
    return count


def arithmetic_rounds(text):
    """The rounds of for ((i = A; i < B; i++)) with literal A and B, else None."""
    m = re.match(r"^\(\(\s*(\w+)\s*=\s*([0-9]+)\s*;\s*(\w+)\s*(<=|<)\s*([0-9]+)\s*;\s*(\w+)\s*(\+\+|\+=\s*1)\s*\)\)$", text)
    if not m or not (m.group(1) == m.group(3) == m.group(6)):
        return None
    a, b = int(m.group(2)), int(m.group(5))
    return max(0, b - a + (1 if m.group(4) == "<=" else 0))


def arithmetic_value(text):
    """The value of a literal word, or of $((...)) of literal numbers, else None."""
    m = re.match(r"^\$\(\((.*)\)\)$", text)
    expr = m.group(1) if m else None
    if expr is not None and re.match(r"^[0-9+\-*/() \t]+$", expr):
        try:
            return eval(expr.replace("/", "//"), {"__builtins__": {}})  # digits and operators only
        except (SyntaxError, ZeroDivisionError):
            return None
    return None


# ---- Costs.


class Script:
    """A script and the libraries it sources: the functions, and what each costs."""

    running = set()  # the scripts being tallied, one running the next

    def __init__(self, path, explain=False):
        self.path = os.path.abspath(path)
        self.explain = explain
        self.functions = {}  # name: (body, source, line)
        self.named = {}  # variable: the names given it (a function to call through it)
        self.declared = {}  # (source, line of the command): (figure, the comment's line)
        self.memo, self.active = {}, set()
        self.used_declarations = set()
        self.shares = []  # (source, line, seconds, command) for --explain
        self.loaded = {self.path}
        self.body, self.head = self.load(self.path, top=True)

    def load(self, path, top=False):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        lexer = Lexer(text, os.path.relpath(path)).run()
        head = None
        for line in sorted(lexer.comments):
            m = DECLARED.match(lexer.comments[line])
            if not m:
                continue
            following = line + 1
            while following in lexer.comments and following not in lexer.code_lines:
                following += 1
            first_code = min(lexer.code_lines) if lexer.code_lines else 0
            if top and line < first_code:
                head = (m.group(1), line)
            else:
                self.declared[(path, following)] = (m.group(1), line)
        parser = Parser(lexer.tokens, os.path.relpath(path))
        body = parser.parse_list()
        if parser.k < len(lexer.tokens):
            parser.fail(f"cannot read the shell text at {parser.peek()[1]!r}")
        self.collect(body, path)
        return body, head

    def collect(self, items, path):
        """Registers function definitions and loads the libraries sourced."""
        for node in walk(items):
            if node[0] == "function":
                self.functions[node[1]] = (node[2], path, node[3])
            elif node[0] == "simple":
                for w in node[1]:
                    m = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*)$", w.text)
                    if m:
                        self.named.setdefault(m.group(1), set()).add(m.group(2))
            if node[0] == "simple" and node[1] and node[1][0].text in (".", "source") and len(node[1]) > 1:
                lib = self.resolve(node[1][1].text, path)
                if lib and lib not in self.loaded:
                    self.loaded.add(lib)
                    self.load(lib)

    @staticmethod
    def resolve(text, path):
        here = os.path.dirname(path)
        t = dequote(text)
        # The script's own folder, as the scripts name it.
        t = re.sub(r'^(\$here|\$\(dirname "?\$(0|\{BASH_SOURCE\[0\]\})"?\))/', lambda m: here + "/", t)
        if "$" in t:
            return None  # a library chosen at run time: its calls are not followed
        t = os.path.normpath(t if os.path.isabs(t) else os.path.join(here, t))
        return t if os.path.exists(t) else None

    def total(self):
        cost = self.cost_list(self.body, self.path)
        if self.head:
            return self.check_declared(self.head, cost, self.path).seconds
        if cost.open:
            raise Fault("\n".join(f"{r}; declare its limit in a comment \"# waits: N (why)\" right above it"
                                  for r in dict.fromkeys(cost.open)))
        return cost.seconds

    def unbounded(self, source, line, why, part=None):
        part = part or Cost()
        return Cost(part.seconds, part.open + [f"{os.path.relpath(source)}:{line}: {why}"])

    def cost_list(self, items, source):
        total = Cost()
        for node in items:
            total = total + self.cost(node, source)
        return total

    def cost(self, node, source):
        line = node[3] if node[0] in ("while", "for") else node[-1]
        # A declaration above a function definition is the function's (function_cost).
        defines = node[0] == "function" or (node[0] == "seq" and node[1] and node[1][0][0] == "function")
        declared = None if defines else self.declared.get((source, line))
        if declared and (source, line) not in self.used_declarations:
            self.used_declarations.add((source, line))
            computed = self.raw_cost(node, source)
            self.used_declarations.discard((source, line))
            return self.check_declared(declared, computed, source)
        return self.raw_cost(node, source)

    def check_declared(self, declared, computed, source):
        figure, at = declared
        if figure.startswith("as "):
            name = figure[3:]
            if name not in self.functions:
                raise Fault(f"{os.path.relpath(source)}:{at}: no function {name} to count as")
            figure = self.function_cost(name)
            if figure.open:
                return figure
            figure = figure.seconds
        figure = float(figure)
        if figure < computed.seconds:
            raise Fault(f"{os.path.relpath(source)}:{at}: declares waits of {figure:g} s, "
                        f"but what it covers waits up to {computed.seconds:g} s")
        return Cost(figure)

    def raw_cost(self, node, source):
        kind = node[0]
        if kind == "seq":
            return self.cost_list(node[1], source)
        if kind == "function":
            return Cost()
        if kind == "if":
            _, conds, branches, line = node
            c = self.cost_list([n for cond in conds for n in cond], source)
            return c + Cost.dearest([self.cost_list(b, source) for b in branches])
        if kind == "case":
            return Cost.dearest([self.cost_list(arm, source) for arm in node[2]])
        if kind in ("while", "for"):
            if kind == "while":
                _, cond, body, line, rounds = node
                c = self.cost_list(cond + body, source)
            else:
                _, rounds, body, line = node
                c = self.cost_list(body, source)
            if not c:
                return Cost()
            if rounds is None:
                return self.unbounded(source, line, "a loop of waits without a literal bound") + Cost(0, c.open)
            return c * rounds
        if kind == "simple":
            return self.simple_cost(node[1], source, node[2])
        raise AssertionError(kind)

    def subs_cost(self, words, source):
        total = Cost()
        for w in words:
            for tokens in w.subs:
                total = total + self.cost_list(Parser(tokens, os.path.relpath(source)).parse_list(), source)
        return total

    def simple_cost(self, words, source, line):
        subs = self.subs_cost(words, source)
        rest = [w for w in words if w.text]
        while rest and re.match(r"^[A-Za-z_][A-Za-z0-9_]*(\[[^]]*\])?\+?=", rest[0].text):
            rest = rest[1:]
        c = self.call_cost(rest, source, line)
        if c.seconds and self.explain:
            self.shares.append((os.path.relpath(source), line, c.seconds, " ".join(w.text for w in rest)[:70]))
        return subs + c

    def call_cost(self, words, source, line):
        """What running WORDS as a command costs, its substitutions aside."""
        if not words:
            return Cost()
        name = words[0].literal()
        if name is None:
            # A command in a variable: the dearest function the scripts give it, if any.
            m = re.match(r'^"?\$\{?([A-Za-z_][A-Za-z0-9_]*)\}?"?$', words[0].text)
            names = self.named.get(m.group(1), set()) & set(self.functions) if m else set()
            return Cost.dearest([self.function_cost(n) for n in sorted(names)])
        if name in ("!", "command", "exec"):
            return self.call_cost(words[1:], source, line)
        if name in PRIMITIVES:
            polled = self.call_cost(words[2 + PRIMITIVES[name]:], source, line)
            seconds = self.seconds(words[1]) if len(words) > 1 else None
            if seconds is None:
                what = words[1].text if len(words) > 1 else "without seconds"
                return self.unbounded(source, line, f"{name} {what}: not a literal number of seconds", polled)
            return Cost(seconds) + polled
        if name in ("timeout", "sleep"):
            args = [w for w in words[1:] if not w.text.startswith("-")]
            if not args:
                return Cost()
            seconds = self.seconds(args[0])
            if seconds is None:
                return self.unbounded(source, line, f"{name} {args[0].text}: not a literal number of seconds")
            return Cost(seconds)
        if name == "env":
            i = 1
            while i < len(words):
                t = words[i].text
                if t in ("-C", "-u", "--chdir", "--unset"):
                    i += 2
                elif t.startswith("-") or re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", t):
                    i += 1
                else:
                    break
            return self.call_cost(words[i:], source, line)
        if name == "eval":
            # Literal text (quoted pieces around an argument, say) is followed; a string
            # held in a variable is a command list built at run time, not followed.
            if all(w.text[:1] in "'\"" for w in words[1:]):
                return self.text_cost(" ".join(dequote(w.text) for w in words[1:]), source, line)
            return Cost()
        if name == "vm_on_exit":
            return self.call_cost(words[1:], source, line)
        if name == "trap" and len(words) >= 3 and words[-1].literal() == "EXIT":
            return self.text_cost(dequote(words[1].text), source, line)
        if name == "bash" and len(words) > 1 and not words[1].text.startswith("-"):
            script = self.resolve(words[1].text, source)
            if script:
                return self.script_cost(script, source, line)
        if name in self.functions:
            return self.function_cost(name)
        return Cost()

    def script_cost(self, script, source, line):
        """Another script run from this one: its own tally."""
        if script in Script.running:
            return self.unbounded(source, line, f"{os.path.relpath(script)} runs itself")
        Script.running.add(script)
        try:
            return Cost(Script(script).total())
        except Fault as e:
            return self.unbounded(source, line, f"{os.path.relpath(script)}: {e}")
        finally:
            Script.running.discard(script)

    def text_cost(self, text, source, line):
        tokens = Lexer(text, os.path.relpath(source), line).run().tokens
        return self.cost_list(Parser(tokens, os.path.relpath(source)).parse_list(), source)

    def seconds(self, word):
        value = word.literal()
        if value is not None and NUMBER.match(value):
            return float(value)
        return arithmetic_value(word.text)

    def function_cost(self, name):
        if name in self.memo:
            return self.memo[name]
        body, source, line = self.functions[name]
        declared = self.declared.get((source, line))
        if name in self.active:
            return self.unbounded(source, line, f"{name} calls itself")
        self.active.add(name)
        shares = len(self.shares)
        computed = self.cost(body, source)
        self.active.discard(name)
        if declared:
            computed = self.check_declared(declared, computed, source)
            del self.shares[shares:]
            if self.explain:
                self.shares.append((os.path.relpath(source), line, computed.seconds, f"{name} (declared)"))
        self.memo[name] = computed
        return computed


class Cost:
    """Seconds at most, and the places that could not be bounded (open)."""

    def __init__(self, seconds=0.0, open_=None):
        self.seconds, self.open = float(seconds), list(open_ or [])

    def __add__(self, other):
        return Cost(self.seconds + other.seconds, self.open + other.open)

    def __mul__(self, rounds):
        return Cost(self.seconds * rounds, self.open)

    def __bool__(self):
        return bool(self.seconds or self.open)

    @staticmethod
    def dearest(costs):
        return Cost(max([c.seconds for c in costs] + [0.0]), [r for c in costs for r in c.open])


def walk(items):
    for node in items:
        yield node
        kind = node[0]
        if kind == "seq":
            yield from walk(node[1])
        elif kind == "function":
            yield from walk([node[2]])
        elif kind == "if":
            for part in node[1] + node[2]:
                yield from walk(part)
        elif kind == "case":
            for arm in node[2]:
                yield from walk(arm)
        elif kind == "while":
            yield from walk(node[1] + node[2])
        elif kind == "for":
            yield from walk(node[2])


def main(argv):
    explain = "--explain" in argv
    paths = [a for a in argv if a != "--explain"]
    if len(paths) != 1:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    try:
        script = Script(paths[0], explain)
        total = script.total()
    except (Fault, OSError) as e:
        print(f"waits: {e}", file=sys.stderr)
        return 1
    if explain:
        print("", file=sys.stderr)
        for source, line, c, text in script.shares:
            print(f"{source}:{line}: {c:g} s  {text}", file=sys.stderr)
    print(math.ceil(total))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
