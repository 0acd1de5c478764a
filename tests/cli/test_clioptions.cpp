// The command line of quarrow-cli: the main window's slash options, their GNU-style forms, the
// first of each kind winning, the errors that end in a usage message, the help that shows every
// option with an example that works, and the home a single cue file is listed under.
#include "cli/clioptions.h"
#include "frontend/cuesource.h"
#include "messages/format.h"
#include "messages/str.h"

#include <QDir>
#include <gtest/gtest.h>

// Tests ParseCliOptions, which fills a TCliOptions from an argument list or returns false with a
// message in its error string, and ListCueFile, which turns one cue path into a home folder and
// entries below it. Every case builds a fresh TCliOptions, so nothing carries over between rows.
// Many rows repeat an option with a second value to show that the later value is never taken.
// Expected errors are built with str::Format from the same message templates the parser uses, so
// rewording a message does not break these tests. The help test reads its examples out of the help
// text itself and parses each one, which ties the help text to the parser.
TEST(CliOptions, SlashAndGnuFormsMeanTheSame) {
  // Each row gives the arguments and the fields they must produce; an empty QString or QChar means
  // the option must stay unset.
  struct Case {
    QStringList args;
    QString dir, file;
    bool dirFirst;
    // The row with "--store u" expects 'U', so the store letter is stored in upper case whichever
    // case was typed.
    QChar store;
    QString ini, outputHome, lame;
  } cases[] = {
      {{"/D:/music", "/PU"}, "/music", {}, true, u'U', {}, {}, {}},
      {{"--dir", "/music", "--store", "u"}, "/music", {}, true, u'U', {}, {}, {}},
      {{"--dir=/music", "--store=R"}, "/music", {}, true, u'R', {}, {}, {}},
      {{"/F:a.cue", "/D:/x"}, "/x", "a.cue", false, {}, {}, {}, {}},
      {{"/D:/x", "--file", "a.cue"}, "/x", "a.cue", true, {}, {}, {}, {}},
      // Only the first of each kind counts; an empty /D: is ignored; /A is implied.
      {{"/D:", "/D:/first", "/D:/second", "/PC", "/PR", "/A"},
       "/first",
       {},
       true,
       u'C',
       {},
       {},
       {}},
      {{"--ini", "q.ini", "--output-home", "/out", "--lame=/usr/bin/lame", "--lame", "/other"},
       {},
       {},
       false,
       {},
       "q.ini",
       "/out",
       "/usr/bin/lame"},
      // /P with another third letter, and /a in lower case, are not options of the main window
      // either; here they are refused below, not silently taken.
  };
  // ASSERT_TRUE stops at the first row that fails to parse, and the joined arguments name that
  // row.
  for (const Case &c : cases) {
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions(c.args, o, error)) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.Dir, c.dir);
    EXPECT_EQ(o.File, c.file);
    // DirFirst records which of /D and /F came first: "/F:a.cue /D:/x" gives false and the reverse
    // order gives true. When only one of them is given, these tests leave its value undefined.
    if (!c.dir.isEmpty() && !c.file.isEmpty()) {
      EXPECT_EQ(o.DirFirst, c.dirFirst);
    }
    EXPECT_EQ(o.Store, c.store);
    EXPECT_EQ(o.IniFile, c.ini);
    EXPECT_EQ(o.OutputHome, c.outputHome);
    EXPECT_EQ(o.LamePath, c.lame);
    // No row asks for help, so Help must stay false.
    EXPECT_FALSE(o.Help);
  }
}

// Each bad list must fail with a message that quotes the offending token. A bare word such as
// "music" counts as an unknown option. The quiet-and-verbose conflict fails in either order and
// quotes no token.
TEST(CliOptions, ErrorsNameTheirOption) {
  struct Case {
    QStringList args;
    QString error;
  } cases[] = {
      {{"/X"}, str::Format(str::_msg_s_CliUnknownOption, {"/X"})},
      {{"/a"}, str::Format(str::_msg_s_CliUnknownOption, {"/a"})},
      {{"/PX"}, str::Format(str::_msg_s_CliUnknownOption, {"/PX"})},
      {{"music"}, str::Format(str::_msg_s_CliUnknownOption, {"music"})},
      {{"--dir"}, str::Format(str::_msg_s_CliMissingValue, {"--dir"})},
      {{"--store", "x"}, str::Format(str::_msg_s_CliBadStore, {"x"})},
      {{"-q", "--verbose"}, str::_msg_CliQuietAndVerbose},
      {{"--verbose", "--quiet"}, str::_msg_CliQuietAndVerbose},
  };
  for (const Case &c : cases) {
    TCliOptions o;
    QString error;
    EXPECT_FALSE(ParseCliOptions(c.args, o, error)) << c.args.join(u' ').toStdString();
    EXPECT_EQ(error, c.error);
  }
  // --help on its own is a successful parse that sets Help; it is not an error.
  TCliOptions o;
  QString error;
  EXPECT_TRUE(ParseCliOptions({"--help"}, o, error));
  EXPECT_TRUE(o.Help);
}

