// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/Highlighter.h"

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include <random>

namespace HighlighterTests {

using wexly::CodeLanguage;
using wexly::HighlightCapture;
using wexly::Highlighter;
using wexly::HighlightGroup;
using wexly::TreeSitterLanguages;
using wexly::TreeSitterModel;
using L = wexly::TreeSitterLanguage;
using G = HighlightGroup;

// Tests the highlighter from capture names up to long random edit runs. A Highlighter takes a text
// with setText(), after which captures(), runs(), injections() and foldSpans() answer for its
// current state; edit() parses at once, while applyEdit() leaves the text not current until
// reparse(). The small tests check fixed texts: groups, predicates, injections, limits and
// budgets. The edit tests mostly keep one highlighter alive through many edits and compare it with
// a fresh one given the same text, so any state wrongly kept from an earlier parse shows up as a
// difference.
struct Sample {
    L language;
    const char* text;
    // The groups the sample must show; a language whose grammar has no comments or keywords
    // lists fewer.
    QSet<G> groups;
};

// The usual expectation of a sample. Tests ask whether these groups are present, so further groups
// in a sample do no harm.
const QSet<G> all{G::comments, G::strings, G::keywords};

// The list is a static local, built on the first call and handed out by reference. It needs one
// entry for each language with a grammar, 39 in all, which the test of the samples checks against
// the language table.
const std::vector<Sample>& samples()
{
    static const std::vector<Sample> list = {
        {L::bash, "# note\nif true; then echo \"hi\"; fi\n", all},
        {L::c, "// note\nint main(void) { return puts(\"hi\"); }\n", all},
        {L::cpp, "// note\nclass A { public: const char* s = \"hi\"; };\n", all},
        {L::cSharp, "// note\nclass A { string s = \"hi\"; }\n", all},
        {L::css, "/* note */\n@media screen { a { content: \"hi\"; } }\n", all},
        {L::dart, "// note\nclass A { String s = 'hi'; }\n", all},
        {L::elixir, "# note\ndefmodule A do\n  def f, do: \"hi\"\nend\n", all},
        {L::go, "// note\npackage main\nfunc f() string { return \"hi\" }\n", all},
        {L::goMod, "// note\nmodule example.com/a\n\nrequire example.com/b v1.0.0\n", {G::comments, G::keywords}},
        {L::haskell, "-- note\nmodule A where\nf = \"hi\"\n", all},
        {L::html, "<!-- note -->\n<p class=\"x\">hi</p>\n", {G::comments, G::strings, G::keywords}},
        {L::java, "// note\nclass A { String s = \"hi\"; }\n", all},
        {L::javascript, "// note\nconst s = \"hi\";\n", all},
        {L::jsdoc, "/** @param {string} a note */", {G::keywords}},
        {L::json, "{\"a\": \"hi\", \"b\": true}\n", {G::strings}},
        {L::jsx, "// note\nconst a = <div className=\"x\">hi</div>;\n", all},
        {L::julia, "# note\nfunction f()\n  return \"hi\"\nend\n", all},
        {L::kotlin, "// note\nclass A { val s = \"hi\" }\n", all},
        {L::lua, "-- note\nlocal s = \"hi\"\n", all},
        {L::markdown, "# Title\n\n```\ncode\n```\n", {G::keywords, G::strings}},
        {L::markdownInline, "some `code` and [a link](http://x)", {G::strings}},
        {L::objc, "// note\n@interface A : NSObject\n@end\nconst char* s = \"hi\";\n", all},
        {L::ocaml, "(* note *)\nlet s = \"hi\"\n", all},
        {L::ocamlInterface, "(* note *)\nval s : string\nexternal f : int -> int = \"f\"\n", all},
        {L::perl, "# note\nmy $s = \"hi\";\nif ($s) { print $s; }\n", all},
        {L::php, "<?php\n// note\nfunction f() { return \"hi\"; }\n", all},
        {L::python, "# note\ndef f():\n    return \"hi\"\n", all},
        {L::regex, "a(b|c)+[0-9]\\d", {}},
        {L::ruby, "# note\ndef f\n  \"hi\"\nend\n", all},
        {L::rust, "// note\nfn main() { let s = \"hi\"; }\n", all},
        {L::scala, "// note\nobject A { val s = \"hi\" }\n", all},
        {L::sql, "-- note\nSELECT 'hi' FROM t WHERE a = 1;\n", all},
        {L::swift, "// note\nlet s = \"hi\"\n", all},
        {L::toml, "# note\n[a]\nb = \"hi\"\n", {G::comments, G::strings}},
        {L::typescript, "// note\nlet s: string = \"hi\";\n", all},
        {L::tsx, "// note\nconst a = <div className=\"x\">hi</div>;\n", all},
        {L::verilog, "// note\nmodule m; initial $display(\"hi\"); endmodule\n", all},
        {L::yaml, "# note\na: \"hi\"\n", {G::comments, G::strings}},
        {L::zig, "// note\nconst s = \"hi\";\n", all},
    };
    return list;
}

// Collects the groups over the whole text. runs() also covers bytes without a capture, so G::text
// may be among them.
QSet<G> groupsOf(const Highlighter& highlighter)
{
    QSet<G> groups;
    for (const wexly::HighlightRun& run : highlighter.runs(0, static_cast<uint32_t>(highlighter.text().size())))
        groups.insert(run.group);
    return groups;
}

TEST(Highlighter, CapturesTakeTheGroupOfTheirLongestKnownPrefix)
{
    // A prefix ends at a dot: "function.method.call" falls back to what is known of "function",
    // but "functional" does not. The longer match wins, which is why "string.escape" is in
    // characters and "string.special" in strings. Names without any known prefix get no group.
    const std::vector<std::pair<const char*, std::optional<G>>> cases = {
        {"function.method", G::commands}, {"function.method.call", G::commands}, {"function", G::commands},
        {"keyword.function", G::keywords}, {"string.escape", G::characters}, {"string.special", G::strings},
        {"variable.builtin", G::keywords}, {"variable.parameter", G::variables}, {"constant.numeric.float", G::numbers},
        {"tag.attribute", G::attributes}, {"punctuation.bracket", G::text}, {"comment.documentation", G::comments},
        {"spell", std::nullopt}, {"", std::nullopt}, {"functional", std::nullopt},
    };
    for (const auto& [name, group] : cases)
        EXPECT_EQ(wexly::HighlightGroups::forCapture(QString::fromUtf8(name)), group) << name;
}

TEST(Highlighter, EveryLanguageWithAGrammarHasAQueryThatCompiles)
{
    QStringList failed;
    for (const CodeLanguage& language : CodeLanguage::allLanguages()) {
        // Languages without a grammar are passed over, as no query can be compiled for them. The
        // failures are gathered so that one run names them all.
        if (language.language() && !TreeSitterModel::shared().query(language.id))
            failed.append(language.tsName);
    }
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u", ").toStdString();
}

