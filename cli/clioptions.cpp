// Option parsing for quarrow-cli.
#include "cli/clioptions.h"

#include "frontend/shard.h"

#include "messages/format.h"
#include "messages/str.h"
#include "platform/textfile.h"
#include "settings/settings.h"

#include <initializer_list>

namespace {

// A day: any encoder has long ended or stalled for good by then.
constexpr int kMaxStallTimeSeconds = 86400;

// Sets target to value unless an earlier option of the kind was given.
void SetOnce(QString &target, const QString &value) {
  // A null QString means the option was not given, while an empty value such as "--ini=" is not
  // null, so even an empty first value blocks every later one of the kind.
  if (target.isNull()) {
    target = value;
  }
}

// Upper-cases first, so "u" stores 'U'. Any other text, including an empty one or "CU", returns
// false and leaves letter untouched.
bool StoreLetter(const QString &text, QChar &letter) {
  const QString t = text.toUpper();
  if (t == QLatin1String("C") || t == QLatin1String("U") || t == QLatin1String("R")) {
    letter = t.at(0);
    return true;
  }
  return false;
}

// The index of text among choices, compared without regard to case; -1 when it is none of them.
int ChoiceIndex(const QString &text, std::initializer_list<const char *> choices) {
  // The position in choices is the value the caller stores: with {"off", "on"}, "ON" gives 1,
  // "Off" gives 0 and "yes" gives -1.
  int index = 0;
  for (const char *choice : choices) {
    if (text.compare(QLatin1String(choice), Qt::CaseInsensitive) == 0) {
      return index;
    }
    ++index;
  }
  return -1;
}

} // namespace