// A code page may be given as a number or as a name, and it is stored exactly as typed.
TEST(CliOptions, CodePageMustNameAConverter) {
  for (const char *name : {"932", "windows-1251", "Shift_JIS", "UTF-8"}) {
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions({"--code-page", name}, o, error)) << name;
    EXPECT_EQ(o.CodePage, QLatin1String(name));
  }
  TCliOptions o;
  QString error;
  EXPECT_FALSE(ParseCliOptions({"--code-page", "klingon"}, o, error));
  EXPECT_EQ(error, str::Format(str::_msg_s_CliBadCodePage, {"klingon"}));
  // The same o and error are reused after the failed parse, so only the return value is checked
  // here.
  EXPECT_FALSE(ParseCliOptions({"--code-page"}, o, error));
}

// Jobs accepts 0 to 99 and rejects negatives, 100, words, fractions and the empty string.
TEST(CliOptions, JobsTakesAWholeNumberUpTo99) {
  for (const auto &[text, jobs] :
       std::vector<std::pair<const char *, int>>{{"0", 0}, {"1", 1}, {"4", 4}, {"99", 99}}) {
    TCliOptions o;
    QString error;
    // "--jobs 4 --jobs 7" gives 4, because only the first --jobs counts.
    ASSERT_TRUE(ParseCliOptions({"--jobs", text, "--jobs", "7"}, o, error)) << text;
    EXPECT_EQ(o.Jobs, jobs);
  }
  for (const char *text : {"-1", "100", "two", "1.5", ""}) {
    TCliOptions o;
    QString error;
    EXPECT_FALSE(ParseCliOptions({"--jobs", text}, o, error)) << text;
    EXPECT_EQ(error, str::Format(str::_msg_s_CliBadJobs, {text}));
  }
  TCliOptions o;
  // The default of -1 tells "not given" apart from an explicit 0.
  EXPECT_EQ(o.Jobs, -1);
}

// The upper bound 86400 is 24 × 60 × 60 seconds, so 86401 is the first value refused.
TEST(CliOptions, StallTimeTakesWholeSecondsUpToADay) {
  for (const auto &[text, seconds] : std::vector<std::pair<const char *, int>>{
           {"0", 0}, {"1", 1}, {"300", 300}, {"86400", 86400}}) {
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions({"--stall-time", text, "--stall-time", "7"}, o, error)) << text;
    EXPECT_EQ(o.StallTime, seconds);
  }
  for (const char *text : {"-1", "86401", "five", "1.5", ""}) {
    TCliOptions o;
    QString error;
    EXPECT_FALSE(ParseCliOptions({"--stall-time", text}, o, error)) << text;
    EXPECT_EQ(error, str::Format(str::_msg_s_CliBadStallTime, {text}));
  }
  TCliOptions o;
  EXPECT_EQ(o.StallTime, -1);
}