TEST(Highlighter, EverySampleShowsItsCommentsStringsAndKeywords)
{
    QSet<L> sampled;
    for (const Sample& sample : samples()) {
        sampled.insert(sample.language);
        Highlighter highlighter(CodeLanguage::of(sample.language));
        ASSERT_TRUE(highlighter.setText(QByteArray(sample.text)));
        const QSet<G> groups = groupsOf(highlighter);
        for (const G group : sample.groups)
            EXPECT_TRUE(groups.contains(group)) << TreeSitterLanguages::rawValue(sample.language).toStdString()
                                                << " lacks group " << static_cast<int>(group);
        // Also covers the regex sample, whose group set is empty and which the loop above
        // therefore does not check at all.
        EXPECT_FALSE(highlighter.captures(0, static_cast<uint32_t>(highlighter.text().size())).isEmpty())
            << TreeSitterLanguages::rawValue(sample.language).toStdString();
    }
    // Fails in both directions: for a language with a grammar but no sample, and for a sample
    // whose language has no grammar. A new grammar thus needs a new sample.
    for (const CodeLanguage& language : CodeLanguage::allLanguages())
        EXPECT_EQ(sampled.contains(language.id), language.language() != nullptr) << language.tsName.toStdString();
}

// Gives the names of the captures that span exactly the given word, joined by spaces in capture
// order. The occurrence counts from 0, and the text must contain that many. A capture that is
// wider or narrower than the word is left out.
QString namesAt(const Highlighter& highlighter, const QByteArray& word, int occurrence = 0)
{
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = highlighter.text().indexOf(word, at + 1);
    QStringList names;
    for (const HighlightCapture& capture : highlighter.captures(0, static_cast<uint32_t>(highlighter.text().size()))) {
        if (capture.start == static_cast<uint32_t>(at) && capture.end == static_cast<uint32_t>(at + word.size()))
            names.append(capture.name);
    }
    return names.join(u' ');
}

TEST(Highlighter, AppliesThePredicatesTheRuntimeLeavesToUs)
{
    Highlighter javascript(CodeLanguage::javascript());
    // ALL_CAPS stands here twice. Occurrence 1, used below, is the one on the right of "let lower
    // =", not the declaration.
    ASSERT_TRUE(javascript.setText("const ALL_CAPS = require('x'); let lower = ALL_CAPS; this.y;\n"));
    // #match? "^[A-Z_][A-Z\\d_]+$" makes constants of capitals only.
    EXPECT_TRUE(namesAt(javascript, "ALL_CAPS", 1).contains(u"constant"));
    EXPECT_FALSE(namesAt(javascript, "lower").contains(u"constant"));
    // #eq? @function.builtin "require".
    EXPECT_TRUE(namesAt(javascript, "require").contains(u"function.builtin"));
    // #any-of? style names, and a capture whose predicate fails is not reported.
    Highlighter python(CodeLanguage::of(L::python));
    // print and foo are called in the same way, so only the predicate on the name can tell them
    // apart.
    ASSERT_TRUE(python.setText("print(len(x))\nfoo(x)\n"));
    EXPECT_TRUE(namesAt(python, "print").contains(u"function.builtin"));
    EXPECT_FALSE(namesAt(python, "foo").contains(u"function.builtin"));
}