// Walks args once, and each argument takes exactly one branch. Options of the kind that must be
// unique keep the first value through a null or -1 sentinel. The first error ends the parse at
// once, so later arguments are never read.
bool ParseCliOptions(const QStringList &args, TCliOptions &options, QString &error) {
  // These record the first /D and /F that carried a non-empty value, which DirFirst is worked out
  // from.
  bool dirSeen = false;
  bool fileSeen = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    QString name = arg;
    QString value;
    bool hasValue = false;
    // Only "--" options are split at '=': "--dir=x" gives name "--dir" and value "x", but "/D:a=b"
    // and "-0" stay whole.
    if (arg.startsWith(QLatin1String("--"))) {
      const qsizetype eq = arg.indexOf(u'=');
      if (eq > 0) {
        name = arg.left(eq);
        value = arg.mid(eq + 1);
        hasValue = true;
      }
    }
    // Uses the '=' value when there is one, or else consumes the next argument by advancing i, so
    // the loop skips it. That argument is taken even if it looks like an option: "--ini --list"
    // sets the ini file to "--list". A value option as the last argument fails with the
    // missing-value message.
    auto takeValue = [&]() -> bool {
      if (hasValue) {
        return true;
      }
      if (i + 1 < args.size()) {
        value = args.at(++i);
        return true;
      }
      error = str::Format(str::_msg_s_CliMissingValue, {name});
      return false;
    };
    if (name == QLatin1String("--help") || name == QLatin1String("-h") ||
        name == QLatin1String("/?")) {
      options.Help = true;
    } else if (name == QLatin1String("--dry-run") || name == QLatin1String("-n")) {
      options.DryRun = true;
    } else if (name == QLatin1String("--update")) {
      options.Update = true;
    } else if (name == QLatin1String("--list")) {
      options.List = true;
    } else if (name == QLatin1String("-0")) {
      options.List = true;
      options.ListNul = true;
    } else if (name == QLatin1String("--shard")) {
      if (!takeValue()) {
        return false;
      }
      // The value must be non-empty and accepted by ParseShard. Otherwise the message names the
      // rejected value.
      if (!ParseShard(value) || value.isEmpty()) {
        error = str::Format(str::_msg_s_CliBadShard, {value});
        return false;
      }
      SetOnce(options.Shard, value);
    } else if (ParseVerbosityOption(name, options.Verbosity, error)) {
      if (!error.isEmpty()) {
        return false;
      }
    } else if (arg == QLatin1String("/A")) {
      // A run always starts after the listing.
    } else if (arg.startsWith(QLatin1String("/D:")) || name == QLatin1String("--dir")) {
      if (name == QLatin1String("--dir")) {
        if (!takeValue()) {
          return false;
        }
      } else {
        value = arg.mid(3);
      }
      if (!value.isEmpty() && !dirSeen) {
        dirSeen = true;
        options.Dir = value;
        // "/F:a.cue /D:music" gives false and "/D:music /F:a.cue" gives true. ListCueSheets orders
        // the two sources by this.
        options.DirFirst = !fileSeen;
      }
    } else if (arg.startsWith(QLatin1String("/F:")) || name == QLatin1String("--file")) {
      if (name == QLatin1String("--file")) {
        if (!takeValue()) {
          return false;
        }
      } else {
        value = arg.mid(3);
      }
      if (!value.isEmpty() && !fileSeen) {
        fileSeen = true;
        options.File = value;
      }
    } else if (arg == QLatin1String("/PC") || arg == QLatin1String("/PU") ||
               arg == QLatin1String("/PR")) {
      // Only the exact upper-case forms match; arg.at(2) is the letter, so "/PR" stores 'R', and
      // "/pr" falls through to the unknown-option error.
      if (options.Store.isNull()) {
        options.Store = arg.at(2);
      }
    } else if (name == QLatin1String("--store")) {
      QChar letter;
      if (!takeValue()) {
        return false;
      }
      // The letter is checked even when a store was already chosen, so a bad later --store still
      // fails the parse.
      if (!StoreLetter(value, letter)) {
        error = str::Format(str::_msg_s_CliBadStore, {value});
        return false;
      }
      if (options.Store.isNull()) {
        options.Store = letter;
      }
    } else if (name == QLatin1String("--ini")) {
      if (!takeValue()) {
        return false;
      }
      SetOnce(options.IniFile, value);
    } else if (name == QLatin1String("--output-home")) {
      if (!takeValue()) {
        return false;
      }
      SetOnce(options.OutputHome, value);
    } else if (name == QLatin1String("--lame")) {
      if (!takeValue()) {
        return false;
      }
      SetOnce(options.LamePath, value);
    } else if (name == QLatin1String("--code-page")) {
      if (!takeValue()) {
        return false;
      }
      // An empty result from TextEncodingByName counts as an unknown code page.
      if (TextEncodingByName(value).isEmpty()) {
        error = str::Format(str::_msg_s_CliBadCodePage, {value});
        return false;
      }
      SetOnce(options.CodePage, value);
    } else if (name == QLatin1String("--jobs")) {
      if (!takeValue()) {
        return false;
      }
      bool number = false;
      const int jobs = value.toInt(&number);
      // Negative values are refused, so -1 stays free to mean "not given". "--jobs 0" is accepted,
      // and "--jobs 3x" fails toInt.
      if (!number || jobs < 0 || jobs > 99) {
        error = str::Format(str::_msg_s_CliBadJobs, {value});
        return false;
      }
      if (options.Jobs < 0) {
        options.Jobs = jobs;
      }
    } else if (name == QLatin1String("--stall-time")) {
      if (!takeValue()) {
        return false;
      }
      bool number = false;
      const int seconds = value.toInt(&number);
      if (!number || seconds < 0 || seconds > kMaxStallTimeSeconds) {
        error = str::Format(str::_msg_s_CliBadStallTime, {value});
        return false;
      }
      if (options.StallTime < 0) {
        options.StallTime = seconds;
      }
    } else if (name == QLatin1String("--track-check")) {
      if (!takeValue()) {
        return false;
      }
      // The comparison is case-sensitive, unlike --cover, --copy-cover and --mp3-cue: "ON" is
      // refused here but accepted there.
      if (value != QLatin1String("on") && value != QLatin1String("off")) {
        error = str::Format(str::_msg_s_CliBadTrackCheck, {value});
        return false;
      }
      if (options.TrackCheck < 0) {
        options.TrackCheck = value == QLatin1String("on") ? 1 : 0;
      }
    } else if (name == QLatin1String("--cover") || name == QLatin1String("--copy-cover") ||
               name == QLatin1String("--mp3-cue")) {
      if (!takeValue()) {
        return false;
      }
      const int on = ChoiceIndex(value, {"off", "on"});
      if (on < 0) {
        error = str::Format(str::_msg_ss_CliBadOnOff, {name, value});
        return false;
      }
      // A reference to the field picked by name lets one branch serve three options. The field
      // only takes the value while it is still -1.
      int &field = name == QLatin1String("--cover")        ? options.Cover
                   : name == QLatin1String("--copy-cover") ? options.CopyCover
                                                           : options.Mp3Cue;
      if (field < 0) {
        field = on;
      }
    } else if (name == QLatin1String("--cover-size")) {
      if (!takeValue()) {
        return false;
      }
      bool number = false;
      const int size = value.toInt(&number);
      if (!number || size < 0 || size > TSettings::CoverMaxSideLimit) {
        error = str::Format(str::_msg_s_CliBadCoverSize, {value});
        return false;
      }
      if (options.CoverSize < 0) {
        options.CoverSize = size;
      }
    } else if (name == QLatin1String("--replaygain") || name == QLatin1String("--htoa")) {
      if (!takeValue()) {
        return false;
      }
      const bool gain = name == QLatin1String("--replaygain");
      // The index is the stored setting: "--replaygain album" gives 2 and "--htoa file" gives 1.
      const int mode = gain ? ChoiceIndex(value, {"off", "track", "album"})
                            : ChoiceIndex(value, {"join", "file", "omit"});
      if (mode < 0) {
        error = str::Format(gain ? str::_msg_s_CliBadReplayGain : str::_msg_s_CliBadHtoa, {value});
        return false;
      }
      int &field = gain ? options.ReplayGain : options.HiddenTrack;
      if (field < 0) {
        field = mode;
      }
    } else {
      // The message names the whole argument, so "--bogus=1" is reported with its value.
      error = str::Format(str::_msg_s_CliUnknownOption, {arg});
      return false;
    }
  }
  // An empty argument list also succeeds here. Having no input is reported later by ListCueSheets.
  return true;
}