// Every choice is an int where -1 means not given. Cover and copy-cover use off=0 and on=1,
// replaygain uses off=0, track=1 and album=2, and htoa uses join=0, file=1 and omit=2. Values are
// matched without regard to case ("ON", "Track", "File"). htoa defaults to -1 so that earlier rows
// can leave it out.
TEST(CliOptions, CoverAndReplayGainChoices) {
  struct Case {
    QStringList args;
    int cover, size, copy, gain, htoa = -1;
  } cases[] = {
      {{}, -1, -1, -1, -1},
      {{"--cover", "off", "--replaygain", "album"}, 0, -1, -1, 2},
      {{"--cover=ON", "--cover", "off", "--replaygain=Track", "--replaygain", "off"}, 1, -1, -1, 1},
      {{"--replaygain", "off", "--cover-size", "0"}, -1, 0, -1, 0},
      {{"--cover-size=10000", "--copy-cover", "on", "--copy-cover", "off"}, -1, 10000, 1, -1},
      {{"--copy-cover=off"}, -1, -1, 0, -1},
      {{"--htoa", "join"}, -1, -1, -1, -1, 0},
      {{"--htoa=File", "--htoa", "join"}, -1, -1, -1, -1, 1},
      {{"--htoa", "omit"}, -1, -1, -1, -1, 2},
  };
  for (const Case &c : cases) {
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions(c.args, o, error)) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.Cover, c.cover);
    EXPECT_EQ(o.CoverSize, c.size);
    EXPECT_EQ(o.CopyCover, c.copy);
    EXPECT_EQ(o.ReplayGain, c.gain);
    EXPECT_EQ(o.HiddenTrack, c.htoa);
  }
  // An empty value counts as present, so "--copy-cover ''" and "--shard ''" fail as bad values
  // rather than as missing ones. The cover size must be 0 to 10000. A shard must be k/n with 1 ≤ k
  // ≤ n ≤ 10000: "0/2", "3/2", "1/10001" and "-1/2" each break one of these bounds.
  const struct {
    QStringList args;
    QString error;
  } bad[] = {
      {{"--cover", "yes"}, str::Format(str::_msg_ss_CliBadOnOff, {"--cover", "yes"})},
      {{"--copy-cover", ""}, str::Format(str::_msg_ss_CliBadOnOff, {"--copy-cover", ""})},
      {{"--cover-size", "-1"}, str::Format(str::_msg_s_CliBadCoverSize, {"-1"})},
      {{"--cover-size", "10001"}, str::Format(str::_msg_s_CliBadCoverSize, {"10001"})},
      {{"--cover-size", "big"}, str::Format(str::_msg_s_CliBadCoverSize, {"big"})},
      {{"--replaygain", "on"}, str::Format(str::_msg_s_CliBadReplayGain, {"on"})},
      {{"--replaygain"}, str::Format(str::_msg_s_CliMissingValue, {"--replaygain"})},
      {{"--htoa", "own"}, str::Format(str::_msg_s_CliBadHtoa, {"own"})},
      {{"--htoa"}, str::Format(str::_msg_s_CliMissingValue, {"--htoa"})},
      {{"--shard", "0/2"}, str::Format(str::_msg_s_CliBadShard, {"0/2"})},
      {{"--shard", "3/2"}, str::Format(str::_msg_s_CliBadShard, {"3/2"})},
      {{"--shard", "1/10001"}, str::Format(str::_msg_s_CliBadShard, {"1/10001"})},
      {{"--shard", "-1/2"}, str::Format(str::_msg_s_CliBadShard, {"-1/2"})},
      {{"--shard", ""}, str::Format(str::_msg_s_CliBadShard, {""})},
      {{"--shard"}, str::Format(str::_msg_s_CliMissingValue, {"--shard"})},
  };
  for (const auto &b : bad) {
    TCliOptions o;
    QString error;
    EXPECT_FALSE(ParseCliOptions(b.args, o, error)) << b.args.join(u' ').toStdString();
    EXPECT_EQ(error, b.error);
  }
}

// The trailing fields have defaults, so each row stops after the last field it tests. Repeating
// the same verbosity flag is accepted; only quiet mixed with verbose fails. "-0" sets both List
// and ListNul. Shard keeps the first value as text, so "2/3" wins over "1/3".
TEST(CliOptions, RunModes) {
  struct Case {
    QStringList args;
    bool dryRun;
    TCliVerbosity verbosity;
    bool update = false;
    bool list = false;
    bool nul = false;
    QString shard = QString();
  } cases[] = {
      {{"/D:/x"}, false, TCliVerbosity::Normal},
      {{"--dry-run", "/D:/x"}, true, TCliVerbosity::Normal},
      {{"-n", "--quiet", "/D:/x"}, true, TCliVerbosity::Quiet},
      {{"-q", "--quiet"}, false, TCliVerbosity::Quiet},
      {{"--verbose", "-v"}, false, TCliVerbosity::Verbose},
      {{"--update", "/D:/x"}, false, TCliVerbosity::Normal, true},
      {{"-n", "--update", "--update"}, true, TCliVerbosity::Normal, true},
      {{"--list", "/D:/x"}, false, TCliVerbosity::Normal, false, true},
      {{"-0"}, false, TCliVerbosity::Normal, false, true, true},
      {{"--shard", "2/3", "--shard=1/3"}, false, TCliVerbosity::Normal, false, false, false, "2/3"},
      {{"--shard=10000/10000", "--list"},
       false,
       TCliVerbosity::Normal,
       false,
       true,
       false,
       "10000/10000"},
  };
  for (const Case &c : cases) {
    TCliOptions o;
    QString error;
    ASSERT_TRUE(ParseCliOptions(c.args, o, error)) << c.args.join(u' ').toStdString();
    EXPECT_EQ(o.DryRun, c.dryRun);
    EXPECT_EQ(o.Verbosity, c.verbosity);
    EXPECT_EQ(o.Update, c.update);
    EXPECT_EQ(o.List, c.list);
    EXPECT_EQ(o.ListNul, c.nul);
    EXPECT_EQ(o.Shard, c.shard);
  }
}