TEST(Highlighter, ReadsTheMatchPredicatesOfOtherConventions)
{
    // #lua-match? "^#!/": only a first line that starts so is a preprocessor line.
    Highlighter perl(CodeLanguage::of(L::perl));
    ASSERT_TRUE(perl.setText("# note\nmy $s = 1;\n"));
    // Compared in full rather than with contains(), so a preproc capture on an ordinary comment
    // would fail.
    EXPECT_EQ(namesAt(perl, "# note"), "comment");
    // The same highlighter gets a new text, which replaces the old one entirely.
    ASSERT_TRUE(perl.setText("#!/usr/bin/perl\nmy $s = 1;\n"));
    EXPECT_EQ(namesAt(perl, "#!/usr/bin/perl"), "preproc comment");
    // #lua-match? "^[A-Z][A-Z_0-9]+$" and "^[A-Z_][a-zA-Z0-9_]*".
    Highlighter zig(CodeLanguage::of(L::zig));
    // MAX_LEN fits both patterns. Point starts with a capital but has small letters after it, so
    // it fits the type pattern alone, and low fits neither.
    ASSERT_TRUE(zig.setText("const MAX_LEN = 1;\nconst Point = 2;\nconst low = 3;\n"));
    EXPECT_TRUE(namesAt(zig, "MAX_LEN").contains(u"constant"));
    EXPECT_TRUE(namesAt(zig, "Point").contains(u"type"));
    EXPECT_FALSE(namesAt(zig, "Point").contains(u"constant"));
    EXPECT_FALSE(namesAt(zig, "low").contains(u"type"));
}

TEST(Highlighter, InjectionsHighlightScriptAndStyleInsideHtml)
{
    Highlighter html(CodeLanguage::of(L::html));
    ASSERT_TRUE(html.setText("<script>let a = \"s\"; // c\n</script>\n<style>a { color: red; }</style>\n"));
    QSet<L> injected;
    int deepest = 0;
    for (const HighlightCapture& capture : html.captures(0, static_cast<uint32_t>(html.text().size()))) {
        // Depth 0 is the HTML itself, and anything above it comes from an injected layer.
        if (capture.depth > 0)
            injected.insert(capture.language);
        deepest = std::max(deepest, capture.depth);
    }
    EXPECT_TRUE(injected.contains(L::javascript));
    EXPECT_TRUE(injected.contains(L::css));
    const qsizetype let = html.text().indexOf("let");
    bool keyword = false;
    // Asks for the three bytes of "let" alone, which shows that an injected capture reaches the
    // runs and not just the list of captures.
    for (const auto& run : html.runs(static_cast<uint32_t>(let), static_cast<uint32_t>(let + 3)))
        keyword = keyword || run.group == G::keywords;
    EXPECT_TRUE(keyword);

    // Markdown's fenced code names its language; the inline grammar comes in as well.
    Highlighter markdown(CodeLanguage::of(L::markdown));
    ASSERT_TRUE(markdown.setText("Some `code` here.\n\n```python\ndef f(): pass\n```\n"));
    QSet<L> languages;
    for (const HighlightCapture& capture : markdown.captures(0, static_cast<uint32_t>(markdown.text().size())))
        languages.insert(capture.language);
    EXPECT_TRUE(languages.contains(L::python));
    EXPECT_TRUE(languages.contains(L::markdownInline));
}

TEST(Highlighter, AnEditOutsideAnInjectionKeepsItAndReportsOnlyWhatChanged)
{
    Highlighter html(CodeLanguage::of(L::html));
    const QByteArray text = "<script>let a = 1;</script>\n<p>text</p>\n<script>let b = 2;</script>\n";
    ASSERT_TRUE(html.setText(text));
    ASSERT_EQ(html.injections().size(), 2);
    // The first "text" in the document is the one in the paragraph between the two scripts, so the
    // edit touches neither of them.
    const uint32_t at = uint32_t(text.indexOf("text"));
    const QList<wexly::ByteRange> changed = html.edit(at, at + 4, "more text");
    ASSERT_FALSE(changed.isEmpty());
    for (const wexly::ByteRange& range : changed) {
        // The end of the first script lies before the edit, so its offset in the old text still
        // holds. The lower end of the second script has moved and is looked up in the new text
        // below.
        EXPECT_GE(range.start, uint32_t(text.indexOf("</script>")));
        EXPECT_LE(range.end, uint32_t(html.text().lastIndexOf("<script>")));
    }
    ASSERT_EQ(html.injections().size(), 2);
    // The second script moved with the edit.
    EXPECT_EQ(html.injections()[1].ranges.front().start, uint32_t(html.text().indexOf("let b")));
    // An edit inside a script reaches it.
    const uint32_t inside = uint32_t(html.text().indexOf("1;"));
    bool reached = false;
    // The ranges are in offsets of the text after the edit. The edit starts at `inside`, so that
    // offset is the same before and after.
    for (const wexly::ByteRange& range : html.edit(inside, inside + 1, "\"x\""))
        reached = reached || (range.start <= inside && inside < range.end);
    EXPECT_TRUE(reached);
}

TEST(Highlighter, AnEditReportsTheWholeNodesWhoseStylingItChanges)
{
    // The nodes keep their places in the tree, but the query's predicates read their new text:
    // an argument given a dash first is an option, and a name cut to one capital no constant.
    // All of each is painted anew, not just the edited bytes.
    struct Edit {
        L language;
        const char* text;
        uint32_t start, end;
        const char* replacement;
        // The bytes whose styling changes.
        uint32_t from, to;
    };
    // In bash "ls x{a,b}" byte 3 becomes a dash, and bytes 4 to 9, "{a,b}", are restyled although
    // they were not edited. In PHP bytes 7 to 9 of "ABC" are replaced, and the restyled byte 6 is
    // the remaining "A". Both spans keep their offsets through the edit, so before and after can
    // be compared directly.
    for (const Edit& e : {Edit{L::bash, "ls x{a,b}\n", 3, 4, "-", 4, 9}, Edit{L::php, "<?php\nABC;\n", 7, 9, ";", 6, 7}}) {
        SCOPED_TRACE(e.text);
        Highlighter highlighter(CodeLanguage::of(e.language));
        ASSERT_TRUE(highlighter.setText(e.text));
        const QList<wexly::HighlightRun> before = highlighter.runs(e.from, e.to);
        const QList<wexly::ByteRange> changed = highlighter.edit(e.start, e.end, e.replacement);
        // Makes sure that the styling really changed. Otherwise the check of the ranges would
        // prove nothing.
        ASSERT_NE(highlighter.runs(e.from, e.to), before);
        bool covered = false;
        // One range has to hold the whole span; two that meet in the middle do not count.
        for (const wexly::ByteRange& range : changed)
            covered = covered || (range.start <= e.from && e.to <= range.end);
        EXPECT_TRUE(covered);
    }
}

TEST(Highlighter, InjectionsStopAtTheDepthLimit)
{
    wexly::HighlightLimits shallow;
    // At 0 no injected layer is allowed, so the script's content is not parsed as JavaScript and
    // every capture stays at depth 0.
    shallow.injectionDepth = 0;
    Highlighter html(CodeLanguage::of(L::html), TreeSitterModel::shared(), shallow);
    ASSERT_TRUE(html.setText("<script>let a = 1;</script>"));
    for (const HighlightCapture& capture : html.captures(0, static_cast<uint32_t>(html.text().size())))
        EXPECT_EQ(capture.depth, 0);
}

TEST(Highlighter, RunsLetTheNarrowerCaptureWin)
{
    Highlighter python(CodeLanguage::of(L::python));
    // The text is x = "a\nb" with a backslash and an n as two bytes. The escape starts at byte 6
    // inside the string capture that starts at byte 4, so both captures cover it and the narrower
    // one must decide.
    ASSERT_TRUE(python.setText("x = \"a\\nb\"\n"));
    const QList<wexly::HighlightRun> runs = python.runs(0, static_cast<uint32_t>(python.text().size()));
    const qsizetype escape = python.text().indexOf("\\n");
    // Both start as G::text, which neither check expects, so a byte that no run covers fails the
    // test.
    G at = G::text;
    G before = G::text;
    for (const auto& run : runs) {
        if (run.start <= escape && escape < run.end)
            at = run.group;
        if (run.start <= escape - 1 && escape - 1 < run.end)
            before = run.group;
    }
    EXPECT_EQ(at, G::characters);
    EXPECT_EQ(before, G::strings);
    // The runs reach from the first to the last byte asked for, even where nothing is captured,
    // such as at the newline.
    EXPECT_EQ(runs.front().start, 0u);
    EXPECT_EQ(runs.back().end, static_cast<uint32_t>(python.text().size()));
}

TEST(Highlighter, WithoutAGrammarNothingIsStyled)
{
    Highlighter plain(CodeLanguage::plainText());
    EXPECT_FALSE(plain.canHighlight());
    EXPECT_FALSE(plain.setText("int x;"));
    EXPECT_TRUE(plain.captures(0, 6).isEmpty());
    // Agda differs from plain text in that it is in the language table, but it has no grammar
    // either, so the answers are the same.
    Highlighter agda(CodeLanguage::of(L::agda));
    EXPECT_FALSE(agda.setText("module A where"));
    EXPECT_TRUE(agda.edit(0, 0, "x").isEmpty());
}

TEST(Highlighter, APastBudgetLeavesTheTextUnstyledUntilResumed)
{
    wexly::HighlightLimits tight;
    // With no time at all the parse of this text cannot finish in setText(), whatever the speed of
    // the machine.
    tight.parseBudget = std::chrono::milliseconds(0);
    Highlighter c(CodeLanguage::of(L::c), TreeSitterModel::shared(), tight);
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "int f" + QByteArray::number(i) + "(void) { return \"s\"[0]; } // c\n";
    EXPECT_FALSE(c.setText(text));
    EXPECT_FALSE(c.isCurrent());
    EXPECT_TRUE(c.captures(0, 100).isEmpty());
    // While the parse is unfinished an edit answers no ranges, since there is no styling yet that
    // could have changed.
    EXPECT_TRUE(c.edit(0, 0, "x").isEmpty());
    // The budget can be raised on a highlighter that has already run out. resume() then finishes
    // the parse without the text being set again.
    c.setParseBudget(std::chrono::seconds(30));
    EXPECT_TRUE(c.resume());
    EXPECT_FALSE(c.captures(0, 100).isEmpty());
}