// Every option the parser takes is in the help, each long option with an example, and every
// example parses.
TEST(CliOptions, HelpShowsEveryOptionWithAnExampleThatWorks) {
  // The help text is taken from the message catalogue, so these checks follow any translation or
  // edit of it.
  const QString &help = str::_msg_CliHelp;
  const QStringList longOptions{
      "--dir",       "--file",  "--store",      "--ini",        "--output-home", "--lame",
      "--code-page", "--jobs",  "--dry-run",    "--quiet",      "--verbose",     "--help",
      "--update",    "--cover", "--cover-size", "--copy-cover", "--replaygain",  "--stall-time",
      "--htoa",      "--shard", "--list"};
  const QStringList otherForms{"/D:", "/F:", "/PC", "/PU", "/PR", "-n",
                               "-q",  "-v",  "-h",  "/?",  "/A",  "-0"};
  QStringList examples;
  for (const QString &line : help.split(u'\n')) {
    // Only lines that contain this example marker are collected, and the text after the marker
    // begins with the program name.
    const qsizetype at = line.indexOf(QStringLiteral("例: quarrow-cli "));
    if (at >= 0) {
      examples.append(line.mid(at + 4));
    }
  }
  // A long option counts as shown only when an example holds it as a whole space-separated word.
  // "--lame=/x" would not show "--lame", but "--lame /x" would.
  for (const QString &option : longOptions) {
    bool shown = false;
    for (const QString &example : examples) {
      shown |= example.split(u' ').contains(option);
    }
    EXPECT_TRUE(shown) << option.toStdString();
  }
  // Short and slash forms need only appear somewhere in the help, not in an example.
  for (const QString &form : otherForms) {
    EXPECT_TRUE(help.contains(form)) << form.toStdString();
  }
  for (const QString &example : examples) {
    // SkipEmptyParts keeps a doubled space from adding an empty argument.
    QStringList args = example.split(u' ', Qt::SkipEmptyParts);
    args.removeFirst(); // the program's name
    TCliOptions o;
    QString error;
    EXPECT_TRUE(ParseCliOptions(args, o, error)) << example.toStdString() << error.toStdString();
  }
}

// For a single cue file, the home is the folder above the album folder, and the entry is the album
// folder plus the file name. "./" segments are dropped, and a file at the root lists under the
// root itself.
TEST(CliFileEntry, TheHomeIsTheFolderAboveTheAlbum) {
  struct Case {
    QString path, home, entry;
  } cases[] = {
      {"/music/Artist/Album/disc.cue", "/music/Artist", "Album/disc.cue"},
      {"/music/Album/./disc.cue", "/music", "Album/disc.cue"},
      {"/Album/disc.cue", "/", "Album/disc.cue"},
      // At the root there is no album folder: the root is the home, as before.
      {"/disc.cue", "/", "disc.cue"},
  };
  for (const Case &c : cases) {
    const TCueListing listing = ListCueFile(c.path);
    EXPECT_EQ(listing.HomeDir, c.home) << c.path.toStdString();
    EXPECT_EQ(listing.Entries, QStringList{c.entry}) << c.path.toStdString();
  }
  // A relative path is taken from the current folder: run from /home/u/rips, the entry becomes
  // "rips/disc.cue".
  EXPECT_EQ(ListCueFile(QStringLiteral("disc.cue")).Entries,
            QStringList{QDir::current().dirName() + "/disc.cue"});
}