// Slices far shorter than the whole parse still finish it, and end as one parse would.
TEST(Highlighter, AParseResumedInShortSlicesGoesOnWhereItStopped)
{
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "int f" + QByteArray::number(i) + "(void) { return \"s\"[0]; } // c\n";
    wexly::HighlightLimits slice;
    // One millisecond is meant to be far too short for 20000 functions, and the check that more
    // than one slice was used confirms it.
    slice.parseBudget = std::chrono::milliseconds(1);
    Highlighter sliced(CodeLanguage::of(L::c), TreeSitterModel::shared(), slice);
    // setText() is the first slice, hence the start at 1. The upper bound ends the loop if
    // resuming makes no progress, and the assertion below then reports the number of slices.
    int slices = 1;
    for (bool done = sliced.setText(text); !done && slices < 20000; ++slices)
        done = sliced.resume();
    ASSERT_TRUE(sliced.isCurrent()) << "not parsed after " << slices << " slices";
    EXPECT_GT(slices, 1);
    wexly::HighlightLimits whole;
    whole.parseBudget = std::chrono::seconds(60);
    Highlighter once(CodeLanguage::of(L::c), TreeSitterModel::shared(), whole);
    ASSERT_TRUE(once.setText(text));
    // The first and last screens: a query over the whole text may run out of its own budget.
    const auto end = uint32_t(text.size());
    // 4096 bytes are compared from each end. The tail matters most, since it is parsed in the last
    // slices, long after the first interruption.
    EXPECT_EQ(sliced.runs(0, 4096), once.runs(0, 4096));
    EXPECT_EQ(sliced.runs(end - 4096, end), once.runs(end - 4096, end));
    EXPECT_FALSE(sliced.hasErrors());
}

TEST(Highlighter, HostileTextsStayBoundedAndNeverCrash)
{
    // The C text passes its length of 24 explicitly, because a plain literal would end at the
    // first zero byte. The others bring deep nesting, a byte order mark with mixed line ends, a
    // string of one megabyte, and thousands of unclosed scripts or code fences.
    const std::vector<std::pair<L, QByteArray>> cases = {
        {L::json, QByteArray(100000, '[')},
        {L::javascript, QByteArray(100000, '(') + QByteArray(100000, ')')},
        {L::c, QByteArray("int a;\0\0\0char* s = \"\0\";\n", 24) + QByteArray(4096, '\0')},
        {L::python, "\xEF\xBB\xBFx = 1\r\ny = 2\rz = 3\n# \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80\n"},
        {L::javascript, "let s = \"" + QByteArray(1 << 20, 'a') + "\";"},
        {L::html, QByteArray("<script>").repeated(2000)},
        {L::markdown, QByteArray("```js\n`${`").repeated(3000)},
    };
    for (const auto& [language, text] : cases) {
        wexly::HighlightLimits limits;
        limits.parseBudget = std::chrono::milliseconds(2000);
        Highlighter highlighter(CodeLanguage::of(language), TreeSitterModel::shared(), limits);
        // Running out of budget is a valid outcome here. The text then stays unstyled and the
        // remaining checks do not apply.
        if (!highlighter.setText(text))
            continue;
        const uint32_t end = uint32_t(highlighter.text().size());
        // Asks for 64 KiB at most, so the time taken does not grow with the whole text.
        const QList<wexly::HighlightRun> runs = highlighter.runs(0, std::min<uint32_t>(end, 65536));
        ASSERT_FALSE(runs.isEmpty());
        EXPECT_EQ(runs.front().start, 0u);
        // The answers of both edits are ignored; the point is that they return. The second deletes
        // up to three bytes at the start, which in the Python text is exactly the byte order mark.
        highlighter.edit(end / 2, end / 2, "\n");
        highlighter.edit(0, std::min<uint32_t>(end, 3), "");

    }
}

struct EditCase {
    L language;
    const char* text;
};

TEST(Highlighter, IncrementalResultsEqualAFreshParseAfterRandomEdits)
{
    const std::vector<EditCase> cases = {
        {L::python, "# c\ndef f(a, b=\"x\"):\n    return a + 1  # t\n\nclass K:\n    pass\n"},
        {L::javascript, "// c\nconst re = /a+b/g;\nfunction f(x) { return `t ${x}`; }\n/** @param x */\nlet y = 1;\n"},
        {L::html, "<html><script>let a = 1;</script><style>a { b: c }</style><p>t &amp; x</p></html>\n"},
        {L::html, "<script>/** @a */ let r = /x+/;</script>\n<p>a</p>\n<script>`t ${1}`</script>\n<style>a{}</style>\n"},
        {L::php, "<p>a</p><?php echo \"x\"; ?>\n<b>c</b><?php // c\n$a = 1; ?>\n"},
        {L::cpp, "// c\n#include <x>\nauto s = R\"(raw)\";\nint main() { return 0; }\n"},
        {L::markdown, "# T\n\nsome *em* and `code`\n\n```js\nlet a = 1;\n```\n"},
        {L::rust, "// c\nfn main() { let s = \"x\"; println!(\"{}\", s); }\n"},
    };
    // Mostly delimiters that open or close strings, comments, tags and fences, so that a small
    // edit can change the meaning of everything after it. Some pieces take several bytes in UTF-8,
    // and later edits may cut them in the middle.
    const QByteArray pieces[] = {"x", "\"", "'", "`", "/*", "*/", "\n", " ", "{", "}", "<", ">", "#", "ü", "日本",
                                 "😀", "<script>", "</script>", "```", "//", "def ", "\\"};
    // A fixed seed gives the same edits on each run with the same standard library, so a reported
    // step can be reached again.
    std::mt19937 random(64);
    for (const EditCase& row : cases) {
        const CodeLanguage& language = CodeLanguage::of(row.language);
        Highlighter incremental(language);
        ASSERT_TRUE(incremental.setText(QByteArray(row.text)));
        for (int step = 0; step < 120; ++step) {
            const uint32_t size = static_cast<uint32_t>(incremental.text().size());
            const uint32_t start = std::uniform_int_distribution<uint32_t>(0, size)(random);
            // Erases 0 to 6 bytes, but no more than are left after start. At the very end of the
            // text the length is 0 and the edit can only insert.
            const uint32_t length = std::uniform_int_distribution<uint32_t>(0, std::min<uint32_t>(size - start, 6))(random);
            const QByteArray& piece = pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
            // Steps 0, 3, 6 and so on insert nothing, which keeps the text from growing with every
            // step.
            const QByteArray replacement = (step % 3 == 0) ? QByteArray() : piece;
            const QByteArray before = incremental.text();
            const QList<wexly::ByteRange> changed = incremental.edit(start, start + length, replacement);
            // The reference is parsed from nothing each time, so it cannot share a mistake that
            // the incremental highlighter carries along.
            Highlighter fresh(language);
            ASSERT_TRUE(fresh.setText(incremental.text()));
            const uint32_t end = static_cast<uint32_t>(fresh.text().size());
            // Stops at the first difference. The steps after it would build on the wrong state and
            // say nothing new.
            ASSERT_EQ(incremental.captures(0, end), fresh.captures(0, end))
                << TreeSitterLanguages::rawValue(row.language).toStdString() << " step " << step << "\n"
                << fresh.text().toStdString();
            // Holds for every edit, including one that happens to leave the styling as it was.
            EXPECT_FALSE(changed.isEmpty());
        }
    }
}

// Edits applied in a burst and parsed once (the background path) reach the same captures, and
// what they answer as changed covers every byte whose group differs from before.
TEST(Highlighter, EditsAppliedInABurstAndParsedOnceEqualAFreshParse)
{
    const QByteArray pieces[] = {"x", "\"", "/*", "*/", "\n", "{", "}", "`", "<script>", "日本", "😀", "//"};
    std::mt19937 random(7);
    for (const EditCase& row : {EditCase{L::c, "/* c */\nint f(int a) { return a + 1; }\nchar* s = \"x\";\n"},
                                EditCase{L::html, "<p>a</p><script>let a = `t ${1}`;</script><style>a{}</style>\n"}}) {
        const CodeLanguage& language = CodeLanguage::of(row.language);
        Highlighter incremental(language);
        ASSERT_TRUE(incremental.setText(QByteArray(row.text)));
        for (int burst = 0; burst < 40; ++burst) {
            const QList<wexly::HighlightRun> before = incremental.runs(0, uint32_t(incremental.text().size()));
            // Bursts are 1 to 4 edits long, in turn: burst 0 has one edit, burst 3 has four, and
            // burst 4 has one again.
            for (int i = 0; i < 1 + burst % 4; ++i) {
                // Read anew for each edit, since the offsets of an edit refer to the text as the
                // previous one in the burst left it.
                const uint32_t size = static_cast<uint32_t>(incremental.text().size());
                const uint32_t start = std::uniform_int_distribution<uint32_t>(0, size)(random);
                const uint32_t length = std::uniform_int_distribution<uint32_t>(0, std::min<uint32_t>(size - start, 4))(random);
                // Edits with an even index put in a random piece, and those with an odd index only
                // delete.
                incremental.applyEdit(start, start + length, i % 2 ? QByteArray() : pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)]);
                EXPECT_FALSE(incremental.isCurrent());
            }
            // The single parse for the whole burst. Until it has run the captures do not belong to
            // the text, as isCurrent() has just shown.
            const QList<wexly::ByteRange> changed = incremental.reparse();
            Highlighter fresh(language);
            ASSERT_TRUE(fresh.setText(incremental.text()));
            const uint32_t end = static_cast<uint32_t>(fresh.text().size());
            ASSERT_EQ(incremental.captures(0, end), fresh.captures(0, end)) << "burst " << burst << "\n"
                                                                              << fresh.text().toStdString();
            EXPECT_FALSE(changed.isEmpty());
        }
    }
}

// A large text reparses only the top-level items around an edit. Each edit of a long random
// run must leave the styling outside the ranges it answers as it was, and, when neither tree
// holds a syntax error, give the captures and folds of a fresh parse of the whole text.
TEST(Highlighter, SectionedReparsesEqualAFreshParse)
{
    struct Row {
        L language;
        // Repeated 40 times to make the text. Each item holds complete top-level constructs, so
        // there are many places where a section can begin or end.
        QByteArray item;
    };
    const std::vector<Row> rows = {
        {L::c, "/* c */\nstatic int f(int a)\n{\n    if (a > 1) {\n        return a * 2;\n    }\n    return puts(\"x\");\n}\n\n"
               "struct s {\n    int b;\n};\n#define M 1\n"},
        {L::python, "# c\ndef f(a, b=\"x\"):\n    if a:\n        return a + 1\n    return b\n\nclass K:\n    pass\n\n"},
        {L::go, "// c\nfunc f(a int) int {\n\tif a > 1 {\n\t\treturn a * 2\n\t}\n\treturn a\n}\n\ntype S struct{ b int }\n"},
    };
    const QByteArray pieces[] = {"x", "\"", "'", "/*", "*/", "\n", " ", "{", "}", "(", ")", ";", "#", "日本", "//", "\\", "def "};
    wexly::HighlightLimits sectioned;
    // With a threshold of 0 even these short texts are reparsed in sections, and the small margin
    // keeps a section well below the size of the text.
    sectioned.sectionThreshold = 0;
    sectioned.sectionMargin = 40;
    std::mt19937 random(101);
    for (const Row& row : rows) {
        const CodeLanguage& language = CodeLanguage::of(row.language);
        QByteArray text;
        for (int i = 0; i < 40; ++i)
            text += row.item;
        Highlighter incremental(language, TreeSitterModel::shared(), sectioned);
        ASSERT_TRUE(incremental.setText(text));
        int withSections = 0;
        for (int step = 0; step < 200; ++step) {
            const uint32_t size = static_cast<uint32_t>(incremental.text().size());
            // Mostly in the middle, where sections form and edits fall inside them again, and
            // now and then at a section's very edge.
            uint32_t start = step % 4 ? std::uniform_int_distribution<uint32_t>(size / 3, size / 2)(random)
                                      : std::uniform_int_distribution<uint32_t>(0, size)(random);
            // Every fifth step overrides the start with an edge of a random section: its beginning
            // on odd steps, its end on even ones. The end is capped at the text's size, so that
            // the length below does not wrap around.
            if (const QList<wexly::ByteRange> sections = incremental.sections(); step % 5 == 0 && !sections.isEmpty()) {
                const wexly::ByteRange edge = sections[std::uniform_int_distribution<qsizetype>(0, sections.size() - 1)(random)];
                start = step % 2 ? edge.start : std::min(edge.end, size);
            }
            const uint32_t length = std::uniform_int_distribution<uint32_t>(0, std::min<uint32_t>(size - start, 4))(random);
            const QByteArray replacement =
                step % 3 == 0 ? QByteArray() : pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
            // Taken before the edit and in offsets of the old text, because the comparison below
            // needs the old group of each byte.
            const QList<wexly::HighlightRun> before = incremental.runs(0, size);
            const QList<wexly::ByteRange> changed = incremental.edit(start, start + length, replacement);
            ASSERT_TRUE(incremental.isCurrent());
            // Adds 1 when the edit left sections behind. Without this count the test could pass on
            // whole parses alone.
            withSections += !incremental.sections().isEmpty();
            const uint32_t end = static_cast<uint32_t>(incremental.text().size());
            // Group of each byte before and after, outside what the edit answers.
            std::vector<G> was(size), now(end);
            // Spreads the runs over single bytes, so that old and new styling can be compared even
            // where the runs are cut differently.
            for (const wexly::HighlightRun& run : before)
                std::fill(was.begin() + run.start, was.begin() + run.end, run.group);
            for (const wexly::HighlightRun& run : incremental.runs(0, end))
                std::fill(now.begin() + run.start, now.begin() + run.end, run.group);
            // The end of the inserted piece in the new text. Bytes from start up to here have no
            // counterpart in the old text.
            const uint32_t inserted = start + static_cast<uint32_t>(replacement.size());
            // The bytes the edit answers, marked once rather than searched for each byte.
            std::vector<bool> answered(end);
            // A range is cut at the end of the text, and one that is empty or lies behind it is
            // skipped, since std::fill needs its first position not to pass its last.
            for (const wexly::ByteRange& r : changed)
                if (r.start < std::min(r.end, end))
                    std::fill(answered.begin() + r.start, answered.begin() + std::min(r.end, end), true);
            for (uint32_t at = 0; at < end; ++at) {
                if (answered[at] || (at >= start && at < inserted))
                    continue;
                // Maps a byte of the new text to its place in the old one. With start 10, length 3
                // and one byte inserted, `inserted` is 11 and the new byte 11 was byte 13. The
                // bytes in between were skipped above, so `at` is not below `inserted` here and
                // the subtraction does not wrap.
                const uint32_t old = at < start ? at : at - inserted + start + length;
                ASSERT_EQ(now[at], was[old]) << TreeSitterLanguages::rawValue(row.language).toStdString() << " step "
                                             << step << " byte " << at;
            }
            Highlighter fresh(language);
            ASSERT_TRUE(fresh.setText(incremental.text()));
            // With a syntax error, error recovery may differ between a section and the whole text,
            // so the captures need not be equal. The check of the unchanged bytes above has
            // already run for this step.
            if (incremental.hasErrors() || fresh.hasErrors())
                continue;
            ASSERT_EQ(incremental.captures(0, end), fresh.captures(0, end))
                << TreeSitterLanguages::rawValue(row.language).toStdString() << " step " << step << "\n"
                << fresh.text().toStdString();
            // Folds are compared as well, since they span lines and could be lost where two
            // sections meet.
            ASSERT_EQ(incremental.foldSpans(), fresh.foldSpans()) << "step " << step;
        }
        // Many edits were reparsed in sections (the rest met syntax errors at the edges).
        EXPECT_GT(withSections, 10) << TreeSitterLanguages::rawValue(row.language).toStdString();
    }
}

} // namespace HighlighterTests

namespace HighlighterTests {

// After an edit the injections are searched only where the text or the tree changed; each edit
// of the table must still give what a fresh parse of the edited text gives.
TEST(Highlighter, InjectionsAfterAnEditEqualAFreshParse)
{
    struct Edit {
        const char* find;
        const char* replacement;
        // Replaces only the first `erase` bytes of what was found; -1 for all of it.
        int erase = -1;
    };
    // The edits of a row run in order on one highlighter, so each sees the text that the ones
    // before it left.
    struct Row {
        L language;
        QByteArray text;
        std::vector<Edit> edits;
    };
    QByteArray html;
    QByteArray markdown;
    // The numbers make each part's text unique, so that indexOf() finds the intended one of the
    // six.
    for (int i = 0; i < 6; ++i) {
        html += "<p>para " + QByteArray::number(i) + "</p>\n<script>let v" + QByteArray::number(i) +
                " = `t ${1}`; /** @x */</script>\n<style>a" + QByteArray::number(i) + " { b: c }</style>\n";
        markdown += "# Part " + QByteArray::number(i) + "\n\ntext with `code` " + QByteArray::number(i) +
                    "\n\n```python\ndef f" + QByteArray::number(i) + "():\n    return 1\n```\n\n";
    }
    // Several edits search for what an earlier one wrote: "<script>let v2" is broken to "<scripx>"
    // and then repaired, so their order cannot be changed. An erase of 0 inserts the replacement
    // before the match. An erase of 9 replaces just "</style>" and its newline, which leaves
    // "<p>para 4" in place behind the new "<style>".
    const std::vector<Row> rows = {
        {L::html, html,
         {{"para 3", "para three"},
          {"<script>let v2", "<scripx>let v2"},
          {"<scripx>let v2", "<script>let v2"},
          {"<script>let v4", "<script type=\"module\">let v4"},
          {"let v1 = ", "let v1 = </script><script>", 0},
          {"a5 { b: c }", "a5 { b: \"c\" }"},
          {"</style>\n<p>para 4", "</style>\n<style>", 9},
          {"<p>para 0", "<section>"},
          {"<section>", "<p>para 0"}}},
        {L::markdown, markdown,
         {{"```python\ndef f2", "```javascript\ndef f2"},
          {"```javascript\ndef f2", "```nolang\ndef f2"},
          {"```nolang\ndef f2", "```python\ndef f2"},
          {"text with `code` 4", "text with `code 4"},
          {"# Part 1\n", "# Part 1\n\n```rust\nfn x() {}\n```\n"},
          {"```\n\n# Part 5", "\n\n# Part 5"},
          {"return 1\n```\n\n# Part 2", "return '''\n```\n\n# Part 2"}}},
    };
    // What is compared is the edit's result, not the budgets: on a busy machine a query of this
    // text ran past its own, and the rest of the range stayed unstyled in one of the two.
    wexly::HighlightLimits unhurried;
    // Both highlighters get these limits. Parsing and querying have separate budgets, so both have
    // to be raised.
    unhurried.parseBudget = std::chrono::seconds(60);
    unhurried.queryBudget = std::chrono::seconds(60);
    for (const Row& row : rows) {
        const CodeLanguage& language = CodeLanguage::of(row.language);
        Highlighter incremental(language, TreeSitterModel::shared(), unhurried);
        ASSERT_TRUE(incremental.setText(row.text));
        // A text without injections would make the comparison of the layers below empty.
        ASSERT_FALSE(incremental.injections().isEmpty());
        for (const Edit& edit : row.edits) {
            const QByteArray before = incremental.text();
            const qsizetype at = before.indexOf(edit.find);
            // A search text that is missing means the table no longer fits its own earlier edits.
            // Going on would turn -1 into a huge offset.
            ASSERT_GE(at, 0) << edit.find;
            // An erase of -1 takes the length of the whole search text: "para 3" gives 6 bytes.
            // Zero is a real value here and erases nothing.
            const uint32_t length = uint32_t(edit.erase >= 0 ? edit.erase : qsizetype(qstrlen(edit.find)));
            incremental.edit(uint32_t(at), uint32_t(at) + length, edit.replacement);
            ASSERT_TRUE(incremental.isCurrent());
            Highlighter fresh(language, TreeSitterModel::shared(), unhurried);
            ASSERT_TRUE(fresh.setText(incremental.text()));
            const uint32_t end = uint32_t(fresh.text().size());
            const std::string context = TreeSitterLanguages::rawValue(row.language).toStdString() + " after " + edit.find;
            // The runs are what gets painted, while the captures below also carry names, depth and
            // language, so a difference hidden by the grouping still shows.
            ASSERT_EQ(incremental.runs(0, end), fresh.runs(0, end)) << context;
            ASSERT_EQ(incremental.captures(0, end), fresh.captures(0, end)) << context;
            const QList<wexly::InjectedLayer> ours = incremental.injections();
            const QList<wexly::InjectedLayer> theirs = fresh.injections();
            // Must stop the test on a mismatch, since the loop indexes both lists by the size of
            // the first.
            ASSERT_EQ(ours.size(), theirs.size()) << context;
            for (qsizetype i = 0; i < ours.size(); ++i) {
                EXPECT_EQ(ours[i].language, theirs[i].language) << context;
                EXPECT_EQ(ours[i].depth, theirs[i].depth) << context;
                // The ranges show whether a layer behind the edit was moved by the right number of
                // bytes, which its language and depth would not reveal.
                EXPECT_EQ(ours[i].ranges, theirs[i].ranges) << context;
            }
        }
    }
}

} // namespace HighlighterTests
